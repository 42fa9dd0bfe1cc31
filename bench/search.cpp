// Searching the 20,000-entry journal: a query by the full-text index against the straightforward
// LIKE scan of every name and text, making the index against reading every entry once, and
// saving an entry with the index in place against saving it without. Program and baseline run
// alternately, round by round (Bench::paired).

#include "BenchSupport.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/Databases.h"
#include "data/Recordset.h"
#include "journal/JournalSearch.h"
#include "journal/SearchQuery.h"

#include <memory>
#include <vector>

namespace {

// A copy of the 20,000-entry journal, as written before it had a search index.
QString freshJournal(const QString& name)
{
    const QString folder = Bench::scratchFolder(name);
    Bench::copyDatabases(Bench::fixture(QStringLiteral("journal")), folder);
    return folder + QStringLiteral("/Dreams.dll");
}

std::unique_ptr<Connection> open(const QString& journal)
{
    QString path = journal;
    return OpenDatabase(path);
}

// The journal as after its first start: with its index.
std::unique_ptr<Connection> openIndexed(const QString& journal)
{
    auto connection = open(journal);
    JournalSearch::prepare(*connection, JournalSearch::Method::Index);
    return connection;
}

// What a user looks for: a word of few dreams (a symbol they remember) and the start of an
// everyday word, typed so far. The symbol is the first dictionary word the journal holds in a
// few entries.
QString typicalQuery(const JournalSearch& search)
{
    const Bench::Dictionary dictionary =
        Bench::readDictionary(Bench::fixture(QStringLiteral("journal/keywords.dll")));
    for (const QString& keyword : dictionary.keywords) {
        if (keyword.contains(QLatin1Char(' ')))
            continue;
        const std::size_t found =
            search.find(SearchQuery::parse(keyword + QLatin1Char(' '))).size();
        if (found >= 3 && found <= 50)
            return keyword + QStringLiteral(" th");
    }
    qFatal("No dictionary word occurs in a few entries of the journal");
}

void searchVersusLike(benchmark::State& state)
{
    const auto connection = openIndexed(freshJournal(QStringLiteral("search")));
    const JournalSearch search(*connection, JournalSearch::Method::Index);
    const QString typed = typicalQuery(search);
    const QStringList words = typed.split(QLatin1Char(' '));
    std::size_t programHits = 0;
    std::size_t baselineHits = 0;
    Bench::paired(
        state,
        [&] {
            const Bench::Stopwatch stopwatch;
            programHits = search.find(SearchQuery::parse(typed)).size();
            return stopwatch.seconds();
        },
        [&] {
            const Bench::Stopwatch stopwatch;
            // Every word in the name or the text, newest first; LIKE ignores ASCII case.
            std::vector<Cursor::Value> values;
            QStringList each;
            for (const QString& word : words) {
                each.append(QStringLiteral("(JournalName LIKE ? OR JournalText LIKE ?)"));
                const QString pattern = QLatin1Char('%') + word + QLatin1Char('%');
                values.emplace_back(pattern);
                values.emplace_back(pattern);
            }
            std::size_t hits = 0;
            for (Cursor rs(*connection,
                           QStringLiteral("SELECT ID, Year, Month, Day, JournalName FROM tblDreams "
                                          "WHERE %1 ORDER BY Year DESC, Month DESC, Day DESC, "
                                          "ID DESC")
                               .arg(each.join(QLatin1String(" AND "))),
                           values);
                 !rs.eof(); rs.moveNext()) {
                rs.text(4);
                ++hits;
            }
            baselineHits = hits;
            return stopwatch.seconds();
        });
    // A LIKE finds "th" inside any word, the index only at a word's start: at least as many.
    if (programHits == 0 || programHits > baselineHits)
        state.SkipWithError("The search and the LIKE scan disagree");
    state.counters["hits"] = double(programHits);
}

void indexVersusRead(benchmark::State& state)
{
    Bench::paired(
        state,
        [&] {
            const auto connection = open(freshJournal(QStringLiteral("index")));
            const Bench::Stopwatch stopwatch;
            JournalSearch::prepare(*connection, JournalSearch::Method::Index);
            return stopwatch.seconds();
        },
        [&] {
            const auto connection = open(freshJournal(QStringLiteral("read")));
            const Bench::Stopwatch stopwatch;
            qsizetype characters = 0;
            for (Cursor rs(*connection,
                           QStringLiteral("SELECT JournalName, JournalText FROM tblDreams"));
                 !rs.eof(); rs.moveNext())
                characters += rs.text(0).size() + rs.text(1).size();
            benchmark::DoNotOptimize(characters);
            return stopwatch.seconds();
        });
}

// One entry stored as the window stores it: a new row of the journal's recordset.
double saveOne(Databases& db)
{
    const Bench::Stopwatch stopwatch;
    Recordset& rs = db.rsDreams();
    rs.addNew();
    rs.setField(u"Year", 2026);
    rs.setField(u"Month", 12);
    rs.setField(u"Day", 13);
    rs.setField(u"JournalName", QStringLiteral("A saved dream"));
    rs.setField(u"JournalText",
                QStringLiteral("I walked along a silver shore at night, and the moon was "
                               "singing. A stranger handed me a key to a door in the sea."));
    rs.update();
    return stopwatch.seconds();
}

void saveVersusNoIndex(benchmark::State& state)
{
    const QString indexed = Bench::scratchFolder(QStringLiteral("save-indexed"));
    Bench::copyDatabases(Bench::fixture(QStringLiteral("journal")), indexed);
    openIndexed(indexed + QStringLiteral("/Dreams.dll"));
    const QString plain = Bench::scratchFolder(QStringLiteral("save-plain"));
    Bench::copyDatabases(Bench::fixture(QStringLiteral("journal")), plain);
    Databases withIndex(indexed);
    Databases without(plain);
    Bench::paired(
        state, [&] { return saveOne(withIndex); }, [&] { return saveOne(without); });
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("search_vs_like", searchVersusLike), 21);
    Bench::pairedRounds(RegisterBenchmark("searchindex_vs_read", indexVersusRead), 5);
    Bench::pairedRounds(RegisterBenchmark("save_vs_noindex", saveVersusNoIndex), 21);
    return Bench::run(argc, argv);
}
