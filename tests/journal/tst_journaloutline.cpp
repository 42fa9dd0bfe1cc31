/*
 * Tests JournalOutline against real journal files written by TestEnvironment. It checks the
 * distinct years, the months of one year with their entries in either order, the year and month
 * that hold a given entry ID, rereading after the file at the path is replaced, and a busy error
 * while another program holds the journal. init gives each test fresh databases, and cleanup drops
 * them again by destroying the environment. Each outline is built only after its entries are
 * written, and every one shares the same LockWait.
 */
#include "data/DbError.h"
#include "data/LockWait.h"
#include "fakes/OtherProgramLock.h"
#include "fakes/TestEnvironment.h"
#include "journal/JournalOutline.h"

#include <QFile>
#include <QTest>

#include <chrono>
#include <memory>

using Order = JournalOutline::Order;
using Entry = JournalOutline::Entry;
using Month = JournalOutline::Month;

// Lets QFETCH carry a vector of Month as a data column in monthsOfAYear_data.
Q_DECLARE_METATYPE(std::vector<Month>)

// The journal's outline as the tree reads it, without a window.
class TestJournalOutline final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyJournalHasNoYears();
    void yearsAreDistinctAndAscending();
    void monthsOfAYear_data();
    void monthsOfAYear();
    void placeOfAnEntry();
    void reopenSeesAReplacedFile();
    void heldJournalIsReportedAsBusy();

private:
    // Entries in three years, out of order, with two in March 2008 to tell the orders apart.
    void addSampleEntries();

    // Held by pointer so cleanup can destroy it and init can make a new one, giving each test its
    // own databases.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_journal;
    // Built with 200 ms and passed to every outline in these tests.
    LockWait m_wait{std::chrono::milliseconds(200)};
};

void TestJournalOutline::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = m_env->freshDatabases() + QStringLiteral("/Dreams.dll");
}

void TestJournalOutline::cleanup()
{
    m_env.reset();
}

void TestJournalOutline::addSampleEntries()
{
    // The ID comments follow insertion order, and the expected Entry and Place values below rely
    // on this exact order.
    TestEnvironment::addEntry(m_journal, 2010, 1, 5, QStringLiteral("Later"));   // ID 1
    TestEnvironment::addEntry(m_journal, 2008, 3, 20, QStringLiteral("Apple"));  // ID 2
    TestEnvironment::addEntry(m_journal, 2008, 3, 2, QStringLiteral("Zebra"));   // ID 3
    TestEnvironment::addEntry(m_journal, 2008, 11, 1, QStringLiteral("Autumn")); // ID 4
    TestEnvironment::addEntry(m_journal, 1979, 6, 1, QStringLiteral("Old"));     // ID 5
}

void TestJournalOutline::emptyJournalHasNoYears()
{
    // Nothing was added, so the years, the months of any year and the place of any ID all come
    // back empty.
    JournalOutline outline(m_journal, &m_wait);
    QVERIFY(outline.years().empty());
    QVERIFY(outline.months(2008, Order::ByDay).empty());
    QVERIFY(!outline.placeOf(1));
}

void TestJournalOutline::yearsAreDistinctAndAscending()
{
    addSampleEntries();
    JournalOutline outline(m_journal, &m_wait);
    // 2008 holds three entries but appears once, and the years come out ascending although 2010
    // was written first.
    QCOMPARE(outline.years(), (std::vector<qint64>{1979, 2008, 2010}));
}

void TestJournalOutline::monthsOfAYear_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<std::vector<Month>>("expected");

    // Apple is ID 2 on the 20th and Zebra is ID 3 on the 2nd, as added in addSampleEntries.
    const Entry apple{2, 20, QStringLiteral("Apple")};
    const Entry zebra{3, 2, QStringLiteral("Zebra")};
    const Month november{11, {{4, 1, QStringLiteral("Autumn")}}};
    // By day, Zebra (2nd) comes before Apple (20th); by name, Apple comes before Zebra; November's
    // single entry is the same in both orders.
    QTest::newRow("by day") << int(Order::ByDay)
                            << std::vector<Month>{{3, {zebra, apple}}, november};
    QTest::newRow("by name") << int(Order::ByName)
                             << std::vector<Month>{{3, {apple, zebra}}, november};
}

void TestJournalOutline::monthsOfAYear()
{
    // The order travels as an int column and is cast back to Order for the call.
    QFETCH(int, order);
    QFETCH(std::vector<Month>, expected);
    addSampleEntries();
    JournalOutline outline(m_journal, &m_wait);
    // Only 2008 is asked for, so the 1979 and 2010 entries must not appear.
    QCOMPARE(outline.months(2008, Order(order)), expected);
}

void TestJournalOutline::placeOfAnEntry()
{
    addSampleEntries();
    // IDs beyond 32 bits are found as they are, not cut short.
    TestEnvironment::exec(m_journal, QStringLiteral("INSERT INTO tblDreams (ID, JournalName, "
                                                    "JournalText, Year, Month, Day) VALUES "
                                                    "(3000000001, 'Far', 'text', 2012, 7, 4)"));
    JournalOutline outline(m_journal, &m_wait);
    // ID 4 is "Autumn", added for 1 November 2008.
    QCOMPARE(outline.placeOf(4), (JournalOutline::Place{2008, 11}));
    QCOMPARE(outline.placeOf(3000000001), (JournalOutline::Place{2012, 7}));
    // No entry has ID 99, so the result tests false.
    QVERIFY(!outline.placeOf(99));
}

// A rebuild after a restore reads the file now at the path, not the one opened before.
void TestJournalOutline::reopenSeesAReplacedFile()
{
    // Opened while the journal is still empty, so this first read finds no years.
    JournalOutline outline(m_journal, &m_wait);
    QVERIFY(outline.years().empty());

    // A second database under its own name holds a single 2001 entry; it replaces the journal file
    // at the same path below.
    const QString other =
        m_env->freshDatabases(QStringLiteral("other")) + QStringLiteral("/Dreams.dll");
    TestEnvironment::addEntry(other, 2001, 1, 1, QStringLiteral("Restored"));
    QVERIFY(QFile::remove(m_journal));
    QVERIFY(QFile::copy(other, m_journal));

    // After reopen, the same outline object must report the copied file's single year.
    outline.reopen();
    QCOMPARE(outline.years(), std::vector<qint64>{2001});
}

void TestJournalOutline::heldJournalIsReportedAsBusy()
{
    addSampleEntries();
    JournalOutline outline(m_journal, &m_wait);
    // This read succeeds before the lock is taken, so the outline is already open when another
    // program takes hold of the journal.
    QCOMPARE(outline.years().size(), std::size_t(3));
    OtherProgramLock lock(m_journal);
    // The Action on m_wait stays in scope until the test ends, so it spans both the failing read
    // and the read after release.
    const LockWait::Action action(m_wait);
    try {
        outline.months(2008, Order::ByDay);
        QFAIL("A held journal was read");
    } catch (const DbError& error) {
        QVERIFY2(error.isBusy(), qPrintable(error.message()));
        // The busy error must name the journal's path in its message.
        QVERIFY2(error.message().contains(m_journal), qPrintable(error.message()));
    }
    lock.release();
    // Once released, the same outline reads again; 2008 has two months, March and November.
    QCOMPARE(outline.months(2008, Order::ByDay).size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(TestJournalOutline)
#include "tst_journaloutline.moc"
