#include "database.h"

#include "platform/clock.h"
#include "sqlfunctions.h"
#include "storeerror.h"
#include "text/texthelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>

namespace {

// The page size the store is written with; a larger page than the cipher's
// default imports and scans about twice as fast.
constexpr int CipherPageSize = 4096;

// Database::setKeyRounds; the default leaves the library's own.
std::atomic<int> keyRoundsInUse{Database::DefaultKeyRounds};

QString errorText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

void run(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : errorText(db);
        sqlite3_free(error);
        throw StoreError(message);
    }
}

QString firstText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        if (const unsigned char *value = sqlite3_column_text(statement, 0))
            text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    }
    sqlite3_finalize(statement);
    return text;
}

// The first number of a version text such as "3.4.1" or "4.5.4 community".
int majorVersion(const QString &version)
{
    return version.section(QLatin1Char('.'), 0, 0).trimmed().toInt();
}

// Keys a connection the way every store file is written: the cipher of the
// 3.x library (which Debian 12 ships) with 4096-byte pages. A 4.x library
// reads and writes such files only when told to use its 3.x settings; the
// file is never converted to the 4.x format.
void applyCipher(sqlite3 *db, const QString &password)
{
    const QString version = firstText(db, "PRAGMA cipher_version");
    if (version.isEmpty())
        throw StoreError(QStringLiteral(
            "The SQLCipher provider is not available: the store library has no encryption."));
    run(db, QStringLiteral("PRAGMA key = '%1'").arg(QuotedSQL(password)));
    if (majorVersion(version) >= 4)
        run(db, QStringLiteral("PRAGMA cipher_compatibility = 3"));
    const int rounds = keyRoundsInUse.load();
    if (rounds != Database::DefaultKeyRounds)
        run(db, QStringLiteral("PRAGMA kdf_iter = %1").arg(rounds));
    run(db, QStringLiteral("PRAGMA cipher_page_size = %1").arg(CipherPageSize));
}

sqlite3 *openConnection(const QString &file, int flags)
{
    sqlite3 *db = nullptr;
    const QByteArray name = QFileInfo(file).absoluteFilePath().toUtf8();
    // A connection is used only by the thread that opened it, so SQLite need
    // not lock it around every call; a list refresh makes millions of calls.
    if (sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString message = errorText(db);
        sqlite3_close(db);
        throw StoreError(message);
    }
    return db;
}

const char *const LogSuffixes[] = {"-wal", "-shm", "-journal"};

// The store and the log files beside it hold every order and account: only
// their owner may read them. SQLite gives a new log file the store's mode.
void keepPrivate(const QString &file)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::exists(file))
        QFile::setPermissions(file, ownerOnly);
    for (const char *suffix : LogSuffixes) {
        const QString log = file + QLatin1String(suffix);
        if (QFile::exists(log))
            QFile::setPermissions(log, ownerOnly);
    }
}

} // namespace

Database::Database() : m_clock(&SystemClock::instance()) {}

void Database::setKeyRounds(int rounds)
{
    keyRoundsInUse.store(rounds > 0 ? rounds : DefaultKeyRounds);
}

int Database::keyRounds()
{
    return keyRoundsInUse.load();
}

Database::~Database()
{
    close();
}

void Database::open(const QString &path, const QString &password)
{
    close();
    const bool existed = QFileInfo::exists(path);
    try {
        openFile(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (...) {
        // A file made by this call is no store yet; leaving it would make the
        // next start refuse an empty file.
        if (!existed) {
            QFile::remove(path);
            for (const char *suffix : LogSuffixes)
                QFile::remove(path + QLatin1String(suffix));
        }
        throw;
    }
}

void Database::openForReading(const QString &path, const QString &password)
{
    close();
    if (!QFileInfo(path).isFile())
        throw StoreError(QStringLiteral("数据文件不存在: %1").arg(path));
    // A store in write-ahead log mode cannot be read without making its
    // shared-memory file beside it; a private copy of the store and its log
    // reads the same orders and leaves the folder as it is.
    auto copy = std::make_unique<QTemporaryDir>();
    const QString copied = copy->filePath(QFileInfo(path).fileName());
    const QString log = path + QLatin1String("-wal");
    if (!copy->isValid() || !QFile::copy(path, copied) ||
        (QFile::exists(log) && !QFile::copy(log, copied + QLatin1String("-wal"))))
        throw StoreError(QStringLiteral("无法读取数据文件: %1").arg(path));
    openFile(copied, password, SQLITE_OPEN_READWRITE);
    m_readingCopy = std::move(copy);
    m_path = path;
    m_readOnly = true;
    exec(QStringLiteral("PRAGMA query_only = 1"));
}

void Database::openFile(const QString &path, const QString &password, int flags)
{
    m_db = openConnection(path, flags);
    m_path = path;
    m_readOnly = false;
    try {
        keepPrivate(path);
        // Key first, then the cipher settings, then the first read: a wrong key
        // or a file that is no store fails here, before anything is written.
        applyCipher(m_db, password);
        scalar(QStringLiteral("select count(*) from sqlite_master"));
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw StoreError(QStringLiteral("attempt to write a readonly database"));
        scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        keepPrivate(path);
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

void Database::backupTo(const QString &file, const QString &password)
{
    requireOpen();
    const QFileInfo target(file);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(m_path).canonicalFilePath())
        throw StoreError(QStringLiteral("备份文件不能是数据文件本身: %1").arg(file));
    // The copy is written beside the target and renamed over it at the end,
    // so a failed backup never leaves half a file under the target's name.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(partial);
    sqlite3 *copy = nullptr;
    try {
        copy = openConnection(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        keepPrivate(partial);
        applyCipher(copy, password);
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main");
        if (!backup)
            throw StoreError(errorText(copy));
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, 256);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw StoreError(errorText(copy));
        // The copy stays a single file: its log is folded back before close.
        run(copy, QStringLiteral("PRAGMA journal_mode = DELETE"));
        sqlite3_close(copy);
        copy = nullptr;
    } catch (...) {
        sqlite3_close(copy);
        QFile::remove(partial);
        throw;
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("无法写入备份文件: %1").arg(file));
    }
}

void Database::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_readingCopy.reset();
    m_readOnly = false;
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

QString Database::writeMark()
{
    requireOpen();
    // data_version moves on commits of other connections, the change count
    // on this connection's own writes.
    return QStringLiteral("%1/%2")
        .arg(scalar(QStringLiteral("PRAGMA data_version")).toLongLong())
        .arg(sqlite3_total_changes(m_db));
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
    return firstText(m_db, "PRAGMA cipher_version");
}

QString Database::libraryCipherVersion()
{
    sqlite3 *db = nullptr;
    QString version;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        version = firstText(db, "PRAGMA cipher_version");
    sqlite3_close(db);
    return version;
}
