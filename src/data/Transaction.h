#pragma once

#include <QSqlDatabase>
#include <QString>

class Connection;

// Many writes made as one: a single sync to disk instead of one per row. What was written stays
// written when a later write fails: the transaction is committed when it ends, either way.
// Throws DbError when it cannot begin.
class WriteTransaction final {
public:
    explicit WriteTransaction(const Connection& connection);
    ~WriteTransaction();
    Q_DISABLE_COPY_MOVE(WriteTransaction)

    // Commits now; throws DbError naming the reason when the rows could not be stored.
    void commit();

private:
    QSqlDatabase m_db;
    QString m_path;
    bool m_open = false;
};

// Writes that stand or fall together: either all of them are stored, or, when commit() is not
// reached (a failure, a cancel), none. Takes the write lock at once, like WriteTransaction.
// Throws DbError when it cannot begin.
class AtomicTransaction final {
public:
    explicit AtomicTransaction(const Connection& connection);
    ~AtomicTransaction();
    Q_DISABLE_COPY_MOVE(AtomicTransaction)

    // Stores every write; throws DbError naming the reason when they could not be stored, and
    // then none of them is.
    void commit();

private:
    void rollback();

    QSqlDatabase m_db;
    QString m_path;
    bool m_open = false;
};
