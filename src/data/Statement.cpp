/*
 * Wraps one SQLite prepared statement used through the connection's raw handle. The constructor
 * prepares the SQL once; run() resets it, binds the placeholders afresh and takes the first step,
 * after which eof(), moveNext() and the column readers walk the rows. Every SQLite call that fails
 * goes through fail(), which throws a DbError built from the connection's current error code and
 * message, led by the `failing` text.
 */
#include "data/Statement.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <sqlite3.h>

namespace {

sqlite3* handleOf(const Connection& connection)
{
    // The handle can be null when the Qt driver does not expose it; throwing here keeps a null
    // handle away from every SQLite call below.
    sqlite3* const db = connection.handle();
    if (!db)
        throw DbError(QStringLiteral("Cannot read \"%1\": the SQLite driver for Qt gives no "
                                     "access to its database handle.")
                          .arg(connection.path()));
    return db;
}

} // namespace

Statement::Statement(Connection& connection, const QString& sql, const char* failing)
    : m_connection(connection)
    , m_failing(failing)
{
    sqlite3* const db = handleOf(connection);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    // Owned before the check, so whatever SQLite handed back is still finalised by the deleter
    // when the constructor throws.
    m_statement.reset(statement);
    if (prepared != SQLITE_OK)
        fail();
}

void Statement::Finalize::operator()(sqlite3_stmt* statement) const
{
    // Any error was reported by the step that met it; finalising only releases the statement.
    sqlite3_finalize(statement);
}

qint64 Statement::run(const std::vector<Value>& values)
{
    // Both only repeat the outcome of the last step, which was reported when it happened.
    sqlite3_reset(m_statement.get());
    // Without this, a placeholder left out of `values` would keep the previous run's value instead
    // of becoming NULL.
    sqlite3_clear_bindings(m_statement.get());
    // SQLite numbers placeholders from 1.
    int position = 1;
    for (const Value& value : values)
        bind(position++, value);
    // One step: a SELECT stands on its first row, while a write runs to its end.
    moveNext();
    return sqlite3_changes64(m_connection.handle());
}

void Statement::bind(int position, const Value& value)
{
    int bound = SQLITE_OK;
    if (const auto* number = std::get_if<qint64>(&value)) {
        bound = sqlite3_bind_int64(m_statement.get(), position, *number);
    } else {
        const QByteArray text = std::get<QString>(value).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `text` is destroyed at the end of
        // this branch.
        bound = sqlite3_bind_text64(m_statement.get(), position, text.constData(),
                                    sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (bound != SQLITE_OK)
        fail();
}

void Statement::moveNext()
{
    switch (sqlite3_step(m_statement.get())) {
    case SQLITE_ROW:
        m_eof = false;
        break;
    case SQLITE_DONE:
        m_eof = true;
        break;
    default:
        // Set before throwing, so a caller that catches the failure sees no current row.
        m_eof = true;
        fail();
    }
}

void Statement::reset()
{
    // Only repeats the outcome of the last step, which was reported when it happened.
    sqlite3_reset(m_statement.get());
    m_eof = true;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

QString Statement::text(int column) const
{
    // SQLite keeps the journal's text as UTF-8; Qt's decoder is faster than SQLite's conversion.
    const auto* characters =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    // The byte count comes from SQLite rather than a search for a NUL, so text holding NUL
    // characters is kept whole.
    return QString::fromUtf8(characters, sqlite3_column_bytes(m_statement.get(), column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* characters =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    return QByteArrayView(characters, sqlite3_column_bytes(m_statement.get(), column));
}

void Statement::fail() const
{
    sqlite3* const db = m_connection.handle();
    // The code and message are the connection's latest, so fail() must follow the failing call
    // before anything else runs on the connection.
    throw DbError::fromSqlite(QString::fromLatin1(m_failing), m_connection.path(),
                              sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}
