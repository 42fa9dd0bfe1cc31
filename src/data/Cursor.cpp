#include "data/Cursor.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QSqlError>

Cursor::Cursor(Connection& connection, const QString& sql)
    : m_connection(connection)
    , m_query(connection.database())
{
    m_query.setForwardOnly(true);
    if (!m_query.exec(sql))
        throw DbError(QStringLiteral("Cannot read \"%1\": %2")
                          .arg(m_connection.path(), m_query.lastError().text()));
    moveNext();
}

void Cursor::moveNext()
{
    m_eof = !m_query.next();
    if (m_eof && m_query.lastError().isValid())
        throw DbError(QStringLiteral("Cannot read \"%1\": %2")
                          .arg(m_connection.path(), m_query.lastError().text()));
}
