#include "data/DbError.h"

#include <QSqlError>

#include <sqlite3.h>

DbError::DbError(const QString& message)
    : DbError(message, false)
{}

DbError::DbError(const QString& message, bool busy)
    : std::runtime_error(message.toStdString())
    , m_busy(busy)
{}

DbError DbError::fromSqlite(const QString& action, const QString& path, int code,
                            const QString& sqliteMessage)
{
    // Extended codes carry the primary code in their low byte.
    const int primary = code & 0xff;
    // Whether a read or a write met the lock makes no difference to the user.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DbError(QStringLiteral("Another program is using \"%1\". Try again once it has "
                                      "finished with it.")
                           .arg(path),
                       true);
    QString reason = sqliteMessage.trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("SQLite reported error %1").arg(code);
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return DbError(QStringLiteral("%1 \"%2\": %3").arg(action, path, reason), false);
}

DbError DbError::fromQuery(const QString& action, const QString& path, const QSqlError& error)
{
    // Qt's text glues its own words ("Unable to fetch row") after SQLite's; SQLite's say why.
    const QString reason =
        error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return fromSqlite(action, path, known ? code : SQLITE_ERROR, reason);
}

QString DbError::message() const
{
    return QString::fromStdString(what());
}
