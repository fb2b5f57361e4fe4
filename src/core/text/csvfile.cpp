#include "csvfile.h"

#include "gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace CsvFile {

QString exportFilter()
{
    return QStringLiteral("csv 文件(*.csv)|*.csv");
}
QString exportSuffix()
{
    return QStringLiteral("csv");
}
QString exportTitle()
{
    return QStringLiteral("导出数据");
}
QString exportDoneMessage()
{
    return QStringLiteral("完成数据导出,请确认.");
}

QString proposedExportName(const QString &prefix, const QDate &today)
{
    return prefix + QStringLiteral("csv") + today.toString(QStringLiteral("yyyyMMdd"));
}

QString importQuestion()
{
    return QStringLiteral("请确认是否要从文件导入数据?");
}
QString importCaption()
{
    return QStringLiteral("正在从文件导入数据...");
}

QString importProgressCaption(int lineNumber, int lineCount)
{
    return importCaption() + QStringLiteral("(%1/%2)").arg(lineNumber).arg(lineCount);
}

QString importFailureMessage(int importedCount, const QString &error)
{
    return QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 ") +
           QString::number(importedCount) + QStringLiteral(" 项已被导入.") +
           QStringLiteral("ERROR:") + error;
}

namespace {

// UTF-8 when every byte sequence is valid UTF-8; plain ASCII reads the same
// either way. A byte order mark is dropped.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Gbk::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QStringList decodeLines(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray encodeLines(const QStringList &lines)
{
    QString text;
    qsizetype length = 0;
    for (const QString &line : lines)
        length += line.size() + 2;
    text.reserve(length);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return Gbk::encode(text);
}

bool readLines(const QString &fileName, QStringList *lines, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    *lines = decodeLines(bytes);
    return true;
}

bool writeLines(const QString &fileName, const QStringList &lines, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = encodeLines(lines);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool isBlankLine(const QString &line)
{
    for (const QChar c : line) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace CsvFile
