#pragma once

#include "orders/listlayout.h"

#include <QStringList>

class CliContext;
class CommandLine;
class OrderListModel;

// Fills `model` with the list the window would show for the filters of
// `line` (the workspace must be started). Returns Done, Usage for a wrong
// filter, or Failed when the store refused (the reason was shown).
int fillListFromOptions(CliContext &context, const CommandLine &line, OrderSide side,
                        OrderListModel &model);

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
// web login: needs a QGuiApplication (the browsers run offscreen).
int runWebCommand(CliContext &context, const QStringList &arguments);
// parse-detail: the record of a saved order detail page.
int runParseDetailCommand(CliContext &context, const QStringList &arguments);
