/*
 * Searches the journal's entries either through an FTS5 index, which triggers keep in step with
 * tblDreams, or by reading every entry and matching it with SearchQuery. The public constructor
 * picks the method from whether SQLite has the fts5 module. prepare() sets the journal up for a
 * method: for the index it builds the table and triggers, and for scanning it drops leftover
 * triggers. rebuild() recreates and refills the index in one transaction, and indexIsSound() runs
 * FTS5's integrity check. find() sends a query down the indexed or the scanning path; both return
 * hits newest first, with entries whose name matches moved ahead.
 */
#include "journal/JournalSearch.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

// Used by prepare() to check for an existing index; the SQL strings below spell the name out
// themselves.
const QString indexTable = QStringLiteral("tblDreamsSearch");

// The index and the triggers that keep it current. Created only where missing, so a journal
// indexed once is never changed again here.
// With the words' first one and two letters indexed as well: the last word typed is looked for as
// a prefix, and a prefix of one or two letters would otherwise gather the lists of every word it
// begins (tens of milliseconds a key on a large journal).
const QString createIndex = QStringLiteral(
    "CREATE VIRTUAL TABLE IF NOT EXISTS tblDreamsSearch USING fts5(JournalName, JournalText, "
    "content='tblDreams', content_rowid='ID', tokenize='unicode61 remove_diacritics 2', "
    "prefix='1 2')");
// The names of the three triggers below, in the same order; prepare() checks each one, and drops
// them when scanning.
const QStringList triggerNames{QStringLiteral("tblDreamsSearchInsert"),
                               QStringLiteral("tblDreamsSearchDelete"),
                               QStringLiteral("tblDreamsSearchUpdate")};
const QStringList createTriggers{
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblDreamsSearchInsert AFTER INSERT ON tblDreams "
                   "BEGIN INSERT INTO tblDreamsSearch(rowid, JournalName, JournalText) "
                   "VALUES (new.ID, new.JournalName, new.JournalText); END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblDreamsSearchDelete AFTER DELETE ON tblDreams "
                   "BEGIN INSERT INTO tblDreamsSearch(tblDreamsSearch, rowid, JournalName, "
                   "JournalText) VALUES ('delete', old.ID, old.JournalName, old.JournalText); "
                   "END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblDreamsSearchUpdate AFTER UPDATE ON tblDreams "
                   "BEGIN INSERT INTO tblDreamsSearch(tblDreamsSearch, rowid, JournalName, "
                   "JournalText) VALUES ('delete', old.ID, old.JournalName, old.JournalText); "
                   "INSERT INTO tblDreamsSearch(rowid, JournalName, JournalText) "
                   "VALUES (new.ID, new.JournalName, new.JournalText); END")};

// Binds the values by position in order and executes; a failure to prepare or to execute throws
// DbError with the journal's path. No result rows are read.
void run(Connection& journal, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(journal.database());
    if (!query.prepare(sql))
        throw DbError::fromQuery(QStringLiteral("Cannot index"), journal.path(), query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError::fromQuery(QStringLiteral("Cannot index"), journal.path(), query.lastError());
}

// The first column of the first row, or 0 when the query returns no row.
qint64 count(Connection& journal, const QString& sql)
{
    Cursor rs(journal, sql);
    return rs.eof() ? 0 : rs.integer(0);
}

// Fills the (empty) index from tblDreams a batch at a time, so progress can be told.
void fill(Connection& journal, const JournalSearch::Progress& progress)
{
    // The total is counted once at the start, so progress reports each batch against that count.
    const qint64 total = count(journal, QStringLiteral("SELECT count(*) FROM tblDreams"));
    constexpr qint64 batch = 2000;
    qint64 done = 0;
    // Below every possible ID, so the first batch starts at the smallest ID, negative ones
    // included.
    qint64 after = std::numeric_limits<qint64>::min();
    while (true) {
        if (progress)
            progress(done, total);
        // The highest ID among the next 2000 or fewer IDs after `after`, and how many there are;
        // with IDs 1 to 4500, batches end at 2000, 4000 and 4500, and a fourth query counts 0.
        Cursor last(journal,
                    QStringLiteral("SELECT max(ID), count(*) FROM (SELECT ID FROM tblDreams "
                                   "WHERE ID > ? ORDER BY ID LIMIT ?)"),
                    {after, batch});
        // An aggregate query always yields one row, so a count of 0 marks the end; max(ID) is then
        // null and unused.
        if (last.integer(1) == 0)
            break;
        const qint64 upTo = last.integer(0);
        // The range from after (exclusive) to upTo (inclusive) covers the IDs the batch query just
        // counted.
        run(journal,
            QStringLiteral("INSERT INTO tblDreamsSearch(rowid, JournalName, JournalText) "
                           "SELECT ID, JournalName, JournalText FROM tblDreams "
                           "WHERE ID > ? AND ID <= ?"),
            {after, upTo});
        done += last.integer(1);
        after = upTo;
    }
    // Ends with total of total, whatever `done` reached.
    if (progress)
        progress(total, total);
}

bool exists(Connection& journal, const QString& type, const QString& name)
{
    // sqlite_schema lists the schema's objects by type and name; a count above 0 means the object
    // exists.
    Cursor rs(journal,
              QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = ? AND name = ?"),
              std::vector<Cursor::Value>{type, name});
    return rs.integer(0) > 0;
}

} // namespace

// Chooses Index when fts5 is available and Scan otherwise; the check is made once, here.
JournalSearch::JournalSearch(Connection& journal)
    : JournalSearch(journal, fullTextAvailable(journal) ? Method::Index : Method::Scan)
{}

JournalSearch::JournalSearch(Connection& journal, Method method)
    : m_journal(journal)
    , m_method(method)
{}

bool JournalSearch::fullTextAvailable(Connection& journal)
{
    try {
        // Asks SQLite's list of available modules whether fts5 is among them.
        Cursor rs(journal, QStringLiteral("SELECT count(*) FROM pragma_module_list "
                                          "WHERE name = 'fts5'"));
        return rs.integer(0) > 0;
    } catch (const DbError& error) {
        // An SQLite built without the pragma cannot say; searching by reading still works.
        qWarning("Whether SQLite has FTS5 is unknown: %s", qPrintable(error.message()));
        return false;
    }
}

bool JournalSearch::prepare(Connection& journal, const Progress& progress)
{
    return prepare(journal, fullTextAvailable(journal) ? Method::Index : Method::Scan, progress);
}

bool JournalSearch::prepare(Connection& journal, Method method, const Progress& progress)
{
    // True only when at least one trigger was dropped, so the caller can tell that the journal's
    // schema changed.
    if (method == Method::Scan) {
        // Triggers naming a module SQLite lacks would make every write to the journal fail.
        bool removed = false;
        for (const QString& trigger : triggerNames) {
            if (exists(journal, QStringLiteral("trigger"), trigger)) {
                run(journal, QStringLiteral("DROP TRIGGER %1").arg(trigger));
                removed = true;
            }
        }
        return removed;
    }
    // The index counts as complete only with its table and all three triggers; a complete index
    // returns false and nothing is done.
    bool complete = exists(journal, QStringLiteral("table"), indexTable);
    for (const QString& trigger : triggerNames)
        complete = complete && exists(journal, QStringLiteral("trigger"), trigger);
    if (complete)
        return false;
    // Missing triggers mean the index may have missed writes: it is made again in full.
    rebuild(journal, progress);
    return true;
}

void JournalSearch::rebuild(Connection& journal, const Progress& progress)
{
    // commit() is reached only after every step has succeeded; a throw from run() or fill() leaves
    // before it.
    AtomicTransaction transaction(journal);
    run(journal, createIndex);
    // Clears an index table that already existed, since CREATE with IF NOT EXISTS keeps it, so
    // fill() starts from nothing and no entry is indexed twice.
    run(journal,
        QStringLiteral("INSERT INTO tblDreamsSearch(tblDreamsSearch) VALUES ('delete-all')"));
    fill(journal, progress);
    for (const QString& trigger : createTriggers)
        run(journal, trigger);
    transaction.commit();
}

bool JournalSearch::indexIsSound(Connection& journal)
{
    QSqlQuery check(journal.database());
    // With rank 1 the check also compares the index with the entries in tblDreams.
    if (check.exec(QStringLiteral(
            "INSERT INTO tblDreamsSearch(tblDreamsSearch, rank) VALUES ('integrity-check', 1)")))
        return true;
    const QString reason = check.lastError().text();
    // Corruption is told apart by SQLite's extended code or by words in the message, and answered
    // with false; any other failure throws.
    if (check.lastError().nativeErrorCode() == QLatin1String("267") || // SQLITE_CORRUPT_VTAB
        reason.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
        reason.contains(QLatin1String("corrupt"), Qt::CaseInsensitive))
        return false;
    throw DbError::fromQuery(QStringLiteral("Cannot check the search index of"), journal.path(),
                             check.lastError());
}

std::vector<JournalSearch::Hit> JournalSearch::find(const SearchQuery& query) const
{
    // An empty query gives no hits rather than every entry.
    if (query.isEmpty())
        return {};
    return m_method == Method::Index ? findWithIndex(query) : findByScan(query);
}

std::vector<JournalSearch::Hit> JournalSearch::findWithIndex(const SearchQuery& query) const
{
    // Each condition's values are appended in the order its ? marks appear in the joined SQL, as
    // the marks bind by position.
    QStringList where;
    std::vector<Cursor::Value> values;
    const QString wanted = query.indexWanted();
    // An empty match expression means that part of the query is left out.
    if (!wanted.isEmpty()) {
        where.append(QStringLiteral(
            "d.ID IN (SELECT rowid FROM tblDreamsSearch WHERE tblDreamsSearch MATCH ?)"));
        values.emplace_back(wanted);
    }
    const QString excluded = query.indexExcluded();
    if (!excluded.isEmpty()) {
        where.append(QStringLiteral(
            "d.ID NOT IN (SELECT rowid FROM tblDreamsSearch WHERE tblDreamsSearch MATCH ?)"));
        values.emplace_back(excluded);
    }
    // Words of scripts written without spaces are looked for inside the text, where the index,
    // which holds whole runs of such text as one word, cannot find them.
    for (const SearchQuery::Term& term : query.terms()) {
        if (!term.unspaced)
            continue;
        // Each word of an unspaced term must appear in the name or the text; the words are joined
        // with AND, and an excluded term puts NOT around the group. Two words add two instr pairs
        // and four values.
        QStringList each;
        for (const QString& word : term.words) {
            each.append(QStringLiteral("(instr(d.JournalName, ?) > 0 OR "
                                       "instr(d.JournalText, ?) > 0)"));
            values.emplace_back(word);
            values.emplace_back(word);
        }
        const QString all = each.join(QLatin1String(" AND "));
        where.append(term.excluded ? QStringLiteral("NOT (%1)").arg(all) : all);
    }
    if (query.year()) {
        where.append(QStringLiteral("d.Year = ?"));
        values.emplace_back(qint64(*query.year()));
    }
    if (query.month()) {
        where.append(QStringLiteral("d.Month = ?"));
        values.emplace_back(qint64(*query.month()));
    }

    // %1 is empty when there are no conditions, giving every entry; otherwise it holds " WHERE "
    // and the conditions joined by AND.
    const QString sql =
        QStringLiteral("SELECT d.ID, d.Year, d.Month, d.Day, d.JournalName FROM tblDreams d%1 "
                       "ORDER BY d.Year DESC, d.Month DESC, d.Day DESC, d.ID DESC")
            .arg(where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND ")));
    std::vector<Hit> hits;
    for (Cursor rs(m_journal, sql, values); !rs.eof(); rs.moveNext()) {
        const QString name = rs.text(4);
        // Names are short: read here rather than asked of the index once more.
        hits.push_back({rs.integer(0), rs.integer(1), rs.integer(2), rs.integer(3), name,
                        query.hitsName(name)});
    }
    // Moves name hits first while keeping the newest-first order within each group.
    std::stable_partition(hits.begin(), hits.end(), [](const Hit& hit) { return hit.inName; });
    return hits;
}

std::vector<JournalSearch::Hit> JournalSearch::findByScan(const SearchQuery& query) const
{
    QString sql = QStringLiteral("SELECT ID, Year, Month, Day, JournalName, JournalText "
                                 "FROM tblDreams");
    std::vector<Cursor::Value> values;
    // A month is applied only together with a year, so a month given alone filters nothing here.
    if (query.year()) {
        sql += QStringLiteral(" WHERE Year = ?");
        values.emplace_back(qint64(*query.year()));
        if (query.month()) {
            sql += QStringLiteral(" AND Month = ?");
            values.emplace_back(qint64(*query.month()));
        }
    }
    sql += QStringLiteral(" ORDER BY Year DESC, Month DESC, Day DESC, ID DESC");
    std::vector<Hit> hits;
    // Every row in the year range is read and matched in C++, so the cost grows with the number of
    // entries read.
    for (Cursor rs(m_journal, sql, values); !rs.eof(); rs.moveNext()) {
        const QString name = rs.text(4);
        const QString text = rs.text(5);
        if (query.matches(name, text))
            hits.push_back({rs.integer(0), rs.integer(1), rs.integer(2), rs.integer(3), name,
                            query.hitsName(name)});
    }
    std::stable_partition(hits.begin(), hits.end(), [](const Hit& hit) { return hit.inName; });
    return hits;
}

QString JournalSearch::textOf(qint64 id) const
{
    Cursor rs(m_journal, QStringLiteral("SELECT JournalText FROM tblDreams WHERE ID = ?"), {id});
    // An id the journal does not hold gives an empty string.
    return rs.eof() ? QString() : rs.text(0);
}
