#pragma once

#include <QStringList>

class CliContext;

// The command groups of parcelon-cli. Each takes the words after its command
// name and returns the exit status.
int runInitCommand(CliContext &context, const QStringList &arguments);
int runListCommand(CliContext &context, const QStringList &arguments);
int runAccountCommand(CliContext &context, const QStringList &arguments);
int runExportCommand(CliContext &context, const QStringList &arguments);
int runTemplateCommand(CliContext &context, const QStringList &arguments);
int runImportCommand(CliContext &context, const QStringList &arguments);
int runLogisticsCommand(CliContext &context, const QStringList &arguments);
int runApiCommand(CliContext &context, const QStringList &arguments);
