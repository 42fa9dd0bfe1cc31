#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

// The rows of one SELECT read once, front to back, without keeping them: for reads that walk a
// whole table once (the journal tree), where a recordset's snapshot would only be thrown away.
// Fields are read by their position in the query, whose placeholders ("?") take `values` in
// order. Failures throw DbError.
class Cursor final {
public:
    Cursor(Connection& connection, const QString& sql, const QVariantList& values = {});
    Q_DISABLE_COPY_MOVE(Cursor)

    bool eof() const { return m_eof; }
    void moveNext();
    QVariant field(int column) const { return m_query.value(column); }

private:
    const Connection& m_connection;
    QSqlQuery m_query;
    bool m_eof = true;
};
