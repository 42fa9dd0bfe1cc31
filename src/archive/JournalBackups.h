#pragma once

#include <QDate>
#include <QSet>
#include <QString>

#include <vector>

class Clock;
class Connection;
class LockWait;

// The journal's automatic copies in the data folder's "backups" folder: at most one a day
// ("Dreams-2024-03-05.dll"), made with SQLite's online backup and checked with integrity_check
// before it takes its name, so a copy there is whole. The newest 7 daily copies are kept, and the
// first copy of each of the newest 12 months. Restoring one first keeps the journal as it is
// ("Dreams-2024-03-05-before-restore.dll"; these are never removed by the rotation).
class JournalBackups final {
public:
    static constexpr int dailyCopies = 7;
    static constexpr int monthlyCopies = 12;

    struct Copy {
        QString path;
        QDate date;
        bool beforeRestore = false; // the journal as it was before a restore replaced it
    };

    // `dataFolder` holds the journal; `clock` (which must outlive this) says what day it is.
    JournalBackups(const QString& dataFolder, const Clock& clock);

    QString folder() const { return m_folder; }

    // Copies `journal` into today's backup unless there is one already, then removes the copies
    // the rotation no longer keeps. True when a copy was made. The journal is only read. Throws
    // DbError naming the reason; a copy that failed leaves nothing behind.
    bool backUpIfDue(Connection& journal);

    // The copies in the folder, newest first.
    std::vector<Copy> copies() const;
    // How many entries the copy at `path` holds. Throws DbError when it cannot be read.
    static qint64 entryCount(const QString& path);

    // Replaces the journal at `journalPath` with the copy at `copyPath`: checks the copy, keeps a
    // copy of the journal as it is, then copies the backup into it in one step, so every open
    // connection sees the restored journal. Returns the path of the copy kept. Throws DbError
    // (a damaged copy is refused), and then the journal is as it was.
    QString restore(const QString& copyPath, const QString& journalPath, LockWait& lockWait);

    // Of the days that have a daily copy, those the rotation keeps.
    static QSet<QDate> datesToKeep(const std::vector<QDate>& days);

private:
    QString dailyPath(const QDate& day) const;
    void removeUnfinished() const;
    void rotate() const;

    QString m_folder;
    const Clock& m_clock;
};
