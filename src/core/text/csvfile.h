#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

// The conventions of the program's CSV files (order lists and logistics
// companies): written as GBK with CR LF after every line; read as UTF-16 when
// the file starts with a UTF-16 byte order mark, as UTF-8 when the bytes are
// valid UTF-8 (with or without a byte order mark, as spreadsheet programs save
// today), otherwise as GBK; CR LF, CR or LF end a line. Text that holds a NUL
// character is no CSV text and is refused.
//
// Order list files quote a field that holds a ",", a double quote, CR or LF
// the standard way: in double quotes, a double quote inside doubled. Other
// fields are written as they are.
namespace CsvFile {

// The save dialog's settings and the message of every export.
QString exportFilter();      // "csv 文件(*.csv)|*.csv"
QString exportSuffix();      // "csv"
QString exportTitle();       // "导出数据"
QString exportDoneMessage(); // "完成数据导出,请确认."
// prefix + "csv" + the date as yyyymmdd, e.g. "已买_csv20261212".
QString proposedExportName(const QString &prefix, const QDate &today);

// The texts every import shows.
QString importQuestion(); // "请确认是否要从文件导入数据?"
QString importCaption();  // "正在从文件导入数据..."
// importCaption() + "(" + line + "/" + total + ")"
QString importProgressCaption(int lineNumber, int lineCount);
// What stopped an import: the file's content, or the disk under the store.
enum class ImportFailure {
    Content,   // a line the store refused, or a file that cannot be read
    DiskFull,  // the store could not grow: the disk is full
    DiskError, // reading or writing the store's files failed
};
// Content: "导入失败请检查csv文件内容是否正确.\r\n其中 " + count +
// " 项已被导入." + "ERROR:" + error. The disk failures name the disk instead
// of the file ("磁盘已满，无法写入数据文件…"), with the same count and error.
QString importFailureMessage(int importedCount, const QString &error,
                             ImportFailure failure = ImportFailure::Content);
// The reason a text with a NUL character is refused.
QString nulCharacterMessage();

// Decodes file bytes: UTF-16 after its byte order mark, UTF-8 when valid
// (a byte order mark dropped), else GBK.
QString decodeText(const QByteArray &bytes);
// Decodes file bytes and splits them into lines. A line end after the last
// line does not make an extra empty line.
QStringList decodeLines(const QByteArray &bytes);
// Encodes lines as GBK, each followed by CR LF.
QByteArray encodeLines(const QStringList &lines);

// Splits text into records: like lines, except that a line end inside a
// quoted field belongs to the field. A field is quoted when its first
// character other than blanks (space, tab) is a double quote that a closing
// one follows (a doubled double quote inside does not close it); a double
// quote elsewhere, or one that is never closed, quotes nothing.
QStringList splitRecords(const QString &text);
// Splits one record into its fields at the commas outside quoted fields. A
// quoted field gives its text between the quotes with doubled double quotes
// made single (blanks before the opening quote are dropped); any double quote
// outside a quoted field is removed, as stray quotes always were.
QStringList splitFields(QStringView record);
// Appends a field to a line as the export writes it: as it is, or quoted
// when it holds a ",", a double quote, CR or LF.
void appendField(QString &line, QStringView field);

// Reads a whole file as text. False with a message when it cannot be read or
// holds a NUL character.
bool readText(const QString &fileName, QString *text, QString *error);
// Reads a whole file as lines (readText, then split as decodeLines does).
bool readLines(const QString &fileName, QStringList *lines, QString *error);
// Reads a whole file as records (readText, then splitRecords).
bool readRecords(const QString &fileName, QStringList *records, QString *error);
// Writes (replacing) a file. False with a message when it cannot be written.
bool writeLines(const QString &fileName, const QStringList &lines, QString *error);

// Writes a file line by line without holding it whole: the text is encoded
// and written in blocks, into a temporary file that replaces the target only
// at commit(), so a failed or abandoned write leaves the old file as it was.
class LineWriter
{
public:
    explicit LineWriter(const QString &fileName);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    // False with a message when the file cannot be created.
    bool open(QString *error);
    // The line being written: append its text, then end it.
    QString &line() { return m_text; }
    void endLine();
    // Writes what is left and puts the file in place; false with a message.
    bool commit(QString *error);

private:
    bool flush();

    struct Private;
    std::unique_ptr<Private> d;
    QString m_text;
};

// A line holding nothing but blanks and control characters: no data.
bool isBlankLine(const QString &line);

} // namespace CsvFile
