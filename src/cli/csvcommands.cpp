// export, template and import of the order lists' CSV files (not built yet).

#include "clicommands.h"
#include "clicontext.h"

int runExportCommand(CliContext &context, const QStringList &)
{
    return context.fail(QStringLiteral("export is not available yet"));
}

int runTemplateCommand(CliContext &context, const QStringList &)
{
    return context.fail(QStringLiteral("template is not available yet"));
}

int runImportCommand(CliContext &context, const QStringList &)
{
    return context.fail(QStringLiteral("import is not available yet"));
}
