/*
 * Wraps one prepared SQLite statement. The constructor prepares it or throws; bind keeps a copy of
 * each value it binds; next steps it; and the column readers read the current row. Failures become
 * StoreError with the message, the extended code and the SQL with bound values written in. The
 * object owns its handle, and a move leaves the source empty.
 */
#include "statement.h"

#include "storeerror.h"
#include "text/texthelpers.h"

#include <QDateTime>

#include <sqlite3.h>

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        const int code = sqlite3_extended_errcode(db);
        // Any handle prepare left is finalized here, because the destructor does not run when the
        // constructor throws.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw StoreError(message, sql, code);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_sql(std::move(other.m_sql)),
      m_bound(std::move(other.m_bound))
{
    // The source keeps a null handle, which sqlite3_finalize accepts, so its destructor does
    // nothing.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // A self-move changes nothing; otherwise the current handle is finalized before the other's is
    // taken.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_sql = std::move(other.m_sql);
        m_bound = std::move(other.m_bound);
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)), expandedSql(),
                         sqlite3_extended_errcode(m_db));
}

void Statement::bind(int index, const QVariant &value)
{
    // Indices are 1-based and the list grows to hold the index: binding 3 first leaves slots 1 and
    // 2 as invalid values, which expandedSql writes as null.
    if (m_bound.size() < index)
        m_bound.resize(index);
    m_bound[index - 1] = value;

    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        // Booleans and integer types are bound as 64-bit integers, so true is stored as 1.
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray text = DateTimeToText(value.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        // Any other type, QString included, is bound as UTF-16 text; the byte count is twice the
        // number of UTF-16 units.
        default: {
            const QString text = value.toString();
            rc = sqlite3_bind_text16(m_stmt, index, text.utf16(), int(text.size() * 2),
                                     SQLITE_TRANSIENT);
            break;
        }
        }
    }
    check(rc);
}

void Statement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_extended_errcode(m_db);
    const QString statement = expandedSql();
    // The statement is reset after a failed step so it can run again; the error details are taken
    // before the reset.
    sqlite3_reset(m_stmt);
    throw StoreError(message, statement, code);
}

void Statement::exec()
{
    // Steps through and discards every row, then resets so the statement can run again.
    while (next()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

int Statement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Statement::requireColumn(const QString &name) const
{
    const int column = columnIndex(name);
    // Unlike columnIndex, a missing name throws, with the SQL as written rather than expanded.
    if (column < 0)
        throw StoreError(QStringLiteral("no column named %1").arg(name), m_sql);
    return column;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB: {
        const char *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

QVariant Statement::value(const QString &name) const
{
    return value(requireColumn(name));
}

QString Statement::text(int column) const
{
    // Text is read before the byte count so the count is of the UTF-8 form; a SQL null gives a
    // null QString.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QString Statement::text(const QString &name) const
{
    return text(requireColumn(name));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::expandedSql() const
{
    if (m_bound.isEmpty())
        return m_sql;
    // Writes each bound value in place of its "?" (outside quoted texts).
    QString out;
    out.reserve(m_sql.size() + 64);
    int next = 0;
    bool inQuote = false;
    for (const QChar c : m_sql) {
        // Each single quote toggles the state, so a doubled quote toggles twice and stays inside:
        // "a='?' and b=?" with 5 bound becomes "a='?' and b=5".
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        // Placeholders past the bound values are copied as they are.
        if (c == QLatin1Char('?') && !inQuote && next < m_bound.size()) {
            const QVariant &v = m_bound.at(next++);
            if (v.isNull())
                out += QStringLiteral("null");
            else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDateTime)
                out += QLatin1Char('\'') + QuotedSQL(v.toString()) + QLatin1Char('\'');
            else
                out += v.toString();
        } else {
            out += c;
        }
    }
    return out;
}
