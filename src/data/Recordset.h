#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

#include "data/Connection.h"

class DbError;
class QSqlQuery;

// Restricts a recordset to the rows whose `field` equals `value`. Text compares without regard to
// letter case, in Unicode's composed form (an accent typed as part of its letter or after it is
// the same); numbers compare by value. Values are never spliced into SQL.
struct Filter {
    QString field;
    QVariant value;
};

// A client-side snapshot of the rows of one SELECT, with a current row. Changes go to the
// database at once (addNew/update, remove); rows written through other connections appear after
// requery. The connection must outlive the recordset. Every failure throws DbError.
//
// The rows are read when first needed, not when the recordset is opened, so opening a large
// table costs nothing until it is used. Fields named as read on demand (long texts) are kept out
// of the snapshot and read from the database for the current row when asked for.
class Recordset final {
public:
    // `onDemand`: fields of a "SELECT * FROM table ..." read only when asked for. Throws
    // DbError when the query cannot run (no such table, a syntax error).
    Recordset(Connection& connection, QString sql, const QStringList& onDemand = {});
    Q_DISABLE_COPY_MOVE(Recordset)

    // True when there is no current row: past the last visible row, or no visible rows at all.
    bool eof();
    void moveFirst();
    void moveNext();
    // The number of visible rows: all rows, or those matching the filter.
    int recordCount();

    QStringList fieldNames();
    // The named field of the current row; names match without regard to letter case.
    QVariant field(QStringView name);
    // The named field of every visible row, in order: a whole column without moving through
    // the rows one by one.
    QVariantList values(QStringView name);
    // Sets a field of the row begun by addNew, or else of the current row, whose changes then
    // wait for update().
    void setField(QStringView name, const QVariant& value);

    // Begins a new row and makes it current. Moving away before update() discards it, as it
    // discards changes to the current row.
    void addNew();
    // Stores the row begun by addNew (it stays current, with its database-assigned key readable)
    // or the changed fields of the current row.
    void update();
    // Drops the row begun by addNew, or the changes waiting for update(); the row that was current
    // stays current. Never reads, so it is safe on the way out of any failure.
    void cancelUpdate();
    // Deletes the current row from its table at once. The following row becomes current.
    void remove();

    // Keeps only the matching rows visible; the first match becomes current (eof when none).
    void setFilter(const Filter& filter);
    // Makes every row visible again, the first current. Never reads.
    void clearFilter();

    // Shows the table's current rows in the query's order, the first current; a filter in force
    // stays in force. The rows are read again only when the database changed since they were read.
    void requery();

    // How many times the rows were read from the database.
    int loadCount() const { return m_loadCount; }

private:
    using Row = QList<QVariant>;

    DbError failure(const char* action, const QSqlQuery& query) const;
    void ensureLoaded();
    void load();
    QVariant fetch(std::size_t row, int column);
    void forgetOnDemandValues(Row& row) const;
    QString sqlWithout(const QStringList& onDemand) const;
    void showAll();
    void applyFilter();
    static int findColumn(const QStringList& fieldNames, QStringView name);
    int columnOf(QStringView name) const;
    void insertNew();
    void updateStored(std::size_t row);
    void resolveTable();
    const QMultiHash<QString, int>& indexOf(int column);
    static QString filterKey(const QVariant& value);

    Connection& m_connection;
    QString m_sql;
    // What is sent to read the snapshot: the query itself, or with the fields read on demand
    // replaced by empty values of the same name.
    QString m_readSql;
    std::vector<bool> m_onDemand; // by column
    QStringList m_onDemandNames;
    bool m_loaded = false;
    QStringList m_fieldNames;
    // The table each field was read from, as SQLite names it; empty for a computed field.
    QStringList m_fieldTables;
    // Deleted rows stay as empty slots until the next reload, so row numbers in the filter
    // indexes and the visible list stay valid.
    std::vector<std::optional<Row>> m_rows;
    // Row numbers in query order: all live rows, and those matching the filter. Lifting a filter
    // only switches between them, so a lookup by filter stays cheap however large the table.
    std::vector<int> m_all;
    std::vector<int> m_matches;
    bool m_filtered = false;
    const std::vector<int>& visible() const { return m_filtered ? m_matches : m_all; }
    std::size_t m_position = 0;
    // A row begun by addNew (no `stored`), or changes to the stored row `stored`.
    struct PendingRow {
        Row values;
        std::vector<bool> assigned;
        std::optional<std::size_t> stored;
    };
    std::optional<PendingRow> m_pending;
    std::optional<Filter> m_filter;
    int m_filterColumn = -1;
    QHash<int, QMultiHash<QString, int>> m_indexes;
    Connection::ChangeStamp m_loadedStamp;
    int m_loadCount = 0;
    // Resolved when first needed (a write, a field read on demand): the table the rows are
    // changed in and the field that holds its key.
    QString m_table;
    int m_keyColumn = -1;
};

// Opens a recordset holding the rows of `sql` read through `connection`, the first row current.
std::unique_ptr<Recordset> OpenRecordset(Connection& connection, const QString& sql,
                                         const QStringList& onDemand = {});
