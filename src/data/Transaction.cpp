#include "data/Transaction.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// IMMEDIATE takes the write lock now, so no other writer can slip in between our reads and our
// writes.
void beginImmediate(QSqlDatabase& db, const QString& path)
{
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw DbError::fromQuery(QStringLiteral("Cannot begin writing to"), path,
                                 begin.lastError());
}

} // namespace

WriteTransaction::WriteTransaction(const Connection& connection)
    : m_db(connection.database())
    , m_path(connection.path())
{
    beginImmediate(m_db, m_path);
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

AtomicTransaction::AtomicTransaction(const Connection& connection)
    : m_db(connection.database())
    , m_path(connection.path())
{
    beginImmediate(m_db, m_path);
    m_open = true;
}

AtomicTransaction::~AtomicTransaction()
{
    if (m_open)
        rollback();
}

void AtomicTransaction::commit()
{
    if (!m_open)
        return;
    QSqlQuery end(m_db);
    if (!end.exec(QStringLiteral("COMMIT"))) {
        const QSqlError reason = end.lastError();
        rollback();
        throw DbError::fromQuery(QStringLiteral("Cannot store the changes in"), m_path, reason);
    }
    m_open = false;
}

void AtomicTransaction::rollback()
{
    m_open = false;
    QSqlQuery undo(m_db);
    // ROLLBACK fails when SQLite already ended the transaction itself (after a full disk or an
    // I/O error), which undid its writes as well: nothing is stored either way.
    if (!undo.exec(QStringLiteral("ROLLBACK")))
        qWarning("Rolling back %s failed: %s", qUtf8Printable(m_path),
                 qUtf8Printable(undo.lastError().text()));
}
