#include "csvfile.h"

#include "gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

QString importFailureMessage(int importedCount, const QString &error, ImportFailure failure)
{
    QString reason;
    switch (failure) {
    case ImportFailure::Content:
        reason = QStringLiteral("导入失败请检查csv文件内容是否正确.");
        break;
    case ImportFailure::DiskFull:
        reason = QStringLiteral("磁盘已满，无法写入数据文件，请清理磁盘空间后再导入.");
        break;
    case ImportFailure::DiskError:
        reason = QStringLiteral("读写数据文件失败，请检查磁盘后再导入.");
        break;
    }
    return reason + QStringLiteral("\r\n其中 ") + QString::number(importedCount) +
           QStringLiteral(" 项已被导入.") + QStringLiteral("ERROR:") + error;
}

QString nulCharacterMessage()
{
    return QStringLiteral("文件中有空字符(NUL)，不是可以导入的文本：可能是没有字节顺序标记的 "
                          "UTF-16 文件，请另存为 UTF-8 或 GBK 编码的 CSV 文件后再导入.");
}

QString decodeText(const QByteArray &bytes)
{
    // A UTF-16 byte order mark tells the byte order; the mark is dropped.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        return utf16.decode(QByteArrayView(bytes).sliced(2));
    }
    // UTF-8 when every byte sequence is valid UTF-8; plain ASCII reads the
    // same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Gbk::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

QStringList splitLines(const QString &text)
{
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

constexpr QChar Quote = QLatin1Char('"');

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The position of the double quote that closes a quoted field whose text
// starts at `from`, skipping doubled double quotes; -1 when none does.
qsizetype closingQuote(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(Quote, from); i >= 0; i = text.indexOf(Quote, i + 2)) {
        if (i + 1 >= size || text.at(i + 1) != Quote)
            return i;
    }
    return -1;
}

} // namespace

QStringList decodeLines(const QByteArray &bytes)
{
    return splitLines(decodeText(bytes));
}

QStringList splitRecords(const QString &text)
{
    QStringList records;
    const qsizetype size = text.size();
    qsizetype start = 0;
    // Whether only blanks stand between the last field separator (or the
    // record's start) and here: a double quote here opens a quoted field.
    bool atFieldStart = true;
    // Once an opening quote found no closing one, no later one will: the
    // rest of the text is not searched again for every such quote.
    qsizetype unclosedFrom = size;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c == Quote && atFieldStart && i < unclosedFrom) {
            const qsizetype close = closingQuote(text, i + 1);
            if (close >= 0) {
                i = close + 1;
                atFieldStart = false;
                continue;
            }
            unclosedFrom = i;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            records.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
            atFieldStart = true;
        } else {
            atFieldStart = c == QLatin1Char(',') || (atFieldStart && isBlank(c));
        }
        ++i;
    }
    if (start < size)
        records.append(text.mid(start));
    return records;
}

QStringList splitFields(QStringView record)
{
    QStringList fields;
    const qsizetype size = record.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        // A quoted field: blanks, then a double quote that is closed.
        qsizetype text = i;
        while (text < size && isBlank(record.at(text)))
            ++text;
        if (text < size && record.at(text) == Quote) {
            const qsizetype close = closingQuote(record, text + 1);
            if (close >= 0) {
                field = record.sliced(text + 1, close - text - 1).toString();
                field.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                i = close + 1;
            }
        }
        // The rest up to the next comma, without double quotes.
        const qsizetype comma = record.indexOf(QLatin1Char(','), i);
        const QStringView rest = record.sliced(i, (comma < 0 ? size : comma) - i);
        if (!rest.contains(Quote)) {
            field += rest;
        } else {
            for (const QChar c : rest) {
                if (c != Quote)
                    field += c;
            }
        }
        fields.append(field);
        if (comma < 0)
            return fields;
        i = comma + 1;
    }
}

void appendField(QString &line, QStringView field)
{
    bool quoted = false;
    for (const QChar c : field) {
        if (c == QLatin1Char(',') || c == Quote || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        line += field;
        return;
    }
    line += Quote;
    for (const QChar c : field) {
        if (c == Quote)
            line += Quote;
        line += c;
    }
    line += Quote;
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

bool readText(const QString &fileName, QString *text, QString *error)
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
    *text = decodeText(bytes);
    // A NUL is no character of a text file: UTF-16 without a byte order mark
    // (or another binary file) would otherwise read as fields full of NULs.
    if (text->contains(QChar(0))) {
        text->clear();
        *error = nulCharacterMessage();
        return false;
    }
    return true;
}

bool readLines(const QString &fileName, QStringList *lines, QString *error)
{
    QString text;
    if (!readText(fileName, &text, error))
        return false;
    *lines = splitLines(text);
    return true;
}

bool readRecords(const QString &fileName, QStringList *records, QString *error)
{
    QString text;
    if (!readText(fileName, &text, error))
        return false;
    *records = splitRecords(text);
    return true;
}

bool writeLines(const QString &fileName, const QStringList &lines, QString *error)
{
    LineWriter writer(fileName);
    if (!writer.open(error))
        return false;
    for (const QString &line : lines) {
        writer.line() += line;
        writer.endLine();
    }
    return writer.commit(error);
}

namespace {

// Text is encoded once this many characters have gathered: large enough
// that the converter's call cost does not count, small enough to stay in
// the processor's cache.
constexpr qsizetype WriteBlockChars = 64 * 1024;

} // namespace

struct LineWriter::Private
{
    explicit Private(const QString &fileName) : file(fileName) {}
    QSaveFile file;
    // One encoder for the whole file, so that a character cut in two by a
    // block's end is encoded whole.
    QStringEncoder encoder{"GBK"};
    bool failed = false;
};

LineWriter::LineWriter(const QString &fileName) : d(std::make_unique<Private>(fileName))
{
    m_text.reserve(WriteBlockChars + 4096);
}

LineWriter::~LineWriter() = default;

bool LineWriter::open(QString *error)
{
    if (d->file.open(QIODevice::WriteOnly))
        return true;
    *error = d->file.errorString();
    return false;
}

void LineWriter::endLine()
{
    m_text += QLatin1String("\r\n");
    if (m_text.size() >= WriteBlockChars)
        flush();
}

bool LineWriter::flush()
{
    if (!d->failed && !m_text.isEmpty()) {
        const QByteArray bytes = d->encoder.encode(m_text);
        d->failed = d->file.write(bytes) != bytes.size();
    }
    m_text.resize(0);
    return !d->failed;
}

bool LineWriter::commit(QString *error)
{
    if (!flush() || !d->file.commit()) {
        *error = d->file.errorString();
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
