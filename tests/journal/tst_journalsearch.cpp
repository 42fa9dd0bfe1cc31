/*
 * Tests JournalSearch and SearchQuery: how a typed query is parsed and matched, how hit ranges and
 * snippets are placed in a text, and how the full text index is prepared, checked and rebuilt.
 * Every query case runs under both the index and the plain scan. initTestCase builds one sample
 * journal of nine entries in several scripts and prepares its index once. init then copies it to a
 * fresh path for each test and opens a connection there. cleanup drops the connection before the
 * environment, and the helpers turn results into lists that QCOMPARE can check.
 */
#include "data/Connection.h"
#include "data/DbError.h"
#include "fakes/TestEnvironment.h"
#include "journal/JournalSearch.h"
#include "journal/SearchQuery.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using Method = JournalSearch::Method;
using Ranges = SearchQuery::Ranges;

// Lets Method be a data column in queries_data.
Q_DECLARE_METATYPE(Method)

namespace {

// Keeps the order of the hits, so a comparison also checks their ranking.
QList<qint64> idsOf(const std::vector<JournalSearch::Hit>& hits)
{
    QList<qint64> ids;
    for (const JournalSearch::Hit& hit : hits)
        ids.append(hit.id);
    return ids;
}

// Each range is a start and a length in UTF-16 units of text, as QString::mid takes them.
QStringList marked(const QString& text, const Ranges& ranges)
{
    QStringList pieces;
    for (const auto& [start, length] : ranges)
        pieces.append(text.mid(start, length));
    return pieces;
}

} // namespace

// Searching the journal without a window: what a query means, the index and its upkeep.
class TestJournalSearch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void queries_data();
    void queries();
    void hitsInAText_data();
    void hitsInAText();
    void snippetAroundTheFirstHit();
    void existingJournalGainsItsIndexOnce();
    void otherProgramsKeepTheIndexRight();
    void damagedIndexIsMadeAgainFromTheEntries();
    void missingTriggerMeansAFullRebuild();
    void withoutFullTextWritesStillWork();

private:
    // The sample journal, made once; each test works on a copy.
    TestEnvironment m_sample;
    // Lives in m_sample for the whole run, so init can copy it for every test.
    QString m_sampleJournal;
    QString m_journal;
    std::unique_ptr<TestEnvironment> m_env;
    // cleanup resets this before m_env, so the connection is gone before its databases are.
    std::unique_ptr<Connection> m_connection;
};

void TestJournalSearch::initTestCase()
{
    m_sampleJournal = m_sample.freshDatabases() + u"/Dreams.dll"_s;
    const auto add = [this](int year, int month, int day, const QString& name,
                            const QString& text) {
        TestEnvironment::addEntry(m_sampleJournal, year, month, day, name, text);
    };
    // The trailing numbers are the IDs these entries get in insertion order, and they are the
    // expected hits below.
    add(2008, 3, 5, u"Flying"_s, u"I was flying over the sea near Grandmother's house."_s); // 1
    add(2010, 1, 5, u"Café"_s, u"Coffee in a small cafe with my mother."_s);                // 2
    add(2024, 3, 9, u"Grandmother's house"_s, u"The same stairs again, and the attic."_s);  // 3
    add(2024, 7, 1, u"Sea"_s, u"The sea was calm; a white horse ran along the beach."_s);   // 4
    add(2023, 11, 2, u"Сон"_s, u"Мне снился большой дом и СОБАКА."_s);                      // 5
    add(2022, 5, 5, u"Όνειρο"_s, u"Ένα σπίτι στη θάλασσα."_s);                              // 6
    add(2021, 2, 2, u"夢"_s, u"昨日の夢を見た。大きな家。"_s);                              // 7
    add(2024, 3, 20, u"Exam"_s, u"Late for an exam; \"quoted\" (brackets) AND OR NOT."_s);  // 8
    add(2025, 1, 1, u"Night"_s, u"A house on a hill."_s);                                   // 9
    QString path = m_sampleJournal;
    // The new sample journal has no index yet, so prepare must report work done.
    QVERIFY(JournalSearch::prepare(*OpenDatabase(path)));
}

void TestJournalSearch::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = m_env->freshDatabases() + u"/Dreams.dll"_s;
    // freshDatabases leaves a journal at the path, and QFile::copy will not overwrite an existing
    // file, so it is removed first.
    QVERIFY(QFile::remove(m_journal));
    QVERIFY(QFile::copy(m_sampleJournal, m_journal));
    QString path = m_journal;
    // Most tests search and prepare through this connection to the per-test copy.
    m_connection = OpenDatabase(path);
}

void TestJournalSearch::cleanup()
{
    m_connection.reset();
    m_env.reset();
}

void TestJournalSearch::queries_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids");

    // Each row holds a name, a query and the expected IDs in order. For "house", entry 3 has the
    // word in its name and comes first, then 9 (2025) and 1 (2008), newest first. For "-sea", the
    // seven entries without the word run by date from 9 (2025) down to 2 (2010). For "sea 2024",
    // entry 1 drops out because it is from 2008.
    const QList<std::tuple<const char*, QString, QList<qint64>>> rows{
        // Entries with the word in their name first, then newest first.
        {"one word", u"sea"_s, {4, 1}},
        {"name hits rank first", u"house"_s, {3, 9, 1}},
        {"letter case", u"SEA"_s, {4, 1}},
        {"accent typed, none stored", u"CAFÉ"_s, {2}},
        {"no accent typed, one stored", u"cafe"_s, {2}},
        {"last word as a prefix", u"grandm"_s, {3, 1}},
        {"every word must occur", u"house grandm"_s, {3, 1}},
        {"only the last word is a prefix", u"grandm house"_s, {}},
        {"phrase", u"\"grandmother's house\""_s, {3, 1}},
        {"phrase in another order", u"\"house grandmother\""_s, {}},
        {"excluded word", u"sea -horse"_s, {1}},
        {"excluded phrase", u"house -\"on a hill\""_s, {3, 1}},
        {"only an exclusion", u"-sea"_s, {9, 8, 3, 5, 6, 7, 2}},
        {"year", u"2024"_s, {4, 8, 3}},
        {"month", u"2024-03"_s, {8, 3}},
        {"month without its zero", u"2024-3"_s, {8, 3}},
        {"word and year", u"sea 2024"_s, {4}},
        {"no such month: words", u"2024-13"_s, {}},
        {"empty", QString(), {}},
        {"blanks", u"   "_s, {}},
        {"a lone quote", u"\""_s, {}},
        {"empty quotes", u"\"\""_s, {}},
        {"unmatched quote", u"sea\""_s, {4, 1}},
        {"unmatched opening quote", u"\"sea"_s, {4, 1}},
        {"operators are words", u"(brackets) AND OR NOT"_s, {8}},
        {"index syntax is words", u"NEAR(sea house)"_s, {}},
        {"column filter is words", u"{JournalName}:sea"_s, {}},
        {"star", u"*"_s, {}},
        {"star after a word", u"sea*"_s, {4, 1}},
        {"caret", u"^sea"_s, {4, 1}},
        {"a lone minus", u"-"_s, {}},
        {"SQL", u"'; DROP TABLE tblDreams; --"_s, {}},
        {"Cyrillic name", u"сон"_s, {5}},
        {"Cyrillic, other case", u"собака"_s, {5}},
        {"Greek, other case", u"ΣΠΊΤΙ"_s, {6}},
        {"Greek without its accent", u"σπιτι"_s, {6}},
        {"Greek capitals without accents", u"ΟΝΕΙΡΟ"_s, {6}},
        {"Greek prefix", u"θαλ"_s, {6}},
        {"Japanese word inside a sentence", u"夢"_s, {7}},
        {"Japanese, two words", u"大きな家 昨日"_s, {7}},
        {"Japanese excluded", u"house -夢"_s, {3, 9, 1}},
    };
    // Every row is added once per method, so index and scan must return the same IDs in the same
    // order.
    for (const Method method : {Method::Index, Method::Scan}) {
        const char* prefix = method == Method::Index ? "index" : "scan";
        for (const auto& [name, query, ids] : rows)
            QTest::addRow("%s: %s", prefix, name) << method << query << ids;
    }
}

void TestJournalSearch::queries()
{
    QFETCH(Method, method);
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);

    const JournalSearch search(*m_connection, method);
    // The query text goes through parse and then find, as a typed search would.
    QCOMPARE(idsOf(search.find(SearchQuery::parse(query))), ids);
}

void TestJournalSearch::hitsInAText_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits");

    // The x matches nothing, yet sea is still marked. Because x is the last word, sea is not a
    // prefix here, so "seas" stays unmarked.
    QTest::newRow("whole words, any case")
        << u"sea x"_s << u"Sea, seas and the SEA."_s << QStringList{u"Sea"_s, u"SEA"_s};
    // A query of one word is also its last word, so it matches as a prefix of both words.
    QTest::newRow("prefix") << u"gra"_s << u"A grand grandmother."_s
                            << QStringList{u"grand"_s, u"grandmother"_s};
    QTest::newRow("accents") << u"cafe"_s << u"Un café, un CAFÉ."_s
                             << QStringList{u"café"_s, u"CAFÉ"_s};
    // Words in a row, as the index reads a phrase: what lies between them is not a word.
    QTest::newRow("phrase") << u"\"old house\" x"_s << u"An old house, an old, house."_s
                            << QStringList{u"old house"_s, u"old, house"_s};
    // Only the words a match needs are marked, never an excluded one.
    QTest::newRow("excluded words are not marked")
        << u"sea -horse"_s << u"sea horse"_s << QStringList{u"sea"_s};
    // The phrase and the lone b overlap in the text, and they come back as one range.
    QTest::newRow("touching hits are one") << u"\"a b\" b"_s << u"a b"_s << QStringList{u"a b"_s};
    QTest::newRow("Japanese inside text")
        << u"夢"_s << u"昨日の夢を見た夢"_s << QStringList{u"夢"_s, u"夢"_s};
    // 𝒜 takes two UTF-16 units, and the range must cover whole characters; as the last word, 𝒜b
    // matches 𝒜bc as a prefix.
    QTest::newRow("beyond the basic plane") << u"𝒜b"_s << u"x 𝒜bc"_s << QStringList{u"𝒜bc"_s};
}

void TestJournalSearch::hitsInAText()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(QStringList, hits);

    QCOMPARE(marked(text, SearchQuery::parse(query).hitsIn(text)), hits);
}

void TestJournalSearch::snippetAroundTheFirstHit()
{
    // About 150 characters of filler come before the hit and after it, so the snippet must be cut
    // at both ends.
    const QString before = QString(u"word "_s).repeated(30);
    const QString text = before + u"the attic\nwas dark "_s + QString(u"more "_s).repeated(30);
    // The two 20s limit the piece around the hit; the checks below require an ellipsis at each cut
    // end, no newline and fewer than 60 characters.
    const SearchQuery::Snippet piece = SearchQuery::parse(u"attic"_s).snippet(text, 20, 20);
    QVERIFY(piece.text.startsWith(QChar(0x2026)));
    QVERIFY(piece.text.endsWith(QChar(0x2026)));
    QVERIFY(!piece.text.contains(QLatin1Char('\n')));
    QVERIFY(piece.text.size() < 60);
    QCOMPARE(marked(piece.text, piece.hits), QStringList{u"attic"_s});
    // Cut between words, never inside one.
    QVERIFY(piece.text.mid(1).startsWith(u"word "_s));

    // Without a hit and with the default limits, a short text comes back whole, with no ellipses
    // and no ranges.
    const SearchQuery::Snippet start = SearchQuery::parse(u"zzz"_s).snippet(u"Short text."_s);
    QCOMPARE(start.text, u"Short text."_s);
    QVERIFY(start.hits.empty());
}

void TestJournalSearch::existingJournalGainsItsIndexOnce()
{
    // Made by init; a second start finds it in place and changes nothing.
    QVERIFY(!JournalSearch::prepare(*m_connection));
    // The index prepared in initTestCase survived the file copy and matches the entries.
    QVERIFY(JournalSearch::indexIsSound(*m_connection));
    QString path = m_journal;
    const auto again = OpenDatabase(path);
    bool told = false;
    // The callback receives two counts; a prepare with nothing to do must never call it.
    QVERIFY(!JournalSearch::prepare(*again, [&](qint64, qint64) { told = true; }));
    QVERIFY(!told); // nothing to do, nothing told
    const JournalSearch search(*again, Method::Index);
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"coffee"_s))), QList<qint64>{2});
}

void TestJournalSearch::otherProgramsKeepTheIndexRight()
{
    // These writes go through TestEnvironment::exec, not this connection; the new row gets ID 10
    // after the nine sample entries.
    TestEnvironment::exec(m_journal, u"INSERT INTO tblDreams (Year, Month, Day, JournalName, "
                                     "JournalText) VALUES (2026, 1, 2, 'New', 'a zeppelin')"_s);
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET JournalText = 'a lighthouse' "
                                     "WHERE ID = 4"_s);
    TestEnvironment::exec(m_journal, u"DELETE FROM tblDreams WHERE ID = 1"_s);
    const JournalSearch search(*m_connection, Method::Index);
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"zeppelin"_s))), QList<qint64>{10});
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"lighthouse"_s))), QList<qint64>{4});
    // "horse" was only in entry 4's old text, and "flying" only in the deleted entry 1, so neither
    // may be found now.
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"horse"_s))), QList<qint64>{});
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"flying"_s))), QList<qint64>{});
    // After the insert, update and delete, the index still matches the entries.
    QVERIFY(JournalSearch::indexIsSound(*m_connection));
}

void TestJournalSearch::damagedIndexIsMadeAgainFromTheEntries()
{
    // An index entry for a text the journal does not hold.
    TestEnvironment::exec(m_journal, u"INSERT INTO tblDreamsSearch (rowid, JournalName, "
                                     "JournalText) VALUES (2, 'x', 'unicorn')"_s);
    const JournalSearch search(*m_connection, Method::Index);
    // indexIsSound notices the stray index row for ID 2.
    QVERIFY(!JournalSearch::indexIsSound(*m_connection));
    QList<qint64> told;
    // Each call passes how many entries are done; the sample journal holds nine.
    JournalSearch::rebuild(*m_connection, [&](qint64 done, qint64) { told.append(done); });
    QVERIFY(JournalSearch::indexIsSound(*m_connection));
    QCOMPARE(told.first(), 0);
    QCOMPARE(told.last(), 9);
    // After the rebuild, the stray text is gone and entry 2's real text is still found.
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"unicorn"_s))), QList<qint64>{});
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"coffee"_s))), QList<qint64>{2});
}

void TestJournalSearch::missingTriggerMeansAFullRebuild()
{
    // A tool dropped a trigger, then wrote: the index missed the write.
    TestEnvironment::exec(m_journal, u"DROP TRIGGER tblDreamsSearchUpdate"_s);
    // With the trigger gone, the index misses this new text for entry 4.
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET JournalText = 'a lighthouse' "
                                     "WHERE ID = 4"_s);
    // prepare finds the trigger missing, makes the index again and reports work done.
    QVERIFY(JournalSearch::prepare(*m_connection));
    QVERIFY(JournalSearch::indexIsSound(*m_connection));
    const JournalSearch search(*m_connection, Method::Index);
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"lighthouse"_s))), QList<qint64>{4});
}

void TestJournalSearch::withoutFullTextWritesStillWork()
{
    // Where SQLite lacks FTS5, the index's triggers would make every write fail: they go.
    QVERIFY(JournalSearch::prepare(*m_connection, Method::Scan));
    QVERIFY(!JournalSearch::prepare(*m_connection, Method::Scan));
    // addEntry returns the new entry's ID, which the scan must find.
    const qint64 id = TestEnvironment::addEntry(m_journal, 2026, 1, 1, u"x"_s, u"a zeppelin"_s);
    const JournalSearch scan(*m_connection, Method::Scan);
    QCOMPARE(idsOf(scan.find(SearchQuery::parse(u"zeppelin"_s))), QList<qint64>{id});
    // Back where it has FTS5, the index is made again and holds what was written meanwhile.
    QVERIFY(JournalSearch::prepare(*m_connection, Method::Index));
    const JournalSearch search(*m_connection, Method::Index);
    QCOMPARE(idsOf(search.find(SearchQuery::parse(u"zeppelin"_s))), QList<qint64>{id});
}

QTEST_GUILESS_MAIN(TestJournalSearch)
#include "tst_journalsearch.moc"
