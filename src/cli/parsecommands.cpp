// parse-detail: reads a saved order detail page as the detail download reads
// a live one and prints the record the parser makes of it.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "listfilteroptions.h"
#include "session/workspace.h"
#include "taobao/detailpageparser.h"
#include "taobao/pagetext.h"

#include <QFile>

namespace {

// A value on one output line: tabs and line breaks written as \t, \r, \n.
QString escaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\t'))
            text += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            text += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            text += QLatin1String("\\n");
        else
            text += c;
    }
    return text;
}

} // namespace

int runParseDetailCommand(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("side"), QStringLiteral("account")}, {});
    if (!line.isValid())
        return context.usage(line.error());
    if (line.positionals().size() != 1)
        return context.usage(QStringLiteral("parse-detail needs one FILE"));
    if (!line.has(QStringLiteral("side")))
        return context.usage(QStringLiteral("parse-detail needs --side bought|sold"));
    OrderSide orderSide = OrderSide::Source;
    if (!ListFilterOptions::parseSide(line.value(QStringLiteral("side")), &orderSide))
        return context.usage(QStringLiteral("--side takes bought or sold, not %1")
                                 .arg(line.value(QStringLiteral("side"))));
    const int side = orderSide == OrderSide::Source ? 0 : 1;

    // The file first, so that a wrong name changes nothing in the data folder.
    const QString fileName = line.positionals().first();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return context.fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return context.fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));

    // The Tmall marker is a setting of the data folder.
    if (!context.startWorkspace())
        return CliContext::Failed;
    const QString marker = context.workspace().settings().web.tmallTitleMarker();

    const DetailParse parse = parseDetailPage(
        decodePage(bytes), side, line.value(QStringLiteral("account")).trimmed(), marker);
    QTextStream &out = context.out();
    for (const auto &[name, value] : parse.record.fields())
        out << name << '\t' << escaped(value) << '\n';
    return CliContext::Done;
}
