#include "data/Cursor.h"

Cursor::Cursor(Connection& connection, const QString& sql, std::initializer_list<qint64> values)
    : Cursor(connection, sql, std::vector<Value>(values.begin(), values.end()))
{}

Cursor::Cursor(Connection& connection, const QString& sql, const std::vector<Value>& values)
    : m_statement(connection, sql, "Cannot read")
{
    // Run once, at its first row.
    static_cast<void>(m_statement.run(values)); // a read changes no row to count
}
