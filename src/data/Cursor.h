#pragma once

#include "data/Statement.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

class Connection;

// The rows of one SELECT read once, front to back, without keeping them: for reads that walk
// many rows once (the journal tree), where a recordset's snapshot would only be thrown away.
// Reads go straight through SQLite, with no copy of each row on the way. Fields are read by their
// position in the query, whose placeholders ("?") take `values` in order. Failures throw DbError.
// The connection must outlive the cursor.
class Cursor final {
public:
    // A value for a placeholder: a whole number or a text.
    using Value = Statement::Value;

    Cursor(Connection& connection, const QString& sql, std::initializer_list<qint64> values = {});
    Cursor(Connection& connection, const QString& sql, const std::vector<Value>& values);
    Q_DISABLE_COPY_MOVE(Cursor)

    bool eof() const { return m_statement.eof(); }
    void moveNext() { m_statement.moveNext(); }
    // The field as a whole number (0 for NULL) or as text (empty for NULL).
    qint64 integer(int column) const { return m_statement.integer(column); }
    QString text(int column) const { return m_statement.text(column); }
    // The field's text as SQLite holds it, in UTF-8, without a copy: valid until the cursor moves.
    QByteArrayView utf8(int column) const { return m_statement.utf8(column); }

private:
    Statement m_statement;
};
