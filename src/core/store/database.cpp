#include "database.h"

#include "platform/clock.h"
#include "sqlfunctions.h"
#include "storeerror.h"
#include "text/texthelpers.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace {

// The page size the store is written with; a larger page than the cipher's
// default imports and scans about twice as fast.
constexpr int CipherPageSize = 4096;

} // namespace

Database::Database() : m_clock(&SystemClock::instance()) {}

Database::~Database()
{
    close();
}

void Database::open(const QString &path, const QString &password)
{
    close();
    sqlite3 *db = nullptr;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    int rc =
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw StoreError(message);
    }
    m_db = db;
    m_path = path;
    try {
        if (cipherVersion().isEmpty())
            throw StoreError(QStringLiteral(
                "The SQLCipher provider is not available: the store library has no encryption."));
        // Key first, then the cipher settings, then the first read: a wrong key
        // or a file that is no store fails here, before anything is written.
        exec(QStringLiteral("PRAGMA key = '%1'").arg(QuotedSQL(password)));
        exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(CipherPageSize));
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw StoreError(QStringLiteral("attempt to write a readonly database"));
        scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // Every page read is decrypted: a page cache of up to 128 MiB keeps a
        // list refresh with association from decrypting the same pages again
        // and again (about three times faster on 100,000 orders a side).
        exec(QStringLiteral("PRAGMA cache_size = -131072"));
        sqlite3_busy_timeout(m_db, 3000);
        registerStoreFunctions(m_db, &m_clock);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::requireOpen() const
{
    if (!m_db)
        throw StoreError(QStringLiteral("the store is not open"));
}

void Database::exec(const QString &sql)
{
    requireOpen();
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw StoreError(message, sql, sqlite3_extended_errcode(m_db));
    }
}

void Database::exec(const QString &sql, const QVariantList &values)
{
    Statement statement = prepare(sql, values);
    statement.exec();
}

Statement Database::prepare(const QString &sql, const QVariantList &values)
{
    requireOpen();
    Statement statement(m_db, sql);
    statement.bindAll(values);
    return statement;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    Statement statement = prepare(sql, values);
    return statement.next() ? statement.value(0) : QVariant();
}

qint64 Database::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Database::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                 "lower(name)=lower(?)"),
                  {table})
               .toLongLong() > 0;
}

bool Database::columnExists(const QString &table, const QString &column)
{
    // pragma arguments cannot be bound; the table name is one of the
    // program's own and is quoted as an identifier all the same.
    QString identifier = table;
    identifier.replace(QLatin1Char('"'), QLatin1String("\"\""));
    Statement info = prepare(QStringLiteral("pragma table_info(\"%1\")").arg(identifier));
    const int nameColumn = info.columnIndex(QStringLiteral("name"));
    while (info.next()) {
        if (info.text(nameColumn).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString Database::cipherVersion()
{
    requireOpen();
    Statement statement(m_db, QStringLiteral("PRAGMA cipher_version"));
    return statement.next() ? statement.text(0) : QString();
}
