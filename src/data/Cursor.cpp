#include "data/Cursor.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <sqlite3.h>

Cursor::Cursor(Connection& connection, const QString& sql, std::initializer_list<qint64> values)
    : m_connection(connection)
{
    sqlite3* const db = connection.handle();
    if (!db)
        throw DbError(QStringLiteral("Cannot read \"%1\": the SQLite driver for Qt gives no "
                                     "access to its database handle.")
                          .arg(connection.path()));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    m_statement.reset(statement);
    if (prepared != SQLITE_OK)
        fail();
    int position = 1;
    for (const qint64 value : values) {
        if (sqlite3_bind_int64(m_statement.get(), position++, value) != SQLITE_OK)
            fail();
    }
    moveNext();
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

void Cursor::fail() const
{
    sqlite3* const db = m_connection.handle();
    throw DbError::fromSqlite(QStringLiteral("Cannot read"), m_connection.path(),
                              sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}
