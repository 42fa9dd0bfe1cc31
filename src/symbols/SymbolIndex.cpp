#include "symbols/SymbolIndex.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "symbols/SymbolVocabulary.h"

#include <QSet>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Entries read at a time. A step of a catch-up, one transaction, is short enough that a save waits
// only a moment for the lock and a stop comes soon, long enough that syncing the file to disk is
// not much of the work.
constexpr qint64 batchSize = 200;
constexpr qint64 beforeAnyId = std::numeric_limits<qint64>::min();

// The index: a row per entry and symbol, a summary per symbol, the symbols looked for, those
// still to be looked for in entries indexed before they came (and up to which entry that was
// done), and the entries waiting to be indexed. Dates are kept as yyyymmdd.
const QStringList schema{
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolIndex (DreamID INTEGER NOT NULL, "
                   "Keyword TEXT NOT NULL, Occurrences INTEGER NOT NULL, "
                   "DreamDate INTEGER NOT NULL, PRIMARY KEY (DreamID, Keyword)) WITHOUT ROWID"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idxSymbolIndexKeyword ON tblSymbolIndex (Keyword, "
                   "DreamDate, DreamID)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolSummary (Keyword TEXT PRIMARY KEY, "
                   "Dreams INTEGER NOT NULL, FirstDate INTEGER NOT NULL, "
                   "LastDate INTEGER NOT NULL) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolKeywords (Keyword TEXT PRIMARY KEY) "
                   "WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolScan (Keyword TEXT PRIMARY KEY, "
                   "ScannedTo INTEGER NOT NULL) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolPending (DreamID INTEGER PRIMARY KEY)"),
    // 'SummaryStale' while rows were written without the summary following them.
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolState (Name TEXT PRIMARY KEY, "
                   "Value INTEGER NOT NULL) WITHOUT ROWID"),
    // Plain SQL, so that any program writing the journal, an older release of this one
    // included, keeps the list of entries to index right.
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblSymbolPendingInsert AFTER INSERT ON tblDreams "
                   "BEGIN INSERT OR IGNORE INTO tblSymbolPending (DreamID) VALUES (new.ID); END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblSymbolPendingUpdate AFTER UPDATE OF ID, "
                   "Year, Month, Day, JournalText ON tblDreams BEGIN "
                   "INSERT OR IGNORE INTO tblSymbolPending (DreamID) VALUES (old.ID); "
                   "INSERT OR IGNORE INTO tblSymbolPending (DreamID) VALUES (new.ID); END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS tblSymbolPendingDelete AFTER DELETE ON tblDreams "
                   "BEGIN INSERT OR IGNORE INTO tblSymbolPending (DreamID) VALUES (old.ID); END")};
const QStringList parts{QStringLiteral("table tblSymbolIndex"),
                        QStringLiteral("index idxSymbolIndexKeyword"),
                        QStringLiteral("table tblSymbolSummary"),
                        QStringLiteral("table tblSymbolKeywords"),
                        QStringLiteral("table tblSymbolScan"),
                        QStringLiteral("table tblSymbolPending"),
                        QStringLiteral("table tblSymbolState"),
                        QStringLiteral("trigger tblSymbolPendingInsert"),
                        QStringLiteral("trigger tblSymbolPendingUpdate"),
                        QStringLiteral("trigger tblSymbolPendingDelete")};

qint64 single(Connection& journal, const QString& sql,
              const std::vector<Cursor::Value>& values = {})
{
    Cursor rs(journal, sql, values);
    return rs.eof() ? 0 : rs.integer(0);
}

qint64 dateOf(qint64 year, qint64 month, qint64 day)
{
    return year * 10000 + month * 100 + day;
}

struct Entry {
    qint64 id = 0;
    bool exists = false;
    qint64 date = 0;
    QString text;
};

// Writes entries' rows and keeps each symbol's summary right as they change; or, for work on many
// entries, leaves the summary to be made afresh once they are written.
class Writer final {
public:
    Writer(Connection& journal, bool keepSummary)
        : m_journal(journal)
        , m_keepSummary(keepSummary)
        , m_rowsOf(journal, QStringLiteral("SELECT Keyword FROM tblSymbolIndex WHERE DreamID = ?"))
        , m_dropRows(journal, QStringLiteral("DELETE FROM tblSymbolIndex WHERE DreamID = ?"))
        , m_countIn(journal,
                    QStringLiteral("INSERT INTO tblSymbolSummary (Keyword, Dreams, FirstDate, "
                                   "LastDate) VALUES (?1, 1, ?2, ?2) ON CONFLICT (Keyword) DO "
                                   "UPDATE SET Dreams = Dreams + 1, FirstDate = "
                                   "min(FirstDate, excluded.FirstDate), LastDate = "
                                   "max(LastDate, excluded.LastDate)"))
        , m_dropSummary(journal, QStringLiteral("DELETE FROM tblSymbolSummary WHERE Keyword = ?"))
        , m_summarise(journal,
                      QStringLiteral("INSERT INTO tblSymbolSummary (Keyword, Dreams, FirstDate, "
                                     "LastDate) SELECT Keyword, count(*), min(DreamDate), "
                                     "max(DreamDate) FROM tblSymbolIndex WHERE Keyword = ? "
                                     "GROUP BY Keyword"))
    {}

    // The entry's rows made afresh from its text (none when it was deleted). The caller takes it
    // off the list of entries waiting.
    void reindex(const Entry& entry, const SymbolVocabulary& vocabulary)
    {
        QStringList before;
        for (m_rowsOf.run({entry.id}); !m_rowsOf.eof(); m_rowsOf.moveNext())
            before.append(m_rowsOf.text(0));
        if (!before.isEmpty())
            m_dropRows.run({entry.id});
        if (entry.exists) {
            const auto counts = vocabulary.count(entry.text);
            addRows(entry, counts, vocabulary);
            if (m_keepSummary) {
                const QSet<QString> had(before.cbegin(), before.cend());
                for (const auto& [symbol, times] : counts) {
                    if (!had.contains(vocabulary.key(symbol)))
                        m_countIn.run({vocabulary.key(symbol), entry.date});
                }
            }
        }
        // A symbol the entry had may have lost a dream, or its first or last date.
        for (const QString& key : before) {
            if (!m_keepSummary)
                break;
            m_dropSummary.run({key});
            m_summarise.run({key});
        }
    }

    // A row for a symbol new to the index, unless the entry has it already.
    void add(const Entry& entry, const QString& key, int times)
    {
        if (rowsInserter(1, true).run({entry.id, key, qint64(times), entry.date}) > 0 &&
            m_keepSummary)
            m_countIn.run({key, entry.date});
    }

private:
    // An entry's rows, several to a statement: most of the cost of a row is running a statement.
    void addRows(const Entry& entry, const std::vector<std::pair<int, int>>& counts,
                 const SymbolVocabulary& vocabulary)
    {
        for (std::size_t from = 0; from < counts.size(); from += rowsAtOnce) {
            const std::size_t rows = std::min(rowsAtOnce, counts.size() - from);
            std::vector<Statement::Value> values;
            values.reserve(rows * 4);
            for (std::size_t i = from; i < from + rows; ++i) {
                values.emplace_back(entry.id);
                values.emplace_back(vocabulary.key(counts[i].first));
                values.emplace_back(qint64(counts[i].second));
                values.emplace_back(entry.date);
            }
            rowsInserter(rows, false).run(values);
        }
    }

    Statement& rowsInserter(std::size_t rows, bool ignoreExisting)
    {
        auto& made = ignoreExisting ? m_insertOrIgnore : m_insert;
        if (made.size() < rows)
            made.resize(rows);
        std::unique_ptr<Statement>& statement = made[rows - 1];
        if (!statement) {
            QStringList tuples;
            for (std::size_t i = 0; i < rows; ++i)
                tuples.append(QStringLiteral("(?, ?, ?, ?)"));
            statement = std::make_unique<Statement>(
                m_journal, QStringLiteral("INSERT %1 INTO tblSymbolIndex (DreamID, Keyword, "
                                          "Occurrences, DreamDate) VALUES %2")
                               .arg(ignoreExisting ? QStringLiteral("OR IGNORE") : QString(),
                                    tuples.join(QStringLiteral(", "))));
        }
        return *statement;
    }

    static constexpr std::size_t rowsAtOnce = 16;
    Connection& m_journal;
    const bool m_keepSummary;
    Statement m_rowsOf;
    Statement m_dropRows;
    Statement m_countIn;
    Statement m_dropSummary;
    Statement m_summarise;
    // By number of rows, made when first needed.
    std::vector<std::unique_ptr<Statement>> m_insert;
    std::vector<std::unique_ptr<Statement>> m_insertOrIgnore;
};

Entry entryAt(const Statement& rs)
{
    // Columns: waiting ID, whether the entry exists, year, month, day, text.
    return {rs.integer(0), rs.integer(1) != 0, dateOf(rs.integer(2), rs.integer(3), rs.integer(4)),
            rs.text(5)};
}

const QString pendingColumns =
    QStringLiteral("SELECT p.DreamID, d.ID IS NOT NULL, d.Year, d.Month, d.Day, d.JournalText "
                   "FROM tblSymbolPending p LEFT JOIN tblDreams d ON d.ID = p.DreamID ");

// Reads entries a batch at a time and hands each to `write`, in steps of one transaction each
// that last about `stepTime` (a batch at least). `next` reads the batch after an ID; `finish` runs
// inside the last step. False when stopped between steps.
bool inSteps(Connection& journal, Statement& next, const std::function<void(const Entry&)>& write,
             const std::function<void(qint64 after, qint64 lastId)>& stepDone,
             const std::function<void()>& finish, const std::function<void(qint64)>& done,
             const SymbolIndex::Stop& stop, std::chrono::milliseconds stepTime, qint64 after)
{
    while (true) {
        if (stop && stop())
            return false;
        AtomicTransaction transaction(journal);
        const auto started = std::chrono::steady_clock::now();
        const qint64 stepAfter = after;
        qint64 written = 0;
        bool last = false;
        do {
            std::vector<Entry> batch;
            for (next.run({after, batchSize}); !next.eof(); next.moveNext())
                batch.push_back(entryAt(next));
            last = batch.empty();
            for (const Entry& entry : batch)
                write(entry);
            if (!batch.empty())
                after = batch.back().id;
            written += qint64(batch.size());
        } while (!last && std::chrono::steady_clock::now() - started < stepTime);
        if (written > 0 && stepDone)
            stepDone(stepAfter, after);
        if (last && finish)
            finish();
        transaction.commit();
        done(written);
        if (last)
            return true;
    }
}

// Every waiting entry. False when stopped.
bool indexPending(Connection& journal, const SymbolVocabulary& vocabulary, bool keepSummary,
                  const std::function<void(qint64)>& done, const SymbolIndex::Stop& stop,
                  std::chrono::milliseconds stepTime)
{
    Statement next(journal, pendingColumns +
                                QStringLiteral("WHERE p.DreamID > ? ORDER BY p.DreamID LIMIT ?"));
    // The entries of a step are all those waiting in its range of IDs: nothing else writes the
    // journal while the step holds its lock.
    Statement indexed(journal, QStringLiteral("DELETE FROM tblSymbolPending "
                                              "WHERE DreamID > ? AND DreamID <= ?"));
    Writer writer(journal, keepSummary);
    return inSteps(
        journal, next, [&](const Entry& entry) { writer.reindex(entry, vocabulary); },
        [&](qint64 after, qint64 lastId) {
            indexed.run({after, lastId});
        },
        {}, done, stop, stepTime, beforeAnyId);
}

// Symbols added to the dictionary, looked for in the entries indexed before they came (entries
// waiting are indexed with every symbol anyway). False when stopped.
bool lookForNewSymbols(Connection& journal, const SymbolVocabulary& vocabulary, bool keepSummary,
                       const std::function<void(qint64)>& done, const SymbolIndex::Stop& stop,
                       std::chrono::milliseconds stepTime)
{
    if (single(journal, QStringLiteral("SELECT count(*) FROM tblSymbolScan")) == 0)
        return true;
    // Symbols added while others were still being looked for start where the earliest are: one
    // pass serves them all, and looking through an entry twice only finds the rows it has.
    Statement(journal, QStringLiteral("UPDATE tblSymbolScan SET ScannedTo = "
                                      "(SELECT min(ScannedTo) FROM tblSymbolScan)"))
        .run();
    std::vector<int> symbols;
    qint64 after = beforeAnyId;
    for (Cursor rs(journal, QStringLiteral("SELECT Keyword, ScannedTo FROM tblSymbolScan"));
         !rs.eof(); rs.moveNext()) {
        after = rs.integer(1);
        if (const auto symbol = vocabulary.find(rs.text(0)))
            symbols.push_back(*symbol);
    }
    const SymbolVocabulary looked = vocabulary.subset(symbols);

    Statement next(journal, QStringLiteral("SELECT ID, 1, Year, Month, Day, JournalText "
                                           "FROM tblDreams WHERE ID > ? AND ID NOT IN "
                                           "(SELECT DreamID FROM tblSymbolPending) "
                                           "ORDER BY ID LIMIT ?"));
    Statement advance(journal, QStringLiteral("UPDATE tblSymbolScan SET ScannedTo = ?"));
    Statement finished(journal, QStringLiteral("DELETE FROM tblSymbolScan"));
    Writer writer(journal, keepSummary);
    return inSteps(
        journal, next,
        [&](const Entry& entry) {
            for (const auto& [symbol, times] : looked.count(entry.text))
                writer.add(entry, looked.key(symbol), times);
        },
        [&](qint64, qint64 lastId) { advance.run({lastId}); }, [&] { finished.run(); }, done, stop,
        stepTime, after);
}

bool summaryStale(Connection& journal)
{
    return single(journal, QStringLiteral("SELECT count(*) FROM tblSymbolState "
                                          "WHERE Name = 'SummaryStale'")) > 0;
}

const QString createKeywordIndex = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS idxSymbolIndexKeyword ON tblSymbolIndex (Keyword, DreamDate, "
    "DreamID)");

// Bulk work to come: the index by symbol goes until it is done, since keeping it sorted while
// rows come in entry by entry would cost more than sorting them once afterwards.
void beginBulk(Connection& journal)
{
    AtomicTransaction transaction(journal);
    Statement(journal, QStringLiteral("INSERT OR REPLACE INTO tblSymbolState (Name, Value) "
                                      "VALUES ('SummaryStale', 1)"))
        .run();
    Statement(journal, QStringLiteral("DROP INDEX IF EXISTS idxSymbolIndexKeyword")).run();
    transaction.commit();
}

// The index by symbol made again where it went, and every symbol's summary made afresh from the
// rows in one pass over it.
void endBulk(Connection& journal)
{
    AtomicTransaction transaction(journal);
    Statement(journal, createKeywordIndex).run();
    Statement(journal, QStringLiteral("DELETE FROM tblSymbolSummary")).run();
    Statement(journal, QStringLiteral("INSERT INTO tblSymbolSummary (Keyword, Dreams, FirstDate, "
                                      "LastDate) SELECT Keyword, count(*), min(DreamDate), "
                                      "max(DreamDate) FROM tblSymbolIndex GROUP BY Keyword"))
        .run();
    Statement(journal, QStringLiteral("DELETE FROM tblSymbolState WHERE Name = 'SummaryStale'"))
        .run();
    transaction.commit();
}

} // namespace

bool SymbolIndex::exists(Connection& journal)
{
    for (const QString& part : parts) {
        if (single(journal,
                   QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = ? AND name = ?"),
                   {part.section(QLatin1Char(' '), 0, 0), part.section(QLatin1Char(' '), 1)}) == 0)
            return false;
    }
    return true;
}

bool SymbolIndex::prepare(Connection& journal)
{
    if (exists(journal))
        return false;
    // A part missing means writes may have gone unnoticed: everything is indexed afresh.
    AtomicTransaction transaction(journal);
    for (const QString& sql : schema)
        Statement(journal, sql).run();
    for (const char* table : {"tblSymbolIndex", "tblSymbolSummary", "tblSymbolKeywords",
                              "tblSymbolScan", "tblSymbolPending", "tblSymbolState"})
        Statement(journal, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))).run();
    Statement(journal, QStringLiteral("INSERT INTO tblSymbolPending (DreamID) "
                                      "SELECT ID FROM tblDreams"))
        .run();
    transaction.commit();
    return true;
}

bool SymbolIndex::followDictionary(Connection& journal, const SymbolVocabulary& vocabulary)
{
    AtomicTransaction transaction(journal);
    QSet<QString> known;
    for (Cursor rs(journal, QStringLiteral("SELECT Keyword FROM tblSymbolKeywords")); !rs.eof();
         rs.moveNext())
        known.insert(rs.text(0));

    bool changed = false;
    std::vector<std::unique_ptr<Statement>> forget;
    for (const char* table :
         {"tblSymbolIndex", "tblSymbolSummary", "tblSymbolScan", "tblSymbolKeywords"})
        forget.push_back(std::make_unique<Statement>(
            journal, QStringLiteral("DELETE FROM %1 WHERE Keyword = ?").arg(QLatin1String(table))));
    for (const QString& key : std::as_const(known)) {
        if (vocabulary.find(key))
            continue;
        for (const auto& statement : forget)
            statement->run({key});
        changed = true;
    }

    // Entries indexed before a symbol came must be looked through for it; entries still waiting
    // will be indexed with it.
    const bool indexedBefore =
        single(journal, QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblDreams WHERE ID NOT IN "
                                       "(SELECT DreamID FROM tblSymbolPending))")) != 0;
    Statement add(journal, QStringLiteral("INSERT INTO tblSymbolKeywords (Keyword) VALUES (?)"));
    Statement lookFor(journal, QStringLiteral("INSERT OR REPLACE INTO tblSymbolScan (Keyword, "
                                              "ScannedTo) VALUES (?, ?)"));
    for (int symbol = 0; symbol < vocabulary.size(); ++symbol) {
        const QString& key = vocabulary.key(symbol);
        if (known.contains(key))
            continue;
        add.run({key});
        if (indexedBefore)
            lookFor.run({key, beforeAnyId});
        changed = true;
    }
    transaction.commit();
    return changed;
}

namespace {

// The given entries that wait, indexed in the transaction open on the journal.
int indexWaiting(Connection& journal, const SymbolVocabulary& vocabulary,
                 const std::vector<qint64>& ids)
{
    int count = 0;
    Statement waiting(journal, pendingColumns + QStringLiteral("WHERE p.DreamID = ?"));
    Statement indexed(journal, QStringLiteral("DELETE FROM tblSymbolPending WHERE DreamID = ?"));
    // While bulk work left the summary to be made afresh, it is not kept row by row: that would
    // read the rows without their index by symbol.
    Writer writer(journal, !summaryStale(journal));
    for (const qint64 id : ids) {
        waiting.run({id});
        if (waiting.eof())
            continue; // indexed already
        const Entry entry = entryAt(waiting);
        waiting.reset(); // done reading before its row is written
        writer.reindex(entry, vocabulary);
        indexed.run({id});
        ++count;
    }
    return count;
}

} // namespace

int SymbolIndex::indexEntries(Connection& journal, const SymbolVocabulary& vocabulary,
                              const std::vector<qint64>& ids)
{
    AtomicTransaction transaction(journal);
    const int count = indexWaiting(journal, vocabulary, ids);
    transaction.commit();
    return count;
}

bool SymbolIndex::indexWithinTransaction(Connection& journal,
                                         const std::function<const SymbolVocabulary*()>& vocabulary,
                                         const std::vector<qint64>& ids)
{
    try {
        if (!exists(journal))
            return false;
        const SymbolVocabulary* const symbols = vocabulary();
        if (!symbols)
            return false;
        Statement(journal, QStringLiteral("SAVEPOINT symbolIndex")).run();
        try {
            indexWaiting(journal, *symbols, ids);
            Statement(journal, QStringLiteral("RELEASE symbolIndex")).run();
            return true;
        } catch (const DbError& error) {
            Statement(journal, QStringLiteral("ROLLBACK TO symbolIndex")).run();
            Statement(journal, QStringLiteral("RELEASE symbolIndex")).run();
            qWarning("The symbol index is left to catch up: %s", error.what());
            return false;
        }
    } catch (const DbError& error) {
        qWarning("The symbol index could not be kept with the write: %s", error.what());
        return false;
    }
}

bool SymbolIndex::catchUp(Connection& journal, const SymbolVocabulary& vocabulary,
                          const Progress& progress, const Stop& stop,
                          std::chrono::milliseconds stepTime)
{
    const qint64 total = backlog(journal);
    qint64 done = 0;
    const auto advanced = [&](qint64 entries) {
        done += entries;
        if (progress)
            progress(std::min(done, total), total);
    };
    if (progress)
        progress(0, total);
    // Much work: the rows first, then the index by symbol and the summary in one pass each, also
    // when stopped half-way. Should the program end before, the mark has a later catch-up make
    // the summary, and a missing index has prepare() make everything afresh.
    const bool bulk = total >= SymbolIndex::bulkWork;
    if (bulk)
        beginBulk(journal);
    const bool complete = lookForNewSymbols(journal, vocabulary, !bulk, advanced, stop, stepTime) &&
                          indexPending(journal, vocabulary, !bulk, advanced, stop, stepTime);
    if (summaryStale(journal))
        endBulk(journal);
    if (complete && progress)
        progress(total, total);
    return complete;
}

qint64 SymbolIndex::backlog(Connection& journal)
{
    // A summary to make again counts as one piece of work.
    return (summaryStale(journal) ? 1 : 0) +
           single(journal, QStringLiteral("SELECT count(*) FROM tblSymbolPending")) +
           single(journal, QStringLiteral("SELECT count(*) FROM tblDreams WHERE ID > (SELECT "
                                          "min(ScannedTo) FROM tblSymbolScan) AND ID NOT IN "
                                          "(SELECT DreamID FROM tblSymbolPending)"));
}
