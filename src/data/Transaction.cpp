#include "data/Transaction.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

WriteTransaction::WriteTransaction(const Connection& connection)
    : m_db(connection.database())
    , m_path(connection.path())
{
    // IMMEDIATE takes the write lock now, so no other writer can slip in between our reads and
    // our writes.
    QSqlQuery begin(m_db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw DbError::fromQuery(QStringLiteral("Cannot begin writing to"), m_path,
                                 begin.lastError());
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    try {
        commit();
    } catch (const DbError& error) {
        // A destructor cannot report further; callers that must know call commit() themselves.
        qWarning("%s", error.what());
    }
}

void WriteTransaction::commit()
{
    if (!m_open)
        return;
    m_open = false;
    QSqlQuery end(m_db);
    if (!end.exec(QStringLiteral("COMMIT"))) {
        const QSqlError reason = end.lastError();
        QSqlQuery rollback(m_db);
        // Leaves the connection usable; the failed rows are lost either way.
        if (!rollback.exec(QStringLiteral("ROLLBACK")))
            qWarning("Rollback failed too");
        throw DbError::fromQuery(QStringLiteral("Cannot store the changes in"), m_path, reason);
    }
}
