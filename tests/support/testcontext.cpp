/*
 * Opens the context's own store with the default password, aborting the test program if it fails,
 * and puts the database on the fixed clock.
 */
#include "testcontext.h"

#include "store/storeopener.h"

#include <QtGlobal>

TestContext::TestContext() : m_operation{db, settings, state, prompt, progress, log, clock}
{
    if (!openStore(db, folder.storeFile(), defaultStorePassword()).opened)
        qFatal("the test store did not open");
    db.setClock(clock);
}
