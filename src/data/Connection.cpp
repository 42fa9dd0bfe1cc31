#include "data/Connection.h"

#include "data/DataFolder.h"
#include "data/DbError.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("velloran-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open the database \"%1\": %2").arg(path, reason);
}

void execOrThrow(QSqlDatabase& db, const QString& path, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError(cannotOpen(path, query.lastError().text()));
}

} // namespace

Connection::Connection(const QString& path)
    : m_path(path)
    , m_name(nextConnectionName())
{
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(cannotOpen(path, QStringLiteral("the file does not exist.")));
    if (!info.isFile())
        throw DbError(cannotOpen(path, QStringLiteral("it is not a file.")));
    if (!info.isReadable())
        throw DbError(cannotOpen(path, QStringLiteral("the file cannot be read (no permission).")));

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!m_db.isValid())
        throw DbError(
            cannotOpen(path, QStringLiteral("the SQLite driver for Qt is not installed.")));
    // mode=rw: SQLite must never create a database file in the user's folder by itself.
    QUrl uri = QUrl::fromLocalFile(info.absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=rw"));
    m_db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open())
        throw DbError(cannotOpen(path, m_db.lastError().text()));

    // Opening reads nothing; these statements are the first to touch the file, so a file that is
    // not a database fails here. A rollback journal with full syncs survives a crash or power cut.
    execOrThrow(m_db, path, QStringLiteral("PRAGMA journal_mode=DELETE"));
    execOrThrow(m_db, path, QStringLiteral("PRAGMA synchronous=FULL"));
    execOrThrow(m_db, path, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
}

Connection::~Connection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

Connection::ChangeStamp Connection::changeStamp() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version")) ||
        !query.next())
        return {};
    return {true, query.value(0).toLongLong(), query.value(1).toLongLong()};
}

std::unique_ptr<Connection> OpenDatabase(QString& path)
{
    path.remove(QLatin1Char('"'));
    return std::make_unique<Connection>(DataFolder::findFileIgnoringCase(path));
}
