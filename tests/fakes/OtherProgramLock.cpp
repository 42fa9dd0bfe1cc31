/*
 * Opens a separate SQLite connection under a unique name and keeps a transaction open on it until
 * release() or destruction.
 */
#include "fakes/OtherProgramLock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

OtherProgramLock::OtherProgramLock(const QString& databasePath, Hold hold)
    : m_name(QUuid::createUuid().toString())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(databasePath);
    if (!m_db.open())
        qFatal("Cannot open %s", qUtf8Printable(databasePath));
    QSqlQuery query(m_db);
    // A plain BEGIN takes no lock by itself, so the schema read makes the connection hold a shared
    // lock. BEGIN EXCLUSIVE takes its lock at BEGIN.
    for (const char* sql : {hold == Hold::Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN",
                            "SELECT count(*) FROM sqlite_schema"}) {
        if (!query.exec(QString::fromLatin1(sql)))
            qFatal("Cannot lock %s: %s", qUtf8Printable(databasePath),
                   qUtf8Printable(query.lastError().text()));
    }
    m_held = true;
}

OtherProgramLock::~OtherProgramLock()
{
    release();
    m_db.close();
    // The handle is dropped before removeDatabase so the named connection is no longer in use when
    // it is removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void OtherProgramLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("ROLLBACK")))
        qFatal("Cannot release the lock: %s", qUtf8Printable(query.lastError().text()));
}
