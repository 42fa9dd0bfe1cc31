#include "archive/JournalBackups.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/LockWait.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString copyPrefix = QStringLiteral("Dreams-");
const QString copySuffix = QStringLiteral(".dll");
const QString beforeRestore = QStringLiteral("-before-restore");

// Copies every page of `source` into `destination` as one transaction on the destination, so
// that a failure leaves it as it was. `shown` names the file the user knows in messages.
void copyPages(Connection& source, Connection& destination, const QString& shown)
{
    sqlite3* const to = destination.handle();
    sqlite3* const from = source.handle();
    if (!to || !from)
        throw DbError(QStringLiteral("Cannot copy \"%1\": the SQLite driver for Qt gives no "
                                     "access to its database handle.")
                          .arg(shown));
    sqlite3_backup* const backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw DbError::fromSqlite(QStringLiteral("Cannot copy"), shown, sqlite3_errcode(to),
                                  QString::fromUtf8(sqlite3_errmsg(to)));
    // All pages in one step: the source stays read-locked throughout, so the copy is of one
    // moment, and the destination is written in one transaction.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        throw DbError::fromSqlite(QStringLiteral("Cannot copy"), shown, stepped,
                                  QString::fromUtf8(sqlite3_errstr(stepped)));
    if (finished != SQLITE_OK)
        throw DbError::fromSqlite(QStringLiteral("Cannot copy"), shown, finished,
                                  QString::fromUtf8(sqlite3_errmsg(to)));
}

// Refuses a copy that SQLite finds damaged, or that is not a journal.
void checkCopy(Connection& copy)
{
    QStringList problems;
    try {
        for (Cursor rs(copy, QStringLiteral("PRAGMA integrity_check")); !rs.eof(); rs.moveNext()) {
            // The first line names the database checked, which says nothing to the user.
            const QString line =
                rs.text(0).remove(QStringLiteral("*** in database main ***\n")).trimmed();
            if (line != QLatin1String("ok") && problems.size() < 3)
                problems.append(line);
        }
    } catch (const DbError& error) {
        if (error.isBusy())
            throw;
        // SQLite stops checking where a page cannot be read at all.
        throw DbError(QStringLiteral("The copy is damaged. %1").arg(error.message()));
    }
    if (!problems.isEmpty())
        throw DbError(QStringLiteral("The copy \"%1\" is damaged: %2")
                          .arg(copy.path(), problems.join(QStringLiteral("; "))));
    QStringList columns;
    for (Cursor rs(copy, QStringLiteral("SELECT name FROM pragma_table_info('tblDreams')"));
         !rs.eof(); rs.moveNext())
        columns.append(rs.text(0).toLower());
    for (const char* needed : {"year", "month", "day", "journalname", "journaltext"}) {
        if (!columns.contains(QLatin1String(needed)))
            throw DbError(QStringLiteral("\"%1\" is not a copy of a journal: it holds no table "
                                         "of dreams.")
                              .arg(copy.path()));
    }
}

void run(Connection& connection, const QString& sql)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        throw DbError::fromQuery(QStringLiteral("Cannot write the copy"), connection.path(),
                                 query.lastError());
}

// The copy at `path`, open for reading once found sound. `mapped`: read through memory mapping,
// which spares a system call per page, for a copy of our own that no other program can cut short
// while it is read.
std::unique_ptr<Connection> openSoundCopy(const QString& path, LockWait& lockWait,
                                          bool mapped = false)
{
    std::unique_ptr<Connection> copy;
    try {
        copy = std::make_unique<Connection>(path, &lockWait, Connection::Access::ReadOnly);
        if (mapped)
            run(*copy, QStringLiteral("PRAGMA mmap_size = 4294967296"));
    } catch (const DbError& error) {
        if (error.isBusy())
            throw;
        throw DbError(QStringLiteral("The copy is damaged. %1").arg(error.message()));
    }
    checkCopy(*copy);
    return copy;
}

// Writes a copy of `journal` to `target`: first under a hidden name, which it takes only once
// the copy is complete (and, with `check`, found sound), so that a copy cut short by a crash or a
// full disk never looks like a backup.
void writeCopy(Connection& journal, const QString& target, bool check)
{
    const QFileInfo info(target);
    const QString part =
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part"));
    const auto removePart = [&part] {
        // A leftover is hidden, never listed as a copy, and removed before the next backup.
        if (QFile::exists(part) && !QFile::remove(part))
            qWarning("Cannot remove the unfinished copy %s", qUtf8Printable(part));
    };
    removePart();
    {
        // An empty file is an empty database, which the connection below may open.
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(
                QStringLiteral("Cannot write the copy \"%1\": %2").arg(target, file.errorString()));
    }
    try {
        {
            Connection copy(part);
            // No other program sees the unfinished copy, and one cut short is thrown away: it
            // needs no rollback journal, only the sync that makes it whole on disk at the end.
            run(copy, QStringLiteral("PRAGMA journal_mode = OFF"));
            copyPages(journal, copy, target);
        }
        if (check) {
            // Read back through a connection of its own, from the file, not from the pages the
            // copying connection kept in memory.
            LockWait wait;
            openSoundCopy(part, wait, true);
        }
        if (!QFile::rename(part, target))
            throw DbError(QStringLiteral("Cannot name the copy \"%1\".").arg(target));
    } catch (const DbError& error) {
        removePart();
        // Messages name the copy as the user will find it, not its unfinished name.
        throw DbError(error.message().replace(part, target));
    }
}

} // namespace

JournalBackups::JournalBackups(const QString& dataFolder, const Clock& clock)
    : m_folder(QDir(dataFolder).filePath(QStringLiteral("backups")))
    , m_clock(clock)
{}

QString JournalBackups::dailyPath(const QDate& day) const
{
    return QDir(m_folder).filePath(copyPrefix + day.toString(Qt::ISODate) + copySuffix);
}

bool JournalBackups::backUpIfDue(Connection& journal)
{
    const QDate today = m_clock.today();
    if (!QDir().mkpath(m_folder))
        throw DbError(QStringLiteral("Cannot make the folder for backups \"%1\".").arg(m_folder));
    removeUnfinished();
    const QString target = dailyPath(today);
    if (QFileInfo::exists(target))
        return false;
    writeCopy(journal, target, true);
    rotate();
    return true;
}

void JournalBackups::removeUnfinished() const
{
    const QDir dir(m_folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
        // One that cannot be removed is hidden and harms nothing; the next backup tries again.
        if (!QFile::remove(dir.filePath(name)))
            qWarning("Cannot remove the unfinished copy %s", qUtf8Printable(dir.filePath(name)));
    }
}

std::vector<JournalBackups::Copy> JournalBackups::copies() const
{
    static const QRegularExpression named(QStringLiteral("^Dreams-(\\d{4}-\\d{2}-\\d{2})"
                                                         "(-before-restore(?:-\\d+)?)?\\.dll$"));
    std::vector<Copy> found;
    const QDir dir(m_folder);
    for (const QFileInfo& file : dir.entryInfoList({copyPrefix + u'*' + copySuffix}, QDir::Files)) {
        const QRegularExpressionMatch match = named.match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
        if (!date.isValid())
            continue;
        found.push_back({file.filePath(), date, match.hasCaptured(2)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) {
        if (a.date != b.date)
            return a.date > b.date;
        // On one day, the copy written last first.
        return QFileInfo(a.path).lastModified() > QFileInfo(b.path).lastModified();
    });
    return found;
}

qint64 JournalBackups::entryCount(const QString& path)
{
    Connection copy(path, nullptr, Connection::Access::ReadOnly);
    return Cursor(copy, QStringLiteral("SELECT count(*) FROM tblDreams")).integer(0);
}

QSet<QDate> JournalBackups::datesToKeep(const std::vector<QDate>& days)
{
    std::vector<QDate> newestFirst = days;
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    newestFirst.erase(std::unique(newestFirst.begin(), newestFirst.end()), newestFirst.end());

    QSet<QDate> keep;
    for (std::size_t i = 0; i < newestFirst.size() && i < std::size_t(dailyCopies); ++i)
        keep.insert(newestFirst[i]);
    // The first copy of each month; the newest months first.
    std::map<int, QDate> firstOfMonth;
    for (const QDate& day : newestFirst)
        firstOfMonth[day.year() * 12 + day.month()] = day; // the older replaces the newer
    int months = 0;
    for (auto it = firstOfMonth.crbegin(); it != firstOfMonth.crend() && months < monthlyCopies;
         ++it, ++months)
        keep.insert(it->second);
    return keep;
}

void JournalBackups::rotate() const
{
    std::vector<QDate> days;
    for (const Copy& copy : copies()) {
        if (!copy.beforeRestore)
            days.push_back(copy.date);
    }
    const QSet<QDate> keep = datesToKeep(days);
    for (const QDate& day : days) {
        if (keep.contains(day))
            continue;
        // A copy left over takes room but loses nothing; the next rotation tries again.
        if (!QFile::remove(dailyPath(day)))
            qWarning("Cannot remove the old backup %s", qUtf8Printable(dailyPath(day)));
    }
}

QString JournalBackups::restore(const QString& copyPath, const QString& journalPath,
                                LockWait& lockWait)
{
    const std::unique_ptr<Connection> source = openSoundCopy(copyPath, lockWait);
    if (!QDir().mkpath(m_folder))
        throw DbError(QStringLiteral("Cannot make the folder for backups \"%1\".").arg(m_folder));

    Connection journal(journalPath, &lockWait);
    const QString stem = copyPrefix + m_clock.today().toString(Qt::ISODate) + beforeRestore;
    QString kept = QDir(m_folder).filePath(stem + copySuffix);
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = QDir(m_folder).filePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(copySuffix));
    // Not checked: the journal may be damaged, which is why it is being restored, and its copy
    // is kept as it is.
    writeCopy(journal, kept, false);
    copyPages(*source, journal, journalPath);
    return kept;
}
