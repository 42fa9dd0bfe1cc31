#include "data/Recordset.h"

#include "data/DbError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

QString quoted(const QSqlDatabase& db, const QString& identifier)
{
    return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

} // namespace

// `action` ("Cannot read") on this recordset's file, for the reason the query failed.
DbError Recordset::failure(const char* action, const QSqlQuery& query) const
{
    return DbError::fromQuery(QLatin1String(action), m_connection.path(), query.lastError());
}

Recordset::Recordset(Connection& connection, QString sql, const QStringList& onDemand)
    : m_connection(connection)
    , m_sql(std::move(sql))
    , m_onDemandNames(onDemand)
{
    // Preparing checks the query against the schema without reading a row.
    QSqlQuery query(m_connection.database());
    if (!query.prepare(m_sql))
        throw failure("Cannot read", query);
    m_readSql = onDemand.isEmpty() ? m_sql : sqlWithout(onDemand);
}

std::unique_ptr<Recordset> OpenRecordset(Connection& connection, const QString& sql,
                                         const QStringList& onDemand)
{
    return std::make_unique<Recordset>(connection, sql, onDemand);
}

// The query with each field read on demand replaced by "NULL AS field": the snapshot keeps the
// query's fields, names and order without holding the long values. Only a query that reads every
// field of one table qualifies: SQLite then folds the outer SELECT into it, so the query's own
// order stands and the long values are never read.
QString Recordset::sqlWithout(const QStringList& onDemand) const
{
    const QSqlDatabase db = m_connection.database();
    // With LIMIT 0, SQLite names the fields and the tables they come from without reading a row.
    QSqlQuery describe(db);
    if (!describe.exec(QStringLiteral("SELECT * FROM (\n%1\n) LIMIT 0").arg(m_sql)))
        throw failure("Cannot read", describe);
    const QSqlRecord fields = describe.record();
    const QString table = fields.isEmpty() ? QString() : fields.field(0).tableName();
    const QSqlRecord columns = table.isEmpty() ? QSqlRecord() : db.record(table);
    bool wholeTable = !columns.isEmpty() && fields.count() == columns.count();
    for (int column = 0; wholeTable && column < fields.count(); ++column)
        wholeTable = fields.field(column).tableName() == table &&
                     fields.fieldName(column) == columns.fieldName(column);
    if (!wholeTable)
        throw DbError(QStringLiteral("Fields can be read on demand only by \"SELECT * FROM\" "
                                     "queries, not by \"%1\".")
                          .arg(m_sql));

    QStringList read;
    for (int column = 0; column < fields.count(); ++column) {
        const QString name = quoted(db, fields.fieldName(column));
        read.append(onDemand.contains(fields.fieldName(column), Qt::CaseInsensitive)
                        ? QStringLiteral("NULL AS ") + name
                        : name);
    }
    return QStringLiteral("SELECT %1 FROM (\n%2\n)").arg(read.join(QLatin1Char(',')), m_sql);
}

void Recordset::ensureLoaded()
{
    if (!m_loaded)
        load();
}

QStringList Recordset::fieldNames()
{
    ensureLoaded();
    return m_fieldNames;
}

// Everything is read into locals first: a read that fails part-way (a damaged or replaced file)
// leaves the snapshot exactly as it was, never half refilled.
void Recordset::load()
{
    const Connection::ChangeStamp stamp = m_connection.changeStamp();
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.exec(m_readSql))
        throw failure("Cannot read", query);

    const QSqlRecord record = query.record();
    QStringList fieldNames;
    QStringList fieldTables;
    for (int column = 0; column < record.count(); ++column) {
        fieldNames.append(record.fieldName(column));
        fieldTables.append(record.field(column).tableName());
    }

    std::vector<std::optional<Row>> rows;
    while (query.next()) {
        Row row;
        row.reserve(record.count());
        for (int column = 0; column < record.count(); ++column)
            row.append(query.value(column));
        rows.emplace_back(std::move(row));
    }
    if (query.lastError().isValid())
        throw failure("Cannot read", query);

    std::vector<bool> onDemand(static_cast<std::size_t>(fieldNames.size()));
    for (int column = 0; column < fieldNames.size(); ++column)
        onDemand[static_cast<std::size_t>(column)] =
            m_onDemandNames.contains(fieldNames[column], Qt::CaseInsensitive);
    std::vector<int> all(rows.size());
    std::iota(all.begin(), all.end(), 0);
    // A filter names a field; should the fields have changed, it cannot stay in force.
    const int filterColumn = m_filter ? findColumn(fieldNames, m_filter->field) : -1;
    if (m_filter && filterColumn < 0)
        throw DbError(QStringLiteral("Cannot read \"%1\": the field \"%2\" is gone.")
                          .arg(m_connection.path(), m_filter->field));

    // Nothing below can fail.
    m_loadedStamp = stamp;
    m_fieldNames = std::move(fieldNames);
    m_fieldTables = std::move(fieldTables);
    m_rows = std::move(rows);
    m_onDemand = std::move(onDemand);
    m_all = std::move(all);
    m_loaded = true;
    m_indexes.clear();
    m_pending.reset();
    ++m_loadCount;
    if (m_filter) {
        m_filterColumn = filterColumn;
        applyFilter();
    } else {
        showAll();
    }
}

void Recordset::showAll()
{
    m_filtered = false;
    m_position = 0;
}

bool Recordset::eof()
{
    ensureLoaded();
    return !m_pending && m_position >= visible().size();
}

void Recordset::moveFirst()
{
    ensureLoaded();
    cancelUpdate();
    m_position = 0;
}

void Recordset::moveNext()
{
    ensureLoaded();
    const bool wasNew = m_pending && !m_pending->stored;
    cancelUpdate();
    // Leaving a new row returns to the row that was current before it.
    if (!wasNew && m_position < visible().size())
        ++m_position;
}

int Recordset::recordCount()
{
    ensureLoaded();
    return static_cast<int>(visible().size());
}

// A query has a handful of fields, so a scan without allocating beats a hash of folded names
// on this path, which reading every row of a table takes several times per row. The first of
// two equally named fields wins, as a reader of the query would expect.
int Recordset::findColumn(const QStringList& fieldNames, QStringView name)
{
    for (int column = 0; column < fieldNames.size(); ++column) {
        if (QStringView(fieldNames[column]).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

int Recordset::columnOf(QStringView name) const
{
    const int column = findColumn(m_fieldNames, name);
    if (column < 0)
        throw DbError(QStringLiteral("The recordset has no field named \"%1\".").arg(name));
    return column;
}

QVariant Recordset::field(QStringView name)
{
    ensureLoaded();
    const int column = columnOf(name);
    const bool onDemand = m_onDemand[static_cast<std::size_t>(column)];
    if (m_pending) {
        if (!onDemand || m_pending->assigned[static_cast<std::size_t>(column)] ||
            !m_pending->stored)
            return m_pending->values.at(column);
        return fetch(*m_pending->stored, column);
    }
    if (m_position >= visible().size())
        throw DbError(QStringLiteral("There is no current row to read \"%1\" from.").arg(name));
    const auto row = static_cast<std::size_t>(visible()[m_position]);
    return onDemand ? fetch(row, column) : m_rows[row]->at(column);
}

// Long values stay in the database once stored; the snapshot keeps only the short ones.
void Recordset::forgetOnDemandValues(Row& row) const
{
    for (int column = 0; column < row.size(); ++column) {
        if (m_onDemand[static_cast<std::size_t>(column)])
            row[column] = QVariant();
    }
}

QVariantList Recordset::values(QStringView name)
{
    ensureLoaded();
    const int column = columnOf(name);
    if (m_onDemand[static_cast<std::size_t>(column)])
        throw DbError(QStringLiteral("\"%1\" is read on demand, one row at a time.").arg(name));
    QVariantList result;
    result.reserve(static_cast<qsizetype>(visible().size()));
    for (const int row : visible())
        result.append(m_rows[static_cast<std::size_t>(row)]->at(column));
    return result;
}

QVariant Recordset::fetch(std::size_t row, int column)
{
    resolveTable();
    const QSqlDatabase db = m_connection.database();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(quoted(db, m_fieldNames[column]), quoted(db, m_table),
                           quoted(db, m_fieldNames[m_keyColumn])));
    query.addBindValue(m_rows[row]->at(m_keyColumn));
    if (!query.exec())
        throw failure("Cannot read", query);
    if (!query.next())
        throw DbError(QStringLiteral("Cannot read \"%1\": the row is no longer there.")
                          .arg(m_connection.path()));
    return query.value(0);
}

void Recordset::setField(QStringView name, const QVariant& value)
{
    ensureLoaded();
    const int column = columnOf(name);
    if (!m_pending) {
        if (m_position >= visible().size())
            throw DbError(QStringLiteral("There is no current row to set \"%1\" in.").arg(name));
        const auto row = static_cast<std::size_t>(visible()[m_position]);
        m_pending = PendingRow{
            *m_rows[row], std::vector<bool>(static_cast<std::size_t>(m_fieldNames.size())), row};
    }
    m_pending->values[column] = value;
    m_pending->assigned[static_cast<std::size_t>(column)] = true;
}

void Recordset::addNew()
{
    ensureLoaded();
    m_pending =
        PendingRow{Row(m_fieldNames.size()),
                   std::vector<bool>(static_cast<std::size_t>(m_fieldNames.size())), std::nullopt};
}

void Recordset::cancelUpdate()
{
    m_pending.reset();
}

// SQLite names the table each field was read from; the first field read straight from a table
// names the one to change.
void Recordset::resolveTable()
{
    if (m_keyColumn >= 0)
        return;
    const auto from = std::find_if(m_fieldTables.cbegin(), m_fieldTables.cend(),
                                   [](const QString& table) { return !table.isEmpty(); });
    if (from == m_fieldTables.cend())
        throw DbError(QStringLiteral("The query \"%1\" names no table to change.").arg(m_sql));
    const QString table = *from;

    const QSqlIndex key = m_connection.database().primaryIndex(table);
    if (key.count() != 1)
        throw DbError(QStringLiteral("The table \"%1\" has no single key column to change rows by.")
                          .arg(table));
    int column = -1;
    for (int field = 0; field < m_fieldNames.size() && column < 0; ++field) {
        if (m_fieldTables[field] == table &&
            m_fieldNames[field].compare(key.fieldName(0), Qt::CaseInsensitive) == 0)
            column = field;
    }
    if (column < 0)
        throw DbError(QStringLiteral("The query \"%1\" does not read the key column \"%2\".")
                          .arg(m_sql, key.fieldName(0)));
    m_table = table;
    m_keyColumn = column;
}

void Recordset::update()
{
    if (!m_pending)
        throw DbError(QStringLiteral("There is no new or changed row to store."));
    resolveTable();
    if (m_pending->stored)
        updateStored(*m_pending->stored);
    else
        insertNew();
}

void Recordset::updateStored(std::size_t row)
{
    QSqlDatabase db = m_connection.database();
    QStringList assignments;
    QVariantList values;
    for (int column = 0; column < m_fieldNames.size(); ++column) {
        if (m_pending->assigned[static_cast<std::size_t>(column)]) {
            assignments.append(quoted(db, m_fieldNames[column]) + QStringLiteral(" = ?"));
            values.append(m_pending->values.at(column));
        }
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(quoted(db, m_table), assignments.join(QLatin1Char(',')),
                           quoted(db, m_fieldNames[m_keyColumn])));
    for (const QVariant& value : std::as_const(values))
        query.addBindValue(value);
    query.addBindValue(m_rows[row]->at(m_keyColumn));
    if (!query.exec())
        throw failure("Cannot store the changed row in", query);
    if (query.numRowsAffected() != 1)
        throw DbError(QStringLiteral("Cannot store the changed row in \"%1\": the row no longer "
                                     "exists.")
                          .arg(m_connection.path()));

    for (auto index = m_indexes.begin(); index != m_indexes.end(); ++index) {
        const QString before = filterKey(m_rows[row]->at(index.key()));
        const QString after = filterKey(m_pending->values.at(index.key()));
        if (before != after) {
            index->remove(before, static_cast<int>(row));
            index->insert(after, static_cast<int>(row));
        }
    }
    m_rows[row] = std::move(m_pending->values);
    forgetOnDemandValues(*m_rows[row]);
    m_pending.reset();
}

void Recordset::insertNew()
{
    QSqlDatabase db = m_connection.database();
    QStringList columns;
    QVariantList values;
    for (int column = 0; column < m_fieldNames.size(); ++column) {
        if (m_pending->assigned[static_cast<std::size_t>(column)]) {
            columns.append(quoted(db, m_fieldNames[column]));
            values.append(m_pending->values.at(column));
        }
    }
    QSqlQuery insert(db);
    const QString table = quoted(db, m_table);
    if (columns.isEmpty()) {
        insert.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    } else {
        const QStringList marks(columns.size(), QStringLiteral("?"));
        insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant& value : values)
            insert.addBindValue(value);
    }
    if (!insert.exec())
        throw failure("Cannot store the new row in", insert);
    const QVariant key = insert.lastInsertId();

    // A field the row did not set may have taken a default: then the row is read back so the
    // snapshot shows what the database holds. When every field was set (every insert the
    // program makes), the values are known and a second query per row is saved.
    Row stored = m_pending->values;
    stored[m_keyColumn] = key;
    bool unset = false;
    for (int column = 0; column < m_fieldNames.size(); ++column)
        unset = unset ||
                (column != m_keyColumn && !m_pending->assigned[static_cast<std::size_t>(column)]);
    if (unset) {
        QStringList allColumns;
        for (const QString& name : std::as_const(m_fieldNames))
            allColumns.append(quoted(db, name));
        QSqlQuery readBack(db);
        readBack.setForwardOnly(true);
        readBack.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(allColumns.join(QLatin1Char(',')), table,
                                  quoted(db, m_fieldNames[m_keyColumn])));
        readBack.addBindValue(key);
        if (readBack.exec() && readBack.next()) {
            for (int column = 0; column < m_fieldNames.size(); ++column)
                stored[column] = readBack.value(column);
        }
        // When the read-back fails the row is stored all the same; the assigned values stand in.
    }

    const int row = static_cast<int>(m_rows.size());
    for (auto index = m_indexes.begin(); index != m_indexes.end(); ++index)
        index->insert(filterKey(stored.at(index.key())), row);
    forgetOnDemandValues(stored);
    m_rows.emplace_back(std::move(stored));
    m_pending.reset();
    m_all.push_back(row);
    if (m_filtered)
        m_matches.push_back(row);
    m_position = visible().size() - 1;
}

void Recordset::remove()
{
    ensureLoaded();
    const bool wasNew = m_pending && !m_pending->stored;
    cancelUpdate();
    if (wasNew)
        return;
    if (m_position >= visible().size())
        throw DbError(QStringLiteral("There is no current row to delete."));
    resolveTable();
    const auto row = static_cast<std::size_t>(visible()[m_position]);
    QSqlDatabase db = m_connection.database();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(quoted(db, m_table), quoted(db, m_fieldNames[m_keyColumn])));
    query.addBindValue(m_rows[row]->at(m_keyColumn));
    if (!query.exec())
        throw failure("Cannot delete the row from", query);
    m_rows[row].reset();
    const int removed = static_cast<int>(row);
    m_all.erase(std::lower_bound(m_all.begin(), m_all.end(), removed));
    if (m_filtered)
        m_matches.erase(m_matches.begin() + static_cast<std::ptrdiff_t>(m_position));
}

QString Recordset::filterKey(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("z");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QLatin1Char('n') + QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Whole numbers compare equal to integers: 17.0 finds the row with ID 17.
        if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return QLatin1Char('n') + QString::number(static_cast<qint64>(number));
        return QLatin1Char('d') + QString::number(number, 'g', 17);
    }
    default:
        // "é" as one character and as "e" and a combining accent are the same text.
        return QLatin1Char('s') +
               value.toString().normalized(QString::NormalizationForm_C).toCaseFolded();
    }
}

const QMultiHash<QString, int>& Recordset::indexOf(int column)
{
    auto index = m_indexes.find(column);
    if (index == m_indexes.end()) {
        index = m_indexes.insert(column, {});
        index->reserve(static_cast<qsizetype>(m_rows.size()));
        for (std::size_t row = 0; row < m_rows.size(); ++row) {
            if (m_rows[row])
                index->insert(filterKey(m_rows[row]->at(column)), static_cast<int>(row));
        }
    }
    return *index;
}

void Recordset::applyFilter()
{
    const QMultiHash<QString, int>& index = indexOf(m_filterColumn);
    const QString key = filterKey(m_filter->value);
    m_matches.clear();
    m_filtered = true;
    for (auto match = index.constFind(key); match != index.cend() && match.key() == key; ++match) {
        if (m_rows[static_cast<std::size_t>(*match)])
            m_matches.push_back(*match);
    }
    // Matches keep the query's order.
    std::sort(m_matches.begin(), m_matches.end());
    m_position = 0;
}

void Recordset::setFilter(const Filter& filter)
{
    ensureLoaded();
    const int column = columnOf(filter.field);
    if (m_onDemand[static_cast<std::size_t>(column)])
        throw DbError(
            QStringLiteral("\"%1\" is read on demand and cannot filter rows.").arg(filter.field));
    cancelUpdate();
    m_filter = filter;
    m_filterColumn = column;
    applyFilter();
}

// Never reads: callers lift a filter on their way out of a failure, which may have been a read.
void Recordset::clearFilter()
{
    cancelUpdate();
    m_filter.reset();
    m_filterColumn = -1;
    showAll();
}

void Recordset::requery()
{
    if (!m_loaded) {
        load();
        return;
    }
    if (m_connection.changeStamp() == m_loadedStamp) {
        cancelUpdate();
        if (m_filter)
            applyFilter();
        else
            showAll();
        return;
    }
    load();
}
