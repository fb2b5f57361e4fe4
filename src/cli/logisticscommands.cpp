// logistics list|export|import (not built yet).

#include "clicommands.h"
#include "clicontext.h"

int runLogisticsCommand(CliContext &context, const QStringList &)
{
    return context.fail(QStringLiteral("logistics is not available yet"));
}
