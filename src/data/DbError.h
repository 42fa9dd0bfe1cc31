#pragma once

#include <QString>

#include <stdexcept>

class QSqlError;

// A failed database operation. Database routines do not handle errors themselves: they throw
// this, and the caller decides what the user sees. The message names what failed and why.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    // "<action> "<path>": <reason>", the reason SQLite's, given once as a sentence. When another
    // program holds the file, the message says so in plain words instead.
    static DbError fromSqlite(const QString& action, const QString& path, int code,
                              const QString& sqliteMessage);
    // The same for a failure Qt reports: SQLite's own message, without Qt's wording after it.
    static DbError fromQuery(const QString& action, const QString& path, const QSqlError& error);

    QString message() const;
    // True when another program held the file for longer than the program waits for it: the same
    // step may succeed once that program is done.
    bool isBusy() const { return m_busy; }

private:
    DbError(const QString& message, bool busy);
    bool m_busy = false;
};
