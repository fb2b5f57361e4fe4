// account list|add|remove (not built yet).

#include "clicommands.h"
#include "clicontext.h"

int runAccountCommand(CliContext &context, const QStringList &)
{
    return context.fail(QStringLiteral("account is not available yet"));
}
