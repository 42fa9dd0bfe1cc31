#include "data/Cursor.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QSqlError>

Cursor::Cursor(Connection& connection, const QString& sql, const QVariantList& values)
    : m_connection(connection)
    , m_query(connection.database())
{
    m_query.setForwardOnly(true);
    bool ran = m_query.prepare(sql);
    if (ran) {
        for (const QVariant& value : values)
            m_query.addBindValue(value);
        ran = m_query.exec();
    }
    if (!ran)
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
