#include "data/Cursor.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <sqlite3.h>

Cursor::Cursor(Connection& connection, const QString& sql, std::initializer_list<qint64> values)
    : m_connection(connection)
{
    prepare(sql);
    int position = 1;
    for (const qint64 value : values)
        bind(position++, value);
    moveNext();
}

Cursor::Cursor(Connection& connection, const QString& sql, const std::vector<Value>& values)
    : m_connection(connection)
{
    prepare(sql);
    int position = 1;
    for (const Value& value : values)
        bind(position++, value);
    moveNext();
}

void Cursor::prepare(const QString& sql)
{
    sqlite3* const db = m_connection.handle();
    if (!db)
        throw DbError(QStringLiteral("Cannot read \"%1\": the SQLite driver for Qt gives no "
                                     "access to its database handle.")
                          .arg(m_connection.path()));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    m_statement.reset(statement);
    if (prepared != SQLITE_OK)
        fail();
}

void Cursor::bind(int position, const Value& value)
{
    int bound = SQLITE_OK;
    if (const auto* number = std::get_if<qint64>(&value)) {
        bound = sqlite3_bind_int64(m_statement.get(), position, *number);
    } else {
        const QByteArray text = std::get<QString>(value).toUtf8();
        bound = sqlite3_bind_text64(m_statement.get(), position, text.constData(),
                                    sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (bound != SQLITE_OK)
        fail();
}

void Cursor::Finalize::operator()(sqlite3_stmt* statement) const
{
    // Any error was reported by the step that met it; finalising only releases the statement.
    sqlite3_finalize(statement);
}

void Cursor::moveNext()
{
    switch (sqlite3_step(m_statement.get())) {
    case SQLITE_ROW:
        m_eof = false;
        break;
    case SQLITE_DONE:
        m_eof = true;
        break;
    default:
        m_eof = true;
        fail();
    }
}

qint64 Cursor::integer(int column) const
{
    return sqlite3_column_int64(m_statement.get(), column);
}

QString Cursor::text(int column) const
{
    // SQLite keeps the journal's text as UTF-8; Qt's decoder is faster than SQLite's conversion.
    const auto* characters =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    return QString::fromUtf8(characters, sqlite3_column_bytes(m_statement.get(), column));
}

QByteArrayView Cursor::utf8(int column) const
{
    const auto* characters =
        reinterpret_cast<const char*>(sqlite3_column_text(m_statement.get(), column));
    return QByteArrayView(characters, sqlite3_column_bytes(m_statement.get(), column));
}

void Cursor::fail() const
{
    sqlite3* const db = m_connection.handle();
    throw DbError::fromSqlite(QStringLiteral("Cannot read"), m_connection.path(),
                              sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}
