/*
 * Runs SymbolIndexer against a fresh journal and dictionary, then checks both what it reports and
 * what it leaves in the journal's symbol tables. Each test builds an indexer through makeIndexer,
 * which routes its progressed, finished and failed signals into m_told through a receiver object
 * on the test thread. Work is requested with catchUp, indexEntries or cancel. QTRY_* macros spin
 * the event loop until the reports arrive, and query then reads the tables back on a connection of
 * its own.
 */
#include "data/Connection.h"
#include "data/Cursor.h"
#include "fakes/TestEnvironment.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolIndexer.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What an indexer told, received on the test's thread as a window would receive it.
struct Told {
    // Each (done, total) pair in arrival order; the tests expect done to start at zero and never
    // go back.
    QList<QPair<qint64, qint64>> progress;
    QList<QPair<bool, bool>> finished; // (complete, cancelled)
    // The third finished argument, one entry per finished signal, kept parallel to finished.
    QList<bool> changed;
    QStringList failures;
};

// Receiver is the context of every connection, so the lambdas run on its thread and are
// disconnected once receiver is destroyed.
void listen(SymbolIndexer& indexer, QObject& receiver, Told& told)
{
    QObject::connect(&indexer, &SymbolIndexer::progressed, &receiver,
                     [&told](qint64 done, qint64 total) {
                         told.progress.append({done, total});
                     });
    QObject::connect(&indexer, &SymbolIndexer::finished, &receiver,
                     [&told](bool complete, bool cancelled, bool changed) {
                         told.finished.append({complete, cancelled});
                         told.changed.append(changed);
                     });
    QObject::connect(&indexer, &SymbolIndexer::failed, &receiver,
                     [&told](const QString& message) { told.failures.append(message); });
}

} // namespace

// The symbol index kept on a thread of its own.
class TestSymbolIndexer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void catchUpMakesTheIndexWithProgress();
    void cancelledCatchUpResumesWhenAskedAgain();
    void entriesAreIndexedOnlyOnceTheIndexExists();
    void dictionaryChangesAreFollowed();
    void closingWhileWorkingIsSafe();
    void failureNamesTheFile();

private:
    void addEntries(int count);
    qint64 query(const QString& sql);
    std::unique_ptr<SymbolIndexer> makeIndexer(const QString& journal = {});

    std::unique_ptr<TestEnvironment> m_env;
    QString m_journal;
    QString m_dictionary;
    Told m_told;
    std::unique_ptr<QObject> m_receiver;
};

void TestSymbolIndexer::init()
{
    // Each test gets its own databases folder, so rows written by one test never reach the next.
    m_env = std::make_unique<TestEnvironment>();
    const QString folder = m_env->freshDatabases();
    m_journal = folder + u"/Dreams.dll"_s;
    m_dictionary = folder + u"/keywords.dll"_s;
    m_told = {};
    m_receiver = std::make_unique<QObject>();
}

void TestSymbolIndexer::cleanup()
{
    // The receiver goes first, dropping every connection into m_told before the environment's
    // files go.
    m_receiver.reset();
    m_env.reset();
}

// Row i (1 to count) gets 'A cat', plus ' and a dog' when i is even, so 450 entries give 450 cat
// dreams and 225 dog dreams.
void TestSymbolIndexer::addEntries(int count)
{
    // The shipped dictionary has "cat" and "dog".
    TestEnvironment::exec(
        m_journal,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO tblDreams (Year, Month, Day, JournalName, JournalText) "
        "SELECT 2000 + i % 20, 1 + i % 12, 1 + i % 28, 'Entry ' || i, "
        "'A cat' || CASE WHEN i % 2 = 0 THEN ' and a dog' ELSE '' END FROM n"_s.arg(count));
}

qint64 TestSymbolIndexer::query(const QString& sql)
{
    QString path = m_journal;
    // A connection opened anew for each call and dropped on return.
    const auto connection = OpenDatabase(path);
    Cursor rs(*connection, sql);
    return rs.integer(0);
}

std::unique_ptr<SymbolIndexer> TestSymbolIndexer::makeIndexer(const QString& journal)
{
    // An empty argument means the test's own journal; failureNamesTheFile passes a path that
    // cannot be opened.
    auto indexer =
        std::make_unique<SymbolIndexer>(journal.isEmpty() ? m_journal : journal, m_dictionary);
    // Connected before any work is asked for, so the first progress report is caught.
    listen(*indexer, *m_receiver, m_told);
    return indexer;
}

void TestSymbolIndexer::catchUpMakesTheIndexWithProgress()
{
    addEntries(450);
    const auto indexer = makeIndexer();
    indexer->catchUp();
    // Busy is reported at once, before anything from the indexer's thread has been received.
    QVERIFY(indexer->isBusy());
    QTRY_COMPARE(m_told.finished, (QList<QPair<bool, bool>>{{true, false}}));
    QVERIFY(!indexer->isBusy());
    QVERIFY(m_told.failures.isEmpty());
    // Total is the 450 entries to index; done climbs from 0 to 450.
    QCOMPARE(m_told.progress.first(), (QPair<qint64, qint64>{0, 450}));
    QCOMPARE(m_told.progress.last(), (QPair<qint64, qint64>{450, 450}));
    for (qsizetype i = 1; i < m_told.progress.size(); ++i)
        QVERIFY(m_told.progress[i].first >= m_told.progress[i - 1].first);
    QCOMPARE(query(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'cat'"_s), 450);
    QCOMPARE(query(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'dog'"_s), 225);
    // Asked again with nothing to do: done, and said to have changed nothing.
    indexer->catchUp();
    QTRY_COMPARE(m_told.finished.size(), 2);
    QCOMPARE(m_told.finished.last(), (QPair<bool, bool>{true, false}));
    // The first run changed the index; the second had nothing to do.
    QCOMPARE(m_told.changed, (QList<bool>{true, false}));
}

void TestSymbolIndexer::cancelledCatchUpResumesWhenAskedAgain()
{
    addEntries(450);
    const auto indexer = makeIndexer();
    indexer->catchUp();
    // Cancelled straight away, so some entries are still waiting in tblSymbolPending.
    indexer->cancel();
    QTRY_COMPARE(m_told.finished, (QList<QPair<bool, bool>>{{false, true}}));
    QVERIFY(query(u"SELECT count(*) FROM tblSymbolPending"_s) > 0);
    // Saves meanwhile are still indexed.
    const qint64 saved = TestEnvironment::addEntry(m_journal, 2024, 1, 1, u"Saved"_s, u"A dog"_s);
    indexer->indexEntries({saved});
    QTRY_COMPARE(m_told.finished.size(), 2);
    // Not complete, because pending entries remain, and not cancelled, because this run did all it
    // was asked.
    QCOMPARE(m_told.finished.last(), (QPair<bool, bool>{false, false}));
    QCOMPARE(query(u"SELECT count(*) FROM tblSymbolIndex WHERE DreamID = %1"_s.arg(saved)), 1);

    indexer->catchUp();
    QTRY_COMPARE(m_told.finished.size(), 3);
    QCOMPARE(m_told.finished.last(), (QPair<bool, bool>{true, false}));
    // The 225 even entries from addEntries plus the saved one.
    QCOMPARE(query(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'dog'"_s), 226);
}

void TestSymbolIndexer::entriesAreIndexedOnlyOnceTheIndexExists()
{
    addEntries(3);
    const auto indexer = makeIndexer();
    indexer->indexEntries({1, 2});
    // With no index yet, the request ends neither complete nor cancelled and makes no tables.
    QTRY_COMPARE(m_told.finished, (QList<QPair<bool, bool>>{{false, false}}));
    QCOMPARE(query(u"SELECT count(*) FROM sqlite_schema WHERE name LIKE 'tblSymbol%'"_s), 0);
}

void TestSymbolIndexer::dictionaryChangesAreFollowed()
{
    addEntries(10);
    // Entries 1 to 4 gain 'zebra', which is not yet a keyword, so the first run counts none.
    TestEnvironment::exec(m_journal, u"UPDATE tblDreams SET JournalText = JournalText || "
                                     "' and a zebra' WHERE ID <= 4"_s);
    const auto indexer = makeIndexer();
    indexer->catchUp();
    QTRY_COMPARE(m_told.finished.size(), 1);
    QCOMPARE(query(u"SELECT count(*) FROM tblSymbolSummary WHERE Keyword = 'zebra'"_s), 0);

    // An import elsewhere: the next piece of work notices, and looks for the new keyword.
    TestEnvironment::exec(m_dictionary, u"INSERT INTO tblKeywords (Keyword, Description) "
                                        "VALUES ('Zebra', 'Stripes.')"_s);
    // Dropping 'dog' from the dictionary must also take it out of the index.
    TestEnvironment::exec(m_dictionary, u"DELETE FROM tblKeywords WHERE Keyword = 'dog'"_s);
    const qint64 saved =
        TestEnvironment::addEntry(m_journal, 2024, 1, 1, u"Saved"_s, u"A zebra and a dog"_s);
    indexer->indexEntries({saved});
    QTRY_COMPARE(m_told.finished.size(), 2);
    QCOMPARE(m_told.finished.last(), (QPair<bool, bool>{false, false})); // older entries to look at
    // Gone from every entry, although only one entry was asked for.
    QCOMPARE(query(u"SELECT count(*) FROM tblSymbolIndex WHERE Keyword = 'dog'"_s), 0);
    indexer->catchUp();
    QTRY_COMPARE(m_told.finished.size(), 3);
    QCOMPARE(m_told.finished.last(), (QPair<bool, bool>{true, false}));
    // The four updated entries plus the saved one.
    QCOMPARE(query(u"SELECT Dreams FROM tblSymbolSummary WHERE Keyword = 'zebra'"_s), 5);
}

void TestSymbolIndexer::closingWhileWorkingIsSafe()
{
    addEntries(2000);
    {
        // Destroyed at the end of this block, while 2000 entries may still be in work.
        const auto indexer = makeIndexer();
        indexer->catchUp();
        // Waits until some work is reported, so destruction comes after the run has begun.
        QTRY_VERIFY(!m_told.progress.isEmpty() && m_told.progress.last().first > 0);
    }
    QVERIFY(m_told.failures.isEmpty());
    // Whatever was done is whole.
    QCOMPARE(query(u"SELECT count(*) FROM tblSymbolSummary s WHERE Dreams <> "
                   "(SELECT count(*) FROM tblSymbolIndex i WHERE i.Keyword = s.Keyword)"_s),
             0);
    // Every entry mentions cat, so each is either indexed or still pending; together they cover
    // all 2000.
    QCOMPARE(query(u"SELECT count(DISTINCT DreamID) FROM tblSymbolIndex"_s) +
                 query(u"SELECT count(*) FROM tblSymbolPending"_s),
             2000);
}

void TestSymbolIndexer::failureNamesTheFile()
{
    // A folder under the environment that is never made, so the journal cannot be opened.
    const QString missing = m_env->path() + u"/nowhere/Dreams.dll"_s;
    const auto indexer = makeIndexer(missing);
    indexer->catchUp();
    QTRY_COMPARE(m_told.failures.size(), 1);
    QVERIFY2(m_told.failures.front().contains(missing), qPrintable(m_told.failures.front()));
    // A failed run sends no finished signal.
    QVERIFY(m_told.finished.isEmpty());
    QTRY_VERIFY(!indexer->isBusy());
}

QTEST_GUILESS_MAIN(TestSymbolIndexer)
#include "tst_symbolindexer.moc"
