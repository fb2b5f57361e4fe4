/*
 * Reads the generator's two GBK-encoded CSV files, opens the data folder's store with the key its
 * settings give, and writes each data line as one row through a RowWriter per table, all inside
 * one transaction. Each RowWriter prepares one insert with six leading values (doctype, owner,
 * status, deal time, price, postage) followed by the file's own fields. Deal time, price and
 * postage come from a hash of the row's index and a per-table salt, so loading the same files
 * again gives the same values. After both files the accounts are added when missing and stored as
 * the last used ones, and the commit comes last.
 */
#include "storeloader.h"

#include "benchoptions.h"
#include "datasetgenerator.h"

#include "config/appsettings.h"
#include "config/datafolder.h"
#include "crypto/passwordcipher.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "store/storeopener.h"
#include "store/transaction.h"
#include "text/gbk.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringView>

#include <array>

namespace {

// The fields of a bought.csv line, then the three a sold.csv line adds.
constexpr int BoughtFieldCount = 9;
// writeLine sizes its field array by this count, so it has to stay the larger of the two;
// insertStatement also treats a fieldCount equal to it as the sold table.
constexpr int SoldFieldCount = 12;

// The order tables' columns in the order the files hold them.
const char boughtFileColumns[] = "bizOrderId,bizOrderId_fk,logistics_type,logistics_company,"
                                 "logistics_id,addr,receiver_name,receiver_mobile,receiver_phone";
const char soldExtraColumns[] = ",identcode,tag_color,tag_memo";

constexpr int DocType = 2;
constexpr int BoughtStatus = 1; // shipped by the supplier
constexpr int SoldStatus = 2;   // paid by the customer, waiting to be shipped

// Mixes a row number into well spread bits (the splitmix64 finaliser), so
// that deal times and amounts look random yet are the same on every run.
quint64 mix(quint64 value)
{
    // All arithmetic is on unsigned 64-bit values, so the multiplications wrap modulo 2^64 as the
    // mixing relies on; equal inputs always give equal outputs.
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// One table's rows: the prepared insert and what every row of it shares.
struct TableLoad
{
    QString fileName;
    QString table;
    // A column name, spliced into the insert's text rather than bound: "nick" for the bought
    // table, "seller_nick" for the sold one.
    QString ownerColumn;
    QString owner;
    int status = 0;
    // Both the exact number of fields every data line must have and, through insertStatement, the
    // switch that adds the three sold-only columns.
    int fieldCount = 0;
    quint64 salt = 0; // keeps the two files' deal times and amounts apart
};

// Writes one file's lines into one table through a statement prepared once in the constructor;
// m_load is a reference, so the TableLoad must outlive the writer, as the locals in load() do.
class RowWriter
{
public:
    // With days of at least 1, as parseArguments allows, the span is never zero, which the modulo
    // on it in writeLine requires; 5 days give 432000 seconds.
    RowWriter(Database &db, const TableLoad &load, const QDateTime &now, int days)
        : m_load(load), m_now(now), m_spanSeconds(quint64(days) * 86400),
          m_insert(db.prepare(insertStatement(load)))
    {}

    // Inserts the data lines of one file (its first line is the header).
    // Returns the number of rows, or -1 with a message for a malformed line.
    int writeLines(QStringView text, QString *errorMessage)
    {
        // rows is also the row index handed to writeLine, so a row's hash depends on its place
        // among the data lines only: skipped header and blank lines do not shift it.
        int rows = 0;
        int lineNumber = 0;
        qsizetype start = 0;
        while (start < text.size()) {
            // For "h\na\n" the lines are "h" and "a"; start then equals the size and the loop
            // ends, so a trailing newline yields no extra empty line.
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            QStringView line = text.mid(start, end - start);
            start = end + 1;
            ++lineNumber;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // The first line is dropped whatever it holds; blank lines are skipped without
            // counting as rows.
            if (lineNumber == 1 || line.isEmpty())
                continue;
            // Rows already inserted remain inside the open transaction; load() returns before
            // commit, so none of them is kept.
            if (!writeLine(line, rows)) {
                *errorMessage = QStringLiteral("%1 line %2: %3 fields expected")
                                    .arg(m_load.fileName)
                                    .arg(lineNumber)
                                    .arg(m_load.fieldCount);
                return -1;
            }
            ++rows;
        }
        return rows;
    }

private:
    static QString insertStatement(const TableLoad &load)
    {
        // Column order fixes the binding positions in writeLine: the six derived values first,
        // then the file's fields.
        QString columns = QStringLiteral("doctype,%1,trade_status,dealtime,real_price,post_fee,")
                              .arg(load.ownerColumn) +
                          QLatin1String(boughtFileColumns);
        if (load.fieldCount == SoldFieldCount)
            columns += QLatin1String(soldExtraColumns);
        // 15 placeholders for the bought table (6 + 9) and 18 for the sold one (6 + 12).
        const int valueCount = 6 + load.fieldCount;
        QString marks = QStringLiteral("?");
        for (int i = 1; i < valueCount; ++i)
            marks += QStringLiteral(",?");
        return QStringLiteral("insert into %1(%2) values (%3)").arg(load.table, columns, marks);
    }

    // The generator quotes nothing and writes no comma inside a field, so a
    // plain split on commas reads its lines.
    bool writeLine(QStringView line, int rowIndex)
    {
        std::array<QStringView, SoldFieldCount> fields;
        int count = 0;
        qsizetype start = 0;
        for (;;) {
            const qsizetype comma = line.indexOf(QLatin1Char(','), start);
            const qsizetype end = comma < 0 ? line.size() : comma;
            // Checked before storing, so a line with too many fields is refused on the extra one:
            // a ten-field bought line fails when the tenth field is reached, and the array is
            // never overrun.
            if (count == m_load.fieldCount)
                return false;
            fields[size_t(count++)] = line.mid(start, end - start);
            if (comma < 0)
                break;
            start = comma + 1;
        }
        // Catches lines with too few fields, such as eight fields for the bought table.
        if (count != m_load.fieldCount)
            return false;

        // The sold salt only sets bits above 32, so bought row n and sold row n hash differently
        // while row indices stay below 2^32.
        const quint64 hash = mix(quint64(rowIndex) ^ m_load.salt);
        // Deal times fall between `days` days ago and now; amounts from 9.90
        // to 399.00 with postage 0, 6 or 10.
        const QDateTime dealTime = m_now.addSecs(-qint64(hash % m_spanSeconds));
        // 39900 - 990 + 1 = 38911 possible cent values, so the result runs from 990 to 39900
        // cents, that is 9.90 to 399.00.
        const double price = double(990 + (hash >> 20) % (39900 - 990 + 1)) / 100.0;
        static const int postFees[] = {0, 6, 10};
        // Uses bits from 40 upwards, apart from those the price mostly draws on, to pick one of
        // the three postage values.
        const int postFee = postFees[(hash >> 40) % 3];

        m_insert.bind(1, DocType);
        m_insert.bind(2, m_load.owner);
        m_insert.bind(3, m_load.status);
        m_insert.bind(4, dealTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        m_insert.bind(5, price);
        m_insert.bind(6, postFee);
        for (int i = 0; i < count; ++i)
            m_insert.bind(7 + i, fields[size_t(i)].toString());
        m_insert.exec();
        return true;
    }

    const TableLoad &m_load;
    QDateTime m_now;
    quint64 m_spanSeconds;
    Statement m_insert;
};

// Reads the whole file at once and decodes it as GBK, the encoding the generator's files are read
// in here.
bool readText(const QString &path, QString *text, QString *errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorMessage = QStringLiteral("cannot read %1: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *text = Gbk::decode(file.readAll());
    return true;
}

// Adds the account unless the store has it already.
void ensureAccount(Database &db, const PasswordCipher &cipher, int type, const QString &name)
{
    // Matches on both type and name, so the same name may exist once as a buyer and once as a
    // seller.
    const QVariant found = db.scalar(
        QStringLiteral("select count(*) from _Account where ntype=? and UserName=?"), {type, name});
    if (found.toLongLong() > 0)
        return;
    // The stored password is accountPassword() encrypted by the store's cipher with the account
    // name as input.
    db.exec(QStringLiteral("insert into _Account(ntype,UserName,Password,remark) "
                           "values (?,?,?,?)"),
            {type, name, cipher.encryptPassword(name, StoreLoader::accountPassword()),
             QStringLiteral("演示数据")});
}

} // namespace

QStringList StoreLoader::optionNames()
{
    // The full set of option names this command accepts, handed to BenchOptions::parse.
    return {QStringLiteral("--data-dir"),      QStringLiteral("--in"),
            QStringLiteral("--account-buyer"), QStringLiteral("--account-seller"),
            QStringLiteral("--days"),          QStringLiteral("--association")};
}

std::optional<StoreLoader::Options> StoreLoader::parseArguments(const QStringList &arguments,
                                                                QString *errorMessage)
{
    const std::optional<BenchOptions> parsed =
        BenchOptions::parse(arguments, optionNames(), errorMessage);
    if (!parsed)
        return std::nullopt;
    // Only these two have no default; the rest fall back to the Options defaults.
    for (const char *required : {"--data-dir", "--in"}) {
        if (!parsed->has(QLatin1String(required))) {
            *errorMessage = QStringLiteral("option %1 is missing").arg(QLatin1String(required));
            return std::nullopt;
        }
    }
    Options options;
    options.dataFolder = parsed->text(QStringLiteral("--data-dir"));
    options.inputFolder = parsed->text(QStringLiteral("--in"));
    options.buyerAccount = parsed->text(QStringLiteral("--account-buyer"), options.buyerAccount);
    options.sellerAccount = parsed->text(QStringLiteral("--account-seller"), options.sellerAccount);
    // --days must lie within 1 to 3650; --association within 0 to 4, defaulting to -1 when absent
    // so the stored mode is left alone. The second parse runs only after the first succeeded, so
    // the first error message is the one kept.
    const std::optional<int> days =
        parsed->integer(QStringLiteral("--days"), options.days, 1, 3650, errorMessage);
    const std::optional<int> association =
        days ? parsed->integer(QStringLiteral("--association"), -1, 0, 4, errorMessage)
             : std::nullopt;
    if (!days || !association)
        return std::nullopt;
    options.days = *days;
    options.association = *association;
    return options;
}

bool StoreLoader::openDataStore(Database &db, const QString &dataFolder, StoreInfo *info,
                                QString *errorMessage)
{
    // The folder is created when missing and its settings file must validate before the store is
    // touched.
    const DataFolder folder = DataFolder::resolve(dataFolder, QString());
    if (!folder.ensureExists(errorMessage))
        return false;
    const AppSettings settings = AppSettings::load(folder.settingsFile());
    const QString settingsError = settings.validationError();
    if (!settingsError.isEmpty()) {
        *errorMessage = QStringLiteral("%1: %2").arg(folder.settingsFile(), settingsError);
        return false;
    }
    const QString password = PasswordCipher(settings.cipher).storePassword();
    const StoreOpening opening = openStore(db, folder.storeFile(), password);
    // A store that opened but failed to upgrade is still a failure; the message comes from
    // whichever step failed.
    if (!opening.opened || !opening.upgradeError.isEmpty()) {
        *errorMessage = opening.opened ? opening.upgradeError : opening.message;
        return false;
    }
    info->file = folder.storeFile();
    info->password = password;
    info->cipher = settings.cipher;
    return true;
}

bool StoreLoader::load(const Options &options, Result *result, QString *errorMessage)
{
    QElapsedTimer timer;
    timer.start();
    const QDir input(options.inputFolder);
    QString boughtText;
    QString soldText;
    // Both files are read before the store is opened, so a missing file leaves the store
    // untouched.
    if (!readText(input.filePath(DataSetGenerator::boughtFileName()), &boughtText, errorMessage) ||
        !readText(input.filePath(DataSetGenerator::soldFileName()), &soldText, errorMessage))
        return false;

    Database db;
    StoreInfo store;
    if (!openDataStore(db, options.dataFolder, &store, errorMessage))
        return false;
    const PasswordCipher cipher(store.cipher);

    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds, so every deal time is a whole number of seconds before the load
    // time.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const TableLoad bought{DataSetGenerator::boughtFileName(),
                           QStringLiteral("TB_Order_Source"),
                           QStringLiteral("nick"),
                           options.buyerAccount,
                           BoughtStatus,
                           BoughtFieldCount,
                           0};
    // The salt keeps this table's generated values apart from the bought table's for the same row
    // index.
    const TableLoad sold{DataSetGenerator::soldFileName(),
                         QStringLiteral("TB_Order_Object"),
                         QStringLiteral("seller_nick"),
                         options.sellerAccount,
                         SoldStatus,
                         SoldFieldCount,
                         0x5A17ULL << 32};

    try {
        // All or nothing: the guard rolls back unless committed.
        Transaction transaction(db);
        {
            // Both statements are prepared before any row is written; the inner scope destroys the
            // writers, and their statements, before the commit.
            RowWriter boughtWriter(db, bought, now, options.days);
            RowWriter soldWriter(db, sold, now, options.days);
            result->boughtRows = boughtWriter.writeLines(boughtText, errorMessage);
            // The sold file is written only when the bought file succeeded, and the check below
            // tests bought first, so a stale soldRows is never read after a bought failure.
            if (result->boughtRows >= 0)
                result->soldRows = soldWriter.writeLines(soldText, errorMessage);
            if (result->boughtRows < 0 || result->soldRows < 0)
                return false;
            // Type 0 is the buyer account and type 1 the seller account.
            ensureAccount(db, cipher, 0, options.buyerAccount);
            ensureAccount(db, cipher, 1, options.sellerAccount);
            SetParameter(db, ParameterKey::LastBuyerAccount, options.buyerAccount);
            SetParameter(db, ParameterKey::LastSellerAccount, options.sellerAccount);
            // The default -1 leaves the stored association mode as it is.
            if (options.association >= 0)
                SetParameter(db, ParameterKey::AssociationMode,
                             QString::number(options.association));
        }
        transaction.commit();
    } catch (const StoreError &error) {
        *errorMessage = error.message();
        return false;
    }
    // Filled only on success; elapsedMs covers reading, decoding and writing both files.
    result->storeFile = store.file;
    result->elapsedMs = timer.elapsed();
    return true;
}
