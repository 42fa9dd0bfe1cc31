/*
 * Tests the keyword index of a dream journal without a window. The parts under test are
 * `SymbolVocabulary`'s word matching, `SymbolIndex`'s per-dream occurrence rows, summary and
 * backlog, and the `SymbolStatistics` and `RelatedDreams` readers. `init` gives each test its own
 * fresh journal and an open connection. Entries are written through `TestEnvironment` helpers, so
 * the index only learns of them through its backlog. The index is then brought current in the
 * fixed order `prepare`, `followDictionary`, `catchUp`. Most checks compare `describe()` lines, so
 * they fix both the counts and the order the statistics come back in.
 */
#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "fakes/TestEnvironment.h"
#include "symbols/RelatedDreams.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolStatistics.h"
#include "symbols/SymbolVocabulary.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The keywords most tests search with. They include a two-word phrase and Cyrillic and Greek
// words, so case folding, phrases and other scripts are all exercised by the same vocabulary.
const QStringList dictionary{u"cat"_s,         u"dog"_s,    u"house"_s,  u"snake"_s,
                             u"white horse"_s, u"собака"_s, u"θάλασσα"_s};

// One line per symbol: "keyword dreams first-last".
QStringList describe(const std::vector<SymbolStatistics::Symbol>& symbols,
                     const SymbolVocabulary& vocabulary)
{
    QStringList lines;
    // Lines keep the vector's order, so every comparison also checks the sort. The expected lists
    // put more dreams first and, on a tie, keys in byte order. Dates print as the yyyymmdd
    // integers the statistics hold, e.g. 5 March 2008 as 20080305.
    for (const SymbolStatistics::Symbol& symbol : symbols)
        lines.append(u"%1 %2 %3-%4"_s.arg(vocabulary.keyword(symbol.symbol))
                         .arg(symbol.dreams)
                         .arg(symbol.firstDate)
                         .arg(symbol.lastDate));
    return lines;
}

// Maps symbol indexes back to their shown keywords, so ranked results such as a monthly top or a
// related dream's shared symbols can be compared as readable strings.
QStringList keywordsOf(const std::vector<int>& symbols, const SymbolVocabulary& vocabulary)
{
    QStringList keywords;
    for (const int symbol : symbols)
        keywords.append(vocabulary.keyword(symbol));
    return keywords;
}

} // namespace

// The symbol index without a window: how it is made, kept current and read.
class TestSymbolIndex final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countsInEveryScript_data();
    void countsInEveryScript();
    void sameKeyIsOneSymbol();
    void existingJournalIsIndexedOnce();
    void countsFollowSaveUpdateAndDelete();
    void indexedWithinTheWritersTransaction();
    void writesOfOtherProgramsAreCaughtUp();
    void importLooksOnlyForTheNewSymbols();
    void removedKeywordLeavesTheStatistics();
    void renamedKeywordIsFoundAfresh();
    void stoppedCatchUpStaysConsistentAndResumes();
    void bulkWorkMakesTheSummaryInOnePass();
    void summaryLeftUnfinishedIsMadeAgain();
    void missingPartMeansARebuild();
    void hostileKeywordsAreValues();
    void statisticsFindKeysInEveryScript();
    void trendCoversTheLastTwelveMonths();
    void dreamsWithASymbolNewestFirst();
    void monthlyTopTen();
    void relatedDreamsInOrder();
    void relatedDreamsIgnoreRemovedSymbols();

private:
    // Writes a new entry through `TestEnvironment` rather than the index and returns its ID, so
    // every entry added here starts out waiting in the backlog.
    qint64 add(int year, int month, int day, const QString& name, const QString& text);
    // `set` is pasted into the SQL as a whole `SET` clause, e.g. "JournalText = 'A cat.'", so
    // callers supply their own quoting.
    void update(qint64 id, const QString& sql);
    // The default "today" of 12 December 2026 is the date the trend test builds its twelve months
    // around.
    std::vector<SymbolStatistics::Symbol> stats(const SymbolVocabulary& vocabulary,
                                                QDate today = QDate(2026, 12, 12));
    // Returns the first column of the first row as an integer. It serves both `count(*)` queries
    // and single stored values such as an `Occurrences` cell.
    qint64 count(const QString& sql);
    // Index complete for `vocabulary`.
    void catchUp(const SymbolVocabulary& vocabulary);

    // Holds the per-test databases and is recreated in every `init`.
    std::unique_ptr<TestEnvironment> m_env;
    // Path of the journal that the `TestEnvironment` helpers write to directly.
    QString m_journal;
    std::unique_ptr<Connection> m_connection;
    // Built once from `dictionary`. Tests that need another vocabulary construct their own instead
    // of changing this one.
    SymbolVocabulary m_vocabulary{dictionary};
};

void TestSymbolIndex::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // A fresh database set for each test function, so no test sees another's entries or index
    // tables.
    m_journal = m_env->freshDatabases() + u"/Dreams.dll"_s;
    QString path = m_journal;
    m_connection = OpenDatabase(path);
}

void TestSymbolIndex::cleanup()
{
    // The connection is dropped before the environment that made its database.
    m_connection.reset();
    m_env.reset();
}

qint64 TestSymbolIndex::add(int year, int month, int day, const QString& name, const QString& text)
{
    return TestEnvironment::addEntry(m_journal, year, month, day, name, text);
}

void TestSymbolIndex::update(qint64 id, const QString& set)
{
    // A direct SQL write. The index hears of it only if its triggers mark the entry, which is what
    // the backlog checks after an update rely on.
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET %1 WHERE ID = %2"_s.arg(set).arg(id));
}

std::vector<SymbolStatistics::Symbol> TestSymbolIndex::stats(const SymbolVocabulary& vocabulary,
                                                             QDate today)
{
    // A new `SymbolStatistics` on every call, so each read sees the index as it stands at that
    // moment.
    return SymbolStatistics(*m_connection).symbols(vocabulary, today);
}

qint64 TestSymbolIndex::count(const QString& sql)
{
    Cursor rs(*m_connection, sql);
    return rs.integer(0);
}

void TestSymbolIndex::catchUp(const SymbolVocabulary& vocabulary)
{
    // The return values of `prepare` and `followDictionary` are ignored here. They report whether
    // there was work to do, and that is false once the index and dictionary are already in place.
    SymbolIndex::prepare(*m_connection);
    SymbolIndex::followDictionary(*m_connection, vocabulary);
    QVERIFY(SymbolIndex::catchUp(*m_connection, vocabulary));
    // A catch-up that finished must leave nothing waiting.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
}

void TestSymbolIndex::countsInEveryScript_data()
{
    // Each row gives a text and the expected "keyword times" lines, in the order `count` returns
    // them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("counted");

    QTest::newRow("letter case") << u"A Cat, a CAT and a cat."_s << QStringList{u"cat 3"_s};
    // "Cats", "catalogue" and "dogma" only begin with a keyword, so nothing is counted.
    QTest::newRow("whole words only") << u"Cats, a catalogue, a dogma."_s << QStringList{};
    // The second "white  horse" has two spaces between the words, so only the first phrase
    // matches.
    QTest::newRow("phrase") << u"A white horse and a white  horse."_s
                            << QStringList{u"white horse 1"_s};
    // "СОБАКА" folds to the keyword; "собаками" is a longer word and does not count, giving 1.
    QTest::newRow("Cyrillic") << u"Мне снилась СОБАКА и собаками."_s << QStringList{u"собака 1"_s};
    // The accented capitals in "ΘΆΛΑΣΣΑ" fold to "θάλασσα", so both spellings count, giving 2.
    QTest::newRow("Greek") << u"Η ΘΆΛΑΣΣΑ ήταν ήρεμη· θάλασσα."_s << QStringList{u"θάλασσα 2"_s};
    // As in the analysis: a run of ideographs is one word.
    QTest::newRow("Japanese") << u"夢の中でcatを見た。 cat"_s << QStringList{u"cat 1"_s};
    // A combining acute typed after α matches the precomposed ά in the keyword.
    QTest::newRow("accent typed after its letter")
        << u"θα\u0301λασσα"_s << QStringList{u"θάλασσα 1"_s};
}

void TestSymbolIndex::countsInEveryScript()
{
    QFETCH(QString, text);
    QFETCH(QStringList, counted);
    QStringList found;
    // `count` yields (symbol index, times) pairs, and only symbols that occur at least once
    // appear.
    for (const auto& [symbol, times] : m_vocabulary.count(text))
        found.append(u"%1 %2"_s.arg(m_vocabulary.keyword(symbol)).arg(times));
    QCOMPARE(found, counted);
}

void TestSymbolIndex::sameKeyIsOneSymbol()
{
    // "Cat", "cat" and "CAT" fold to one key, so four keywords make two symbols: 0 for the cat
    // forms and 1 for "dog".
    const SymbolVocabulary vocabulary(QStringList{u"Cat"_s, u"cat"_s, u"CAT"_s, u"dog"_s});
    QCOMPARE(vocabulary.size(), 2);
    QCOMPARE(vocabulary.keyword(0), u"Cat"_s); // shown as the first
    // Both "cat" and "CAT" count toward symbol 0, giving (0, 2), then (1, 1) for "dog".
    QCOMPARE(vocabulary.count(u"cat dog CAT"_s),
             (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    // Lookup takes a folded key, so any letter case of "cat" finds symbol 0.
    QCOMPARE(vocabulary.find(KeywordMatcher::foldedKey(u"cAT"_s)), std::optional<int>(0));
}

void TestSymbolIndex::existingJournalIsIndexedOnce()
{
    // Three existing entries: one with two cats and a dog, one with a house, a snake and a cat,
    // and one with no keyword at all.
    add(2008, 3, 5, u"Garden"_s, u"A cat and a dog in the garden; the cat ran."_s);
    add(2024, 3, 9, u"Old house"_s, u"The house, a snake and a cat."_s);
    add(2010, 1, 5, u"Nothing"_s, u"Nothing at all."_s);
    QVERIFY(!SymbolIndex::exists(*m_connection));

    QVERIFY(SymbolIndex::prepare(*m_connection));
    QVERIFY(SymbolIndex::exists(*m_connection));
    // `prepare` on a journal that already has entries puts every one of them in the backlog,
    // including the one without keywords.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 3);
    QVERIFY(stats(m_vocabulary).empty()); // nothing told before it is indexed

    QVERIFY(SymbolIndex::followDictionary(*m_connection, m_vocabulary));
    QList<qint64> reported;
    // The callback receives (done, total) pairs. The first pair starts at done 0 and the last is
    // (3, 3), which the three checks below read from the flattened list.
    QVERIFY(SymbolIndex::catchUp(*m_connection, m_vocabulary,
                                 [&](qint64 done, qint64 total) { reported << done << total; }));
    QCOMPARE(reported.first(), 0);
    QCOMPARE(reported.last(), 3);
    QCOMPARE(reported.at(reported.size() - 2), 3);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 2 20080305-20240309"_s, u"dog 1 20080305-20080305"_s,
                          u"house 1 20240309-20240309"_s, u"snake 1 20240309-20240309"_s}));
    // Occurrences are stored per dream under the folded key: entry 1 mentions "cat" twice.
    QCOMPARE(count(u"SELECT Occurrences FROM tblSymbolIndex WHERE DreamID = 1 AND "
                   "Keyword = 'cat'"_s),
             2);

    // In place: made once, and nothing to do again.
    QVERIFY(!SymbolIndex::prepare(*m_connection));
    // Both calls report false on the second run because the index and its dictionary are already
    // current.
    QVERIFY(!SymbolIndex::followDictionary(*m_connection, m_vocabulary));
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary).size(), 4);
}

void TestSymbolIndex::countsFollowSaveUpdateAndDelete()
{
    catchUp(m_vocabulary);
    // Indexes just the given IDs, as a save would, instead of a full catch-up.
    const auto indexed = [this](qint64 id) {
        SymbolIndex::indexEntries(*m_connection, m_vocabulary, {id});
    };

    const qint64 first = add(2008, 3, 5, u"Garden"_s, u"A cat and a dog."_s);
    // The new entry waits in the backlog until it is indexed.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 1);
    indexed(first);
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
    const qint64 second = add(2024, 3, 9, u"Old house"_s, u"A cat in the house."_s);
    indexed(second);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 2 20080305-20240309"_s, u"dog 1 20080305-20080305"_s,
                          u"house 1 20240309-20240309"_s}));

    // Update: the dog goes, a snake comes, the cat stays.
    update(first, u"JournalText = 'A cat and a snake.'"_s);
    // Re-indexing replaces the entry's rows: dog drops out, snake is added, and cat keeps two
    // dreams.
    indexed(first);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 2 20080305-20240309"_s, u"house 1 20240309-20240309"_s,
                          u"snake 1 20080305-20080305"_s}));
    // A new date moves the first and last dates.
    update(first, u"Year = 2025, Month = 1, Day = 2"_s);
    // Entry 1 now dates 2025-01-02, so cat's range becomes 20240309-20250102 and snake's first and
    // last dates follow the entry.
    indexed(first);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 2 20240309-20250102"_s, u"house 1 20240309-20240309"_s,
                          u"snake 1 20250102-20250102"_s}));
    // A new name changes nothing of the index.
    update(second, u"JournalName = 'Renamed'"_s);
    // Only the name changed, so the entry does not enter the backlog.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);

    TestEnvironment::exec(m_journal, u"DELETE FROM tblDreams WHERE ID = %1"_s.arg(second));
    // Indexing a deleted ID removes its rows, and the counts drop to the remaining entry.
    indexed(second);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 1 20250102-20250102"_s, u"snake 1 20250102-20250102"_s}));
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolIndex WHERE DreamID = %1"_s.arg(second)), 0);
    // Entries not waiting are left alone.
    indexed(first);
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
}

void TestSymbolIndex::indexedWithinTheWritersTransaction()
{
    const SymbolVocabulary* const vocabulary = &m_vocabulary;
    // Updates an entry and indexes it inside one `AtomicTransaction`. The vocabulary comes through
    // a callback, so the index asks for it only when it has work to do. When `commit` is false the
    // transaction is left uncommitted.
    const auto within = [&](qint64 id, bool commit, const SymbolVocabulary* symbols) {
        AtomicTransaction transaction(*m_connection);
        Statement(*m_connection, u"UPDATE tblDreams SET JournalText = 'A snake and a dog.' "_s
                                 u"WHERE ID = ?"_s)
            .run({id});
        // Returns whether the index wrote rows within the writer's transaction.
        const bool indexed =
            SymbolIndex::indexWithinTransaction(*m_connection, [&] { return symbols; }, {id});
        if (commit)
            transaction.commit();
        return indexed;
    };
    const qint64 id = add(2008, 3, 5, u"Garden"_s, u"A cat."_s);
    // No index made yet: nothing to keep, and no vocabulary asked for.
    QVERIFY(!within(id, true, nullptr));

    catchUp(m_vocabulary);
    QVERIFY(within(id, true, vocabulary));
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"dog 1 20080305-20080305"_s, u"snake 1 20080305-20080305"_s}));

    // The writer's rollback takes the index's rows with it.
    update(id, u"JournalText = 'A cat.'"_s);
    catchUp(m_vocabulary);
    // Not committed: the text stays "A cat." and so does the index, with no snake or dog rows.
    QVERIFY(within(id, false, vocabulary));
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 1 20080305-20080305"_s}));

    // A failing index leaves the writer's own write standing, and the entry waiting.
    TestEnvironment::exec(m_journal, u"CREATE TRIGGER refuse BEFORE INSERT ON tblSymbolIndex "_s
                                     u"BEGIN SELECT RAISE(ABORT, 'no room'); END"_s);
    // The failure is logged as a warning that mentions the catch-up and the trigger's message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"left to catch up.*no room"_s));
    QVERIFY(!within(id, true, vocabulary));
    // The writer still commits its text, and the entry stays in the backlog for a later catch-up.
    QCOMPARE(count(u"SELECT count(*) FROM tblDreams WHERE JournalText LIKE 'A snake%'"_s), 1);
    QCOMPARE(SymbolIndex::backlog(*m_connection), 1);
    TestEnvironment::exec(m_journal, u"DROP TRIGGER refuse"_s);
    catchUp(m_vocabulary);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"dog 1 20080305-20080305"_s, u"snake 1 20080305-20080305"_s}));
}

void TestSymbolIndex::writesOfOtherProgramsAreCaughtUp()
{
    add(2008, 3, 5, u"Garden"_s, u"A dog."_s);
    catchUp(m_vocabulary);
    // Written as an older release or another program would: only the triggers know.
    add(2009, 4, 6, u"Later"_s, u"Another dog, and a house."_s);
    // Both the new entry and the changed text of entry 1 reach the backlog only through triggers,
    // giving 2.
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET JournalText = 'A cat.' WHERE ID = 1"_s);
    QCOMPARE(SymbolIndex::backlog(*m_connection), 2);
    catchUp(m_vocabulary);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 1 20080305-20080305"_s, u"dog 1 20090406-20090406"_s,
                          u"house 1 20090406-20090406"_s}));
}

void TestSymbolIndex::importLooksOnlyForTheNewSymbols()
{
    // "bear" and "fox" are not in `dictionary` yet, so the first catch-up records only cat rows
    // for these entries.
    add(2008, 3, 5, u"Garden"_s, u"A cat, a bear and a fox."_s);
    add(2009, 4, 6, u"Woods"_s, u"The fox and the FOX; a cat."_s);
    add(2010, 5, 7, u"Town"_s, u"A bear in town."_s);
    catchUp(m_vocabulary);
    // A value the matcher would never find: it stays only if "cat" is not looked for again.
    TestEnvironment::exec(m_journal, u"UPDATE tblSymbolIndex SET Occurrences = 99 "
                                     "WHERE Keyword = 'cat' AND DreamID = 1"_s);

    // The imported vocabulary keeps every old keyword and adds two new ones.
    QStringList more = dictionary;
    more << u"fox"_s << u"bear"_s;
    const SymbolVocabulary imported(more);
    QVERIFY(SymbolIndex::followDictionary(*m_connection, imported));
    // All three entries wait again, but the 99 check below shows only the new symbols are searched
    // for in them.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 3); // every entry looked through
    // A save meanwhile indexes its entry with every symbol.
    const qint64 saved = add(2011, 6, 8, u"Saved"_s, u"A fox and a cat."_s);
    // An entry saved during the import is indexed with the full imported vocabulary, so its cat
    // and fox both count.
    SymbolIndex::indexEntries(*m_connection, imported, {saved});
    QVERIFY(SymbolIndex::catchUp(*m_connection, imported));
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);

    // cat: entries 1, 2 and the saved one, giving 3. fox: 1, 2 and saved, giving 3. bear: entries
    // 1 and 3, giving 2.
    QCOMPARE(describe(stats(imported), imported),
             (QStringList{u"cat 3 20080305-20110608"_s, u"fox 3 20080305-20110608"_s,
                          u"bear 2 20080305-20100507"_s}));
    // "fox" and "FOX" in entry 2 both count, giving 2.
    QCOMPARE(count(u"SELECT Occurrences FROM tblSymbolIndex WHERE Keyword = 'fox' AND "
                   "DreamID = 2"_s),
             2);
    QCOMPARE(count(u"SELECT Occurrences FROM tblSymbolIndex WHERE Keyword = 'cat' AND "
                   "DreamID = 1"_s),
             99);
}

void TestSymbolIndex::removedKeywordLeavesTheStatistics()
{
    add(2008, 3, 5, u"Garden"_s, u"A cat and a dog."_s);
    add(2009, 4, 6, u"Walk"_s, u"A dog."_s);
    catchUp(m_vocabulary);

    QStringList fewer = dictionary;
    fewer.removeAll(u"dog"_s);
    const SymbolVocabulary withoutDog(fewer);
    // Gone at once, before the index follows the dictionary.
    QCOMPARE(describe(stats(withoutDog), withoutDog), QStringList{u"cat 1 20080305-20080305"_s});
    // Following the smaller dictionary deletes dog's rows from both the index and the summary.
    QVERIFY(SymbolIndex::followDictionary(*m_connection, withoutDog));
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolIndex WHERE Keyword = 'dog'"_s), 0);
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolSummary WHERE Keyword = 'dog'"_s), 0);

    // Back in the dictionary, it is looked for again, also in entries written meanwhile.
    add(2010, 5, 7, u"Again"_s, u"Two dogs, one dog."_s);
    // Indexed while dog is absent, so the new entry gets no dog row until dog returns.
    catchUp(withoutDog);
    catchUp(m_vocabulary);
    // Restoring dog searches every entry again: entries 1, 2 and 3 give 3 dreams. "dogs" is not
    // counted, but "dog" is.
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"dog 3 20080305-20100507"_s, u"cat 1 20080305-20080305"_s}));
}

void TestSymbolIndex::renamedKeywordIsFoundAfresh()
{
    add(2008, 3, 5, u"Garden"_s, u"A dog and a hound."_s);
    add(2009, 4, 6, u"Walk"_s, u"A hound, another hound."_s);
    catchUp(m_vocabulary);

    QStringList renamed = dictionary;
    // "dog" is replaced in place by "Hound". Its symbol's folded key changes to "hound", which has
    // no rows yet.
    renamed.replace(renamed.indexOf(u"dog"_s), u"Hound"_s);
    const SymbolVocabulary after(renamed);
    catchUp(after);
    // Entry 1 and entry 2 both mention "hound", giving 2 dreams. The shown keyword keeps the
    // dictionary's capital H.
    QCOMPARE(describe(stats(after), after), QStringList{u"Hound 2 20080305-20090406"_s});
    QCOMPARE(count(u"SELECT Occurrences FROM tblSymbolIndex WHERE Keyword = 'hound' AND "
                   "DreamID = 2"_s),
             2);
}

void TestSymbolIndex::stoppedCatchUpStaysConsistentAndResumes()
{
    // More entries than one step takes.
    TestEnvironment::exec(
        m_journal, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                   "INSERT INTO tblDreams (Year, Month, Day, JournalName, JournalText) "
                   "SELECT 2000 + i % 20, 1 + i % 12, 1 + i % 28, 'Entry ' || i, "
                   "'A cat' || CASE WHEN i % 3 = 0 THEN ' and a dog' ELSE '' END FROM n"_s);
    QVERIFY(SymbolIndex::prepare(*m_connection));
    SymbolIndex::followDictionary(*m_connection, m_vocabulary);
    int steps = 0;
    // A batch a step; stopped before the second.
    QVERIFY(!SymbolIndex::catchUp(
        *m_connection, m_vocabulary, {}, [&] { return steps++ == 1; },
        std::chrono::milliseconds(0)));
    const qint64 left = SymbolIndex::backlog(*m_connection);
    QVERIFY2(left > 0 && left < 450, qPrintable(QString::number(left)));
    // What is done is whole: each summary counts the rows there are.
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolSummary s WHERE Dreams <> "
                   "(SELECT count(*) FROM tblSymbolIndex i WHERE i.Keyword = s.Keyword)"_s),
             0);
    // cat is in every entry, so its dream count equals the entries done: 450 minus those left.
    QCOMPARE(count(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'cat'"_s), 450 - left);

    // Resumes where the stopped run ended and finishes everything.
    QVERIFY(SymbolIndex::catchUp(*m_connection, m_vocabulary));
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 450 20000101-20191228"_s, u"dog 150 20000101-20190428"_s}));
}

void TestSymbolIndex::bulkWorkMakesTheSummaryInOnePass()
{
    // 1200 entries, every fourth with a dog, which is enough to reach the bulk threshold.
    TestEnvironment::exec(
        m_journal,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
        "INSERT INTO tblDreams (Year, Month, Day, JournalName, JournalText) "
        "SELECT 2000 + i % 20, 1 + i % 12, 1 + i % 28, 'Entry ' || i, "
        "'A cat' || CASE WHEN i % 4 = 0 THEN ' and a dog' ELSE '' END FROM n"_s);
    QVERIFY(SymbolIndex::prepare(*m_connection));
    SymbolIndex::followDictionary(*m_connection, m_vocabulary);
    QVERIFY(SymbolIndex::backlog(*m_connection) >= SymbolIndex::bulkWork);
    int steps = 0;
    // Stops on the third call of the stop callback.
    QVERIFY(!SymbolIndex::catchUp(
        *m_connection, m_vocabulary, {}, [&] { return steps++ == 2; },
        std::chrono::milliseconds(0)));
    // Stopped half-way, the summary still counts exactly the rows written.
    QCOMPARE(count(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'cat'"_s), 400);
    QCOMPARE(count(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'dog'"_s), 100);
    // No state row is left behind, so a stopped bulk pass leaves nothing marked for rebuilding.
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolState"_s), 0);
    QVERIFY(SymbolIndex::exists(*m_connection));
    // 1200 entries minus the 400 done leaves 800 waiting.
    QCOMPARE(SymbolIndex::backlog(*m_connection), 800);

    QVERIFY(SymbolIndex::catchUp(*m_connection, m_vocabulary));
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 1200 20000101-20191228"_s, u"dog 300 20000101-20160925"_s}));
}

void TestSymbolIndex::summaryLeftUnfinishedIsMadeAgain()
{
    add(2008, 3, 5, u"Garden"_s, u"A cat and a dog."_s);
    add(2009, 4, 6, u"Walk"_s, u"A dog."_s);
    catchUp(m_vocabulary);
    // As a program ended in the middle of bulk work leaves it.
    TestEnvironment::exec(m_journal, u"INSERT INTO tblSymbolState VALUES ('SummaryStale', 1)"_s);
    TestEnvironment::exec(m_journal, u"UPDATE tblSymbolSummary SET Dreams = 99"_s);
    QCOMPARE(SymbolIndex::backlog(*m_connection), 1);
    // A save meanwhile writes its rows and leaves the summary to the catch-up.
    update(2, u"JournalText = 'A cat.'"_s);
    // The save indexes its entry and returns 1, but it leaves the stale summary to the catch-up.
    QCOMPARE(SymbolIndex::indexEntries(*m_connection, m_vocabulary, {2}), 1);
    QVERIFY(SymbolIndex::catchUp(*m_connection, m_vocabulary));
    QCOMPARE(SymbolIndex::backlog(*m_connection), 0);
    // The summary is recomputed from the rows: cat in entries 1 and 2, dog only in entry 1.
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"cat 2 20080305-20090406"_s, u"dog 1 20080305-20080305"_s}));
}

void TestSymbolIndex::missingPartMeansARebuild()
{
    add(2008, 3, 5, u"Garden"_s, u"A cat."_s);
    catchUp(m_vocabulary);
    // Without this trigger, text updates would go unmarked, so the index no longer counts as
    // existing.
    TestEnvironment::exec(m_journal, u"DROP TRIGGER tblSymbolPendingUpdate"_s);
    // Writes may have gone unnoticed: everything is indexed afresh.
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET JournalText = 'A dog.'"_s);
    QVERIFY(!SymbolIndex::exists(*m_connection));
    // `prepare` builds the index again and puts all entries in the backlog, here the single entry.
    QVERIFY(SymbolIndex::prepare(*m_connection));
    QCOMPARE(SymbolIndex::backlog(*m_connection), 1);
    catchUp(m_vocabulary);
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             QStringList{u"dog 1 20080305-20080305"_s});
}

void TestSymbolIndex::hostileKeywordsAreValues()
{
    // Keywords containing a quote, SQL text and "%" must be stored and compared as plain values.
    const SymbolVocabulary odd(
        QStringList{u"don't"_s, u"x'); DROP TABLE tblDreams; --"_s, u"%"_s, u"cat"_s});
    add(2008, 3, 5, u"Quotes"_s, u"I don't know: x'); DROP TABLE tblDreams; -- 100% a cat"_s);
    catchUp(odd);
    // "%" finds no word in "100%", so only three symbols are listed.
    QCOMPARE(describe(stats(odd), odd),
             (QStringList{u"don't 1 20080305-20080305"_s,
                          u"x'); DROP TABLE tblDreams; -- 1 20080305-20080305"_s,
                          u"cat 1 20080305-20080305"_s}));
    // `key(1)` gives the stored key of the SQL-like keyword, and the lookup finds its one dream.
    QCOMPARE(SymbolStatistics(*m_connection).dreamsWith(odd.key(1)).size(), std::size_t(1));
}

void TestSymbolIndex::statisticsFindKeysInEveryScript()
{
    // Keys are read in the order SQLite sorts their bytes, and matched with the dictionary's.
    add(2008, 3, 5, u"Sea"_s, u"Η θάλασσα, a white horse and a CAT."_s);
    add(2009, 4, 6, u"Dog"_s, u"Собака и θάλασσα."_s);
    catchUp(m_vocabulary);
    // θάλασσα leads with two dreams. The single-dream keys follow in byte order: Latin before
    // Cyrillic.
    QCOMPARE(describe(stats(m_vocabulary), m_vocabulary),
             (QStringList{u"θάλασσα 2 20080305-20090406"_s, u"cat 1 20080305-20080305"_s,
                          u"white horse 1 20080305-20080305"_s, u"собака 1 20090406-20090406"_s}));
}

void TestSymbolIndex::trendCoversTheLastTwelveMonths()
{
    // The 31 December 2025 entry falls outside the twelve months but still counts toward the five
    // dreams.
    add(2025, 12, 31, u"Too early"_s, u"A cat."_s);
    add(2026, 1, 1, u"First month"_s, u"A cat."_s);
    add(2026, 1, 20, u"First month again"_s, u"A cat and a cat."_s);
    add(2026, 7, 4, u"Summer"_s, u"A cat."_s);
    add(2026, 12, 12, u"Today"_s, u"A cat."_s);
    catchUp(m_vocabulary);
    const auto symbols = stats(m_vocabulary, QDate(2026, 12, 12));
    QCOMPARE(symbols.size(), std::size_t(1));
    // Slots run from January to December 2026 and count dreams, not occurrences: the January dream
    // with two cats adds 1, giving 2 with the other January dream.
    const std::array<qint64, 12> expected{2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QCOMPARE(symbols.front().trend, expected);
    QCOMPARE(symbols.front().dreams, 5);
}

void TestSymbolIndex::dreamsWithASymbolNewestFirst()
{
    const qint64 a = add(2008, 3, 5, u"Old"_s, u"A cat."_s);
    const qint64 b = add(2024, 3, 9, u"New"_s, u"Cat, cat, cat."_s);
    const qint64 c = add(2024, 3, 9, u"Same day, later"_s, u"A cat."_s);
    add(2020, 1, 1, u"None"_s, u"A dog."_s);
    catchUp(m_vocabulary);
    using Dream = SymbolStatistics::Dream;
    // Newest date first. Same-date entries come by higher ID first, so c precedes b. Each item
    // holds the ID, date, name and occurrences.
    QCOMPARE(SymbolStatistics(*m_connection).dreamsWith(u"cat"_s),
             (std::vector<Dream>{{c, 20240309, u"Same day, later"_s, 1},
                                 {b, 20240309, u"New"_s, 3},
                                 {a, 20080305, u"Old"_s, 1}}));
    QVERIFY(SymbolStatistics(*m_connection).dreamsWith(u"snake"_s).empty());
}

void TestSymbolIndex::monthlyTopTen()
{
    // Twelve symbols; "s1" in one dream, ..., "s12" in twelve, all within March and April 2024,
    // and "s12" in many more outside the range.
    QStringList keywords;
    for (int s = 1; s <= 12; ++s)
        keywords.append(u"s%1"_s.arg(s));
    const SymbolVocabulary vocabulary(keywords);
    // Dream n contains s_n through s12, so s_k appears in k dreams. Even dreams fall in March, odd
    // ones in April, on day n.
    for (int dream = 1; dream <= 12; ++dream) {
        QString text;
        for (int s = dream; s <= 12; ++s)
            text += u"s%1 "_s.arg(s);
        add(2024, dream % 2 == 0 ? 3 : 4, dream, u"Dream %1"_s.arg(dream), text);
    }
    // Five 2023 entries with only s1. They lie outside the requested months and do not lift it
    // into the top ten.
    for (int extra = 0; extra < 5; ++extra)
        add(2023, 1, 1 + extra, u"Outside"_s, u"s1"_s);
    catchUp(vocabulary);

    // The range ends 2024-05-31 and starts 2024-02-01, giving four months: February through May.
    const SymbolStatistics::MonthlyTop top =
        SymbolStatistics(*m_connection)
            .monthlyTop(vocabulary, QDate(2024, 5, 31), QDate(2024, 2, 1));
    QCOMPARE(top.firstMonth, QDate(2024, 2, 1));
    QCOMPARE(top.months, 4);
    QCOMPARE(keywordsOf(top.symbols, vocabulary),
             (QStringList{u"s12"_s, u"s11"_s, u"s10"_s, u"s9"_s, u"s8"_s, u"s7"_s, u"s6"_s, u"s5"_s,
                          u"s4"_s, u"s3"_s}));
    // s12 is in every dream: six in March, six in April; s3 in dreams 1 to 3.
    QCOMPARE(top.dreams.front(), (std::vector<qint64>{0, 6, 6, 0}));
    // s3 is in dreams 1 to 3: dream 2 in March gives 1, dreams 1 and 3 in April give 2.
    QCOMPARE(top.dreams.back(), (std::vector<qint64>{0, 1, 2, 0}));
    // The first and last months holding any entry, each as its first day: January 2023 to April
    // 2024.
    QCOMPARE(SymbolStatistics(*m_connection).journalMonths(),
             (std::optional<std::pair<QDate, QDate>>{{QDate(2023, 1, 1), QDate(2024, 4, 1)}}));
}

void TestSymbolIndex::relatedDreamsInOrder()
{
    QStringList keywords;
    for (const char* each : {"cat", "dog", "snake", "house", "river", "moon"})
        keywords.append(QString::fromLatin1(each));
    const SymbolVocabulary vocabulary(keywords);
    // "cat" and "house" are common; "snake" and "moon" rare.
    const qint64 shown = add(2024, 1, 1, u"Shown"_s, u"cat house snake moon"_s);
    const qint64 rare = add(2020, 1, 1, u"Shares the rare ones"_s, u"snake moon"_s);
    const qint64 common = add(2021, 1, 1, u"Shares the common ones"_s, u"cat house"_s);
    const qint64 oneRare = add(2022, 1, 1, u"One rare"_s, u"snake"_s);
    const qint64 oneCommon = add(2023, 1, 1, u"One common"_s, u"cat"_s);
    const qint64 oneCommonNewer = add(2023, 6, 1, u"One common, newer"_s, u"cat"_s);
    for (int i = 0; i < 3; ++i) {
        add(2019, 1, 1 + i, u"Filler"_s, u"cat dog"_s);
        add(2019, 2, 1 + i, u"Filler"_s, u"house river"_s);
    }
    add(2019, 3, 1, u"Unrelated"_s, u"dog river"_s);
    catchUp(vocabulary);

    const auto symbols = vocabulary.count(u"cat house snake moon"_s);
    // Returns at most 5 related dreams. Sharing rare symbols ranks above sharing common ones, and
    // more shared symbols rank higher.
    const std::vector<RelatedDreams::Dream> related =
        RelatedDreams::find(*m_connection, vocabulary, symbols, shown, 5);
    QList<qint64> ids;
    for (const RelatedDreams::Dream& dream : related)
        ids.append(dream.id);
    // Equal dreams: the newer first.
    QCOMPARE(ids, (QList<qint64>{rare, common, oneRare, oneCommonNewer, oneCommon}));
    QVERIFY(related.front().score > related.back().score);
    QVERIFY(related.front().score <= 1.0);
    QCOMPARE(keywordsOf(related.front().shared, vocabulary).size(), 2);
    QCOMPARE(related.front().name, u"Shares the rare ones"_s);
    QCOMPARE(related.front().date, 20200101);

    // The dream itself is never related to itself; a dream sharing nothing is not related.
    const std::vector<RelatedDreams::Dream> all =
        RelatedDreams::find(*m_connection, vocabulary, symbols, shown, 100);
    // 13 entries without the shown one leave 12. "dog river" shares none of its symbols and is
    // dropped, leaving 11.
    QCOMPARE(all.size(), std::size_t(11));
    QVERIFY(std::none_of(all.begin(), all.end(), [&](const auto& d) { return d.id == shown; }));
    // With no symbols there is nothing to relate, whatever the limit.
    QVERIFY(RelatedDreams::find(*m_connection, vocabulary, {}, std::nullopt).empty());
    // An unsaved text finds the stored dream holding the same symbols first.
    QCOMPARE(RelatedDreams::find(*m_connection, vocabulary, symbols, std::nullopt, 1).front().id,
             shown);
}

void TestSymbolIndex::relatedDreamsIgnoreRemovedSymbols()
{
    const qint64 shown = add(2024, 1, 1, u"Shown"_s, u"cat snake"_s);
    const qint64 snake = add(2020, 1, 1, u"Snake"_s, u"snake"_s);
    const qint64 cat = add(2021, 1, 1, u"Cat"_s, u"cat"_s);
    // The index still holds snake rows because the smaller dictionary is never followed.
    catchUp(m_vocabulary);
    QStringList fewer = dictionary;
    fewer.removeAll(u"snake"_s);
    const SymbolVocabulary withoutSnake(fewer);
    const auto related =
        RelatedDreams::find(*m_connection, withoutSnake, withoutSnake.count(u"cat snake"_s), shown);
    QCOMPARE(related.size(), std::size_t(1));
    QCOMPARE(related.front().id, cat);
    Q_UNUSED(snake);
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSymbolIndex)
#include "tst_symbolindex.moc"
