#pragma once

#include "data/LockWait.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

// An open connection to one SQLite database file. Closing happens when the object goes away;
// recordsets opened on a connection must not outlive it.
class Connection final {
public:
    // ReadOnly: for files the program only looks at (its backups); nothing is ever written to them.
    enum class Access { ReadWrite, ReadOnly };

    // Opens the existing file at `path` for reading and writing (read only when the file is
    // write-protected, or when `access` asks for it). Never creates a file. Throws DbError naming
    // the file and the reason. While another program holds the file, statements wait as
    // `lockWait` allows (which must outlive the connection); without one, each statement waits
    // LockWait's default limit.
    explicit Connection(const QString& path, LockWait* lockWait = nullptr,
                        Access access = Access::ReadWrite);
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    // Opens a database that came from outside the program (an update file), which may have been
    // crafted to attack it. `copyPath` must be a private copy: it is opened read-only and
    // immutable, with SQLite's defences against hostile files on, no views, triggers or
    // extensions, small limits, and a time limit on every statement. Messages name `shownPath`.
    static std::unique_ptr<Connection> openUntrusted(const QString& copyPath,
                                                     const QString& shownPath);
    // Limits of an untrusted connection: no text, blob or row may be larger, and no statement
    // may run longer (counted from its start, including the time between fetching its rows).
    static constexpr int untrustedMaxLength = 1024 * 1024;
    static constexpr int untrustedStatementSeconds = 10;
    // True when the statement that last began running on an untrusted connection was stopped
    // for taking longer than untrustedStatementSeconds.
    bool lastStatementTimedOut() const;

    // Lets openUntrusted use std::make_unique with a constructor nobody else can call.
    class UntrustedKey {
        friend class Connection;
        UntrustedKey() = default;
    };
    Connection(UntrustedKey, const QString& copyPath, const QString& shownPath);

    const QString& path() const { return m_path; }
    QSqlDatabase database() const { return m_db; }
    // SQLite's own handle of this connection, for reads that need no Qt types on the way (null
    // when the driver does not give it).
    sqlite3* handle() const;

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
    struct Watchdog;
    // Opens `file` by URI with `uriQuery` and Qt's connect `options`, then lets `configure` set up
    // SQLite's handle. Throws DbError naming m_path; a failure anywhere closes the connection.
    void open(const QString& file, const QString& uriQuery, const QString& options,
              const std::function<void(sqlite3*)>& configure);
    // SQLite's defences against a crafted file, its limits and the watchdog; throws DbError when
    // SQLite refuses one.
    void defendAgainstHostileFile(sqlite3* db);
    void close();

    QString m_path;
    QString m_name;
    QSqlDatabase m_db;
    // The connection's own, when it was given none to share.
    std::unique_ptr<LockWait> m_ownLockWait;
    // Only on an untrusted connection; SQLite calls into it until the connection is closed.
    std::unique_ptr<Watchdog> m_watchdog;
};

// Opens a connection to the database at `path`. Every double-quote character is removed from
// `path` first (a path from a command line may arrive quoted) and the caller's text is updated to
// match. A name that differs from the file on disk only in letter case opens that file.
std::unique_ptr<Connection> OpenDatabase(QString& path, LockWait* lockWait = nullptr);
