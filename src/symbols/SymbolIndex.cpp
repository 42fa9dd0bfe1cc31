#include "symbols/SymbolIndex.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/Statement.h"
#include "symbols/SymbolVocabulary.h"

#include <QSet>

#include <limits>
#include <memory>
#include <optional>

namespace {

// Entries indexed in one transaction: short enough that a save waits only a moment for the lock,
// long enough that syncing to disk is not most of the work.
constexpr qint64 batchSize = 200;
constexpr qint64 beforeAnyId = std::numeric_limits<qint64>::min();

// The index: a row per entry and symbol, a summary per symbol, the symbols looked for, those
// still to be looked for in entries indexed before they came (and up to which entry that was
// done), and the entries waiting to be indexed. Dates are kept as yyyymmdd.
const QStringList schema{
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolIndex (DreamID INTEGER NOT NULL, "
                   "Keyword TEXT NOT NULL, Occurrences INTEGER NOT NULL, "
                   "DreamDate INTEGER NOT NULL, PRIMARY KEY (DreamID, Keyword)) WITHOUT ROWID"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS idxSymbolIndexKeyword ON tblSymbolIndex "
                   "(Keyword, DreamDate, DreamID)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolSummary (Keyword TEXT PRIMARY KEY, "
                   "Dreams INTEGER NOT NULL, FirstDate INTEGER NOT NULL, "
                   "LastDate INTEGER NOT NULL) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolKeywords (Keyword TEXT PRIMARY KEY) "
                   "WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolScan (Keyword TEXT PRIMARY KEY, "
                   "ScannedTo INTEGER NOT NULL) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tblSymbolPending (DreamID INTEGER PRIMARY KEY)"),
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

// Writes entries' rows and keeps each symbol's summary right as they change.
class Writer final {
public:
    explicit Writer(Connection& journal)
        : m_rowsOf(journal, QStringLiteral("SELECT Keyword FROM tblSymbolIndex WHERE DreamID = ?"))
        , m_dropRows(journal, QStringLiteral("DELETE FROM tblSymbolIndex WHERE DreamID = ?"))
        , m_addRow(journal, QStringLiteral("INSERT OR IGNORE INTO tblSymbolIndex (DreamID, "
                                           "Keyword, Occurrences, DreamDate) VALUES (?, ?, ?, ?)"))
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
        , m_indexed(journal, QStringLiteral("DELETE FROM tblSymbolPending WHERE DreamID = ?"))
    {}

    // The entry's rows made afresh from its text (none when it was deleted).
    void reindex(const Entry& entry, const SymbolVocabulary& vocabulary)
    {
        QStringList before;
        for (m_rowsOf.run({entry.id}); !m_rowsOf.eof(); m_rowsOf.moveNext())
            before.append(m_rowsOf.text(0));
        m_dropRows.run({entry.id});
        if (entry.exists) {
            const QSet<QString> had(before.cbegin(), before.cend());
            for (const auto& [symbol, times] : vocabulary.count(entry.text)) {
                const QString& key = vocabulary.key(symbol);
                m_addRow.run({entry.id, key, qint64(times), entry.date});
                if (!had.contains(key))
                    m_countIn.run({key, entry.date});
            }
        }
        // A symbol the entry had may have lost a dream, or its first or last date.
        for (const QString& key : before) {
            m_dropSummary.run({key});
            m_summarise.run({key});
        }
        m_indexed.run({entry.id});
    }

    // A row for a symbol new to the index, unless the entry has it already.
    void add(const Entry& entry, const QString& key, int times)
    {
        if (m_addRow.run({entry.id, key, qint64(times), entry.date}) > 0)
            m_countIn.run({key, entry.date});
    }

private:
    Statement m_rowsOf;
    Statement m_dropRows;
    Statement m_addRow;
    Statement m_countIn;
    Statement m_dropSummary;
    Statement m_summarise;
    Statement m_indexed;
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

// Every waiting entry, a batch at a time. False when stopped.
bool indexPending(Connection& journal, const SymbolVocabulary& vocabulary,
                  const std::function<void(qint64)>& done, const SymbolIndex::Stop& stop)
{
    Statement next(journal, pendingColumns +
                                QStringLiteral("WHERE p.DreamID > ? ORDER BY p.DreamID LIMIT ?"));
    Writer writer(journal);
    qint64 after = beforeAnyId;
    while (true) {
        if (stop && stop())
            return false;
        AtomicTransaction transaction(journal);
        std::vector<Entry> batch;
        for (next.run({after, batchSize}); !next.eof(); next.moveNext())
            batch.push_back(entryAt(next));
        if (batch.empty())
            return true;
        for (const Entry& entry : batch)
            writer.reindex(entry, vocabulary);
        transaction.commit();
        after = batch.back().id;
        done(qint64(batch.size()));
    }
}

// Symbols added to the dictionary, looked for in the entries indexed before they came (entries
// waiting are indexed with every symbol anyway). False when stopped.
bool lookForNewSymbols(Connection& journal, const SymbolVocabulary& vocabulary,
                       const std::function<void(qint64)>& done, const SymbolIndex::Stop& stop)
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
    Writer writer(journal);
    while (true) {
        if (stop && stop())
            return false;
        AtomicTransaction transaction(journal);
        std::vector<Entry> batch;
        for (next.run({after, batchSize}); !next.eof(); next.moveNext())
            batch.push_back(entryAt(next));
        if (batch.empty()) {
            Statement(journal, QStringLiteral("DELETE FROM tblSymbolScan")).run();
            transaction.commit();
            return true;
        }
        for (const Entry& entry : batch) {
            for (const auto& [symbol, times] : looked.count(entry.text))
                writer.add(entry, looked.key(symbol), times);
        }
        after = batch.back().id;
        advance.run({after});
        transaction.commit();
        done(qint64(batch.size()));
    }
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
                              "tblSymbolScan", "tblSymbolPending"})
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

void SymbolIndex::indexEntries(Connection& journal, const SymbolVocabulary& vocabulary,
                               const std::vector<qint64>& ids)
{
    AtomicTransaction transaction(journal);
    Statement waiting(journal, pendingColumns + QStringLiteral("WHERE p.DreamID = ?"));
    Writer writer(journal);
    for (const qint64 id : ids) {
        waiting.run({id});
        if (waiting.eof())
            continue; // indexed already
        const Entry entry = entryAt(waiting);
        waiting.reset(); // done reading before its row is written
        writer.reindex(entry, vocabulary);
    }
    transaction.commit();
}

bool SymbolIndex::catchUp(Connection& journal, const SymbolVocabulary& vocabulary,
                          const Progress& progress, const Stop& stop)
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
    if (!lookForNewSymbols(journal, vocabulary, advanced, stop))
        return false;
    if (!indexPending(journal, vocabulary, advanced, stop))
        return false;
    if (progress)
        progress(total, total);
    return true;
}

qint64 SymbolIndex::backlog(Connection& journal)
{
    return single(journal, QStringLiteral("SELECT count(*) FROM tblSymbolPending")) +
           single(journal, QStringLiteral("SELECT count(*) FROM tblDreams WHERE ID > (SELECT "
                                          "min(ScannedTo) FROM tblSymbolScan) AND ID NOT IN "
                                          "(SELECT DreamID FROM tblSymbolPending)"));
}
