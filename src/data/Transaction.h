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
