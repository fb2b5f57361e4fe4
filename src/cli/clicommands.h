#pragma once

#include "orders/listlayout.h"

#include <QStringList>

#include <memory>

class CliContext;
class ShippingStep;
struct ShippingOptions;
class CommandLine;
class OrderListModel;

// Fills `model` with the list the window would show for the filters of
// `line` (the workspace must be started). Returns Done, Usage for a wrong
// filter, or Failed when the store refused (the reason was shown).
int fillListFromOptions(CliContext &context, const CommandLine &line, OrderSide side,
                        OrderListModel &model);

// Ships the rows `model` pre-checks through `step`, one line per row as soon
// as it is done (order number, shipped/skipped/failed, the reason), then
// "shipped N, skipped M"; the exit status (Failed when a refusal stopped the
// batch or it did not start).
int runShippingBatch(CliContext &context, OrderListModel &model, std::unique_ptr<ShippingStep> step,
                     const ShippingOptions &options);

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
// backup: a consistent copy of the store, while the program may be running.
int runBackupCommand(CliContext &context, const QStringList &arguments);
