#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

// An open connection to one SQLite database file. Closing happens when the object goes away;
// recordsets opened on a connection must not outlive it.
class Connection final {
public:
    // Opens the existing file at `path` for reading and writing (read only when the file is
    // write-protected). Never creates a file. Throws DbError naming the file and the reason.
    explicit Connection(const QString& path);
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    const QString& path() const { return m_path; }
    QSqlDatabase database() const { return m_db; }

    // Changes when anything was committed to the file since the last call, through this
    // connection or any other: lets a snapshot skip a reload when nothing changed.
    struct ChangeStamp {
        bool known = false;
        qint64 ownChanges = 0;
        qint64 dataVersion = 0;
        // An unknown stamp equals nothing, so a failed check always leads to a reload.
        bool operator==(const ChangeStamp& other) const
        {
            return known && other.known && ownChanges == other.ownChanges &&
                   dataVersion == other.dataVersion;
        }
    };
    ChangeStamp changeStamp() const;

private:
    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
};

// Opens a connection to the database at `path`. Every double-quote character is removed from
// `path` first (a path from a command line may arrive quoted) and the caller's text is updated to
// match. A name that differs from the file on disk only in letter case opens that file.
std::unique_ptr<Connection> OpenDatabase(QString& path);
