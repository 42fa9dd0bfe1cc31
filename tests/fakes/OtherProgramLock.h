#pragma once

#include <QSqlDatabase>
#include <QString>

// Another program holding a database file, as `sqlite3 FILE` with "BEGIN EXCLUSIVE" and a read
// would: no other connection can read or write the file until release() or destruction. Or, only
// reading it in a transaction left open: others can read, and begin writing, but no write can be
// committed meanwhile.
class OtherProgramLock final {
public:
    enum class Hold { Exclusive, Reading };

    explicit OtherProgramLock(const QString& databasePath, Hold hold = Hold::Exclusive);
    ~OtherProgramLock();
    Q_DISABLE_COPY_MOVE(OtherProgramLock)

    // Ends the other program's transaction, writing nothing.
    void release();

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_held = false;
};
