#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <variant>
#include <vector>

class Connection;
struct sqlite3_stmt;

// One SQL statement prepared once and run many times with other values: for work that writes or
// looks up row after row (an index kept beside the journal), where preparing the statement each
// time would cost more than running it. Reads go straight through SQLite, like Cursor's. Failures
// throw DbError naming the file and the reason. The connection must outlive the statement, which
// is used on the connection's own thread.
class Statement final {
public:
    // A value for a placeholder: a whole number or a text.
    using Value = std::variant<qint64, QString>;

    // `failing`: how a failure's message begins, before the file's name ("Cannot read" for a
    // statement that only reads).
    Statement(Connection& connection, const QString& sql, const char* failing = "Cannot use");
    Q_DISABLE_COPY_MOVE(Statement)

    // Runs the statement afresh with `values` for its placeholders, in order, and reads its first
    // row; a write runs to its end. Returns the number of rows a write changed.
    qint64 run(const std::vector<Value>& values = {});

    bool eof() const { return m_eof; }
    void moveNext();
    // Ends the current run before its last row, so that the rows it reads may be written.
    void reset();
    // The field of the current row as a whole number (0 for NULL) or as text (empty for NULL).
    qint64 integer(int column) const;
    QString text(int column) const;
    // The field's text as SQLite holds it, in UTF-8, without a copy: valid until the next step.
    QByteArrayView utf8(int column) const;

private:
    void bind(int position, const Value& value);
    [[noreturn]] void fail() const;

    Connection& m_connection;
    const char* m_failing;
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
    bool m_eof = true;
};
