#pragma once

#include <QSqlDatabase>
#include <QString>

// Another program holding a database file, as `sqlite3 FILE` with "BEGIN EXCLUSIVE" and a read
// would: no other connection can read or write the file until release() or destruction.
class OtherProgramLock final {
public:
    explicit OtherProgramLock(const QString& databasePath);
    ~OtherProgramLock();
    Q_DISABLE_COPY_MOVE(OtherProgramLock)

    // Ends the other program's transaction, writing nothing.
    void release();

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_held = false;
};
