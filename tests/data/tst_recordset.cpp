/*
 * Exercises Recordset, a snapshot of a query's rows read through a Connection, together with
 * Cursor, the transaction guards and LockWait. Each test starts from the shipped files with an
 * empty journal and an emptied dictionary. It adds rows through TestEnvironment helpers on a
 * separate connection, then opens the file with OpenDatabase and OpenRecordset. It checks how
 * moving, filtering, changing, requerying and failing behave. Rows written elsewhere stay unseen
 * until a requery; changes to the current row are kept only by update, and moving away drops them.
 * Lock and error tests compare DbError messages word for word.
 */
#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/LockWait.h"
#include "data/Recordset.h"
#include "data/Transaction.h"
#include "fakes/OtherProgramLock.h"
#include "fakes/TestEnvironment.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The default journal query, sorted by date. Most expected lists follow its order.
const QString dreamsSql = QStringLiteral("SELECT * From tblDreams ORDER BY Year,Month,Day");
const QString keywordsSql = QStringLiteral("SELECT * FROM tblKeywords ORDER BY Keyword");

// Walks the whole recordset from its first row and collects one field as text. It leaves the
// recordset at eof, which some tests check afterwards.
QStringList column(Recordset& rs, const QString& field)
{
    QStringList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values.append(rs.field(field).toString());
    return values;
}

} // namespace

// One test function per behaviour of the data layer. init gives each run, including each data row,
// a fresh pair of database files.
class TestRecordset final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensInQueryOrderWithFirstRowCurrent();
    void emptyTableIsAtEofForEveryQuery_data();
    void emptyTableIsAtEofForEveryQuery();
    void monthsSortNumerically();
    void fieldNamesIgnoreLetterCase_data();
    void fieldNamesIgnoreLetterCase();
    void unknownFieldAndMissingRowAreErrors();
    void addNewStoresRowAndReadsBackItsId();
    void changingTheCurrentRow();
    void changingIsRefusedWithoutARow();
    void movingAwayDiscardsTheNewRow();
    void removeDeletesAtOnceAndMovesOn();
    void filterOnIdFindsOneRow();
    void filterOnDeletedIdLeavesNoRow();
    void keywordFilterMatchesExactly_data();
    void keywordFilterMatchesExactly();
    void requerySeesOtherConnectionsWrites();
    void requeryOfUnchangedTableDoesNotReload();
    void requeryAfterOwnWriteShowsQueryOrder();
    void requeryKeepsFilter();
    void failedReloadLeavesTheSnapshotAsItWas_data();
    void failedReloadLeavesTheSnapshotAsItWas();
    void lockedFileWaitsOncePerAction();
    void errorsGiveSqlitesReasonOnce_data();
    void errorsGiveSqlitesReasonOnce();
    void changesNeedATableAndItsKey_data();
    void changesNeedATableAndItsKey();

    void openingChecksTheQuery();
    void longFieldsAreReadOnDemand();
    void onlyAWholeTableIsReadOnDemand_data();
    void onlyAWholeTableIsReadOnDemand();
    void openDatabaseStripsQuotes();
    void openDatabaseIgnoresFileNameCase();
    void openDatabaseRefusesBadFiles_data();
    void openDatabaseRefusesBadFiles();
    void journalIsCrashSafe();
    void atomicTransactionStoresAllOrNothing_data();
    void atomicTransactionStoresAllOrNothing();
    void readOnlyConnectionNeverWrites();

private:
    std::unique_ptr<TestEnvironment> m_env;
    // Full paths of the fresh journal and dictionary, set again by init for every run.
    QString m_journal;
    QString m_dictionary;
};

void TestRecordset::init()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString folder = m_env->freshDatabases();
    m_journal = folder + QStringLiteral("/Dreams.dll");
    m_dictionary = folder + QStringLiteral("/keywords.dll");
    // The shipped dictionary is emptied so that only the keywords a test inserts are counted.
    TestEnvironment::exec(m_dictionary, QStringLiteral("DELETE FROM tblKeywords"));
}

void TestRecordset::cleanup()
{
    m_env.reset();
}

void TestRecordset::opensInQueryOrderWithFirstRowCurrent()
{
    TestEnvironment::addEntry(m_journal, 2009, 1, 1, QStringLiteral("late"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("early"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 7, QStringLiteral("middle"));
    // OpenDatabase takes the path by reference and may rewrite it, so each test hands it a copy
    // rather than m_journal itself.
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);

    QVERIFY(!rs->eof());
    // The entries were inserted out of date order. The query's ORDER BY makes the 2008-03-05 entry
    // current first, then 2008-03-07, then the 2009 entry.
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("early"));
    QCOMPARE(rs->recordCount(), 3);
    QCOMPARE(
        column(*rs, QStringLiteral("JournalName")),
        (QStringList{QStringLiteral("early"), QStringLiteral("middle"), QStringLiteral("late")}));
    QVERIFY(rs->eof());
    rs->moveNext(); // past the end stays at the end
    QVERIFY(rs->eof());
}

void TestRecordset::emptyTableIsAtEofForEveryQuery_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("recordset") << dreamsSql;
    QTest::newRow("years") << QStringLiteral("SELECT DISTINCT Year from tblDreams ORDER BY Year");
    QTest::newRow("months") << QStringLiteral(
        "SELECT DISTINCT Year, Month from tblDreams ORDER BY Year, Month");
    QTest::newRow("by date") << QStringLiteral(
        "SELECT ID,Year,Month,Day,JournalName from tblDreams ORDER BY Year, Month, Day");
    QTest::newRow("by name") << QStringLiteral(
        "SELECT ID,Year,Month,Day,JournalName  from tblDreams ORDER BY Year, Month, JournalName");
}

void TestRecordset::emptyTableIsAtEofForEveryQuery()
{
    QFETCH(QString, sql);
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, sql);
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
}

void TestRecordset::monthsSortNumerically()
{
    // Inserted as 11, 9, 10. As text they would sort 10, 11, 9, so the expected 9, 10, 11 shows
    // that Month sorts as a number.
    for (const int month : {11, 9, 10})
        TestEnvironment::addEntry(m_journal, 2020, month, 1, QStringLiteral("x"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(
        *cn, QStringLiteral("SELECT DISTINCT Year, Month from tblDreams ORDER BY Year, Month"));
    QCOMPARE(column(*rs, QStringLiteral("Month")),
             (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")}));
}

void TestRecordset::fieldNamesIgnoreLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    // The first entry in the empty journal is expected to get ID 1.
    QTest::newRow("ID") << QStringLiteral("ID") << QVariant(1);
    QTest::newRow("id") << QStringLiteral("id") << QVariant(1);
    QTest::newRow("journalname") << QStringLiteral("journalname") << QVariant(QStringLiteral("n"));
    QTest::newRow("YEAR") << QStringLiteral("YEAR") << QVariant(2001);
}

void TestRecordset::fieldNamesIgnoreLetterCase()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    TestEnvironment::addEntry(m_journal, 2001, 2, 3, QStringLiteral("n"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    // Both sides are compared as text, so an integer read back as a 64-bit value still matches.
    QCOMPARE(rs->field(name).toString(), expected.toString());
}

void TestRecordset::unknownFieldAndMissingRowAreErrors()
{
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    QVERIFY_THROWS_EXCEPTION(DbError, rs->field(u"ID")); // empty: no current row
    TestEnvironment::addEntry(m_journal, 2001, 2, 3, QStringLiteral("n"));
    // The recordset was opened empty. requery picks up the row added through another connection,
    // which gives it a current row.
    rs->requery();
    QVERIFY_THROWS_EXCEPTION(DbError, rs->field(u"NoSuchField"));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->setFilter({QStringLiteral("NoSuchField"), 1}));
}

void TestRecordset::addNewStoresRowAndReadsBackItsId()
{
    const qint64 existing = TestEnvironment::addEntry(m_journal, 2001, 2, 3, QStringLiteral("old"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);

    // addNew makes an unsaved row current, so eof is false although nothing is stored yet.
    rs->addNew();
    QVERIFY(!rs->eof());
    rs->setField(u"JournalName", QStringLiteral("  spaced  "));
    rs->setField(u"JournalText", QStringLiteral("text"));
    rs->setField(u"Year", 2005);
    rs->setField(u"Month", 3);
    rs->setField(u"Day", 14);
    // update stores the row and reads back the ID SQLite gave it, which must be above the existing
    // entry's ID.
    rs->update();

    const qint64 id = rs->field(u"id").toLongLong();
    QVERIFY(id > existing);
    // Spaces around the name are stored and read back unchanged.
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("  spaced  "));
    QCOMPARE(rs->recordCount(), 2);

    // A query opened next through another connection holds the row.
    QString again = m_journal;
    const auto other = OpenDatabase(again);
    const auto seen = OpenRecordset(*other, dreamsSql);
    seen->setFilter({QStringLiteral("ID"), id});
    QCOMPARE(seen->recordCount(), 1);
    QCOMPARE(seen->field(u"Day").toInt(), 14);
}

void TestRecordset::changingTheCurrentRow()
{
    const qint64 id = TestEnvironment::addEntry(m_journal, 2001, 2, 3, QStringLiteral("old"));
    TestEnvironment::addEntry(m_journal, 2001, 2, 4, QStringLiteral("other"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    QCOMPARE(rs->recordCount(), 2);
    rs->setFilter({QStringLiteral("JournalName"), QStringLiteral("old")}); // builds the index

    // setField changes only the snapshot, yet field already returns the new value before update
    // stores it.
    rs->setField(u"JournalName", QStringLiteral("new"));
    rs->setField(u"Day", 9);
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("new"));
    rs->update();
    QCOMPARE(rs->field(u"ID").toLongLong(), id);

    // The snapshot, its filter index and the table all hold the change.
    rs->setFilter({QStringLiteral("JournalName"), QStringLiteral("new")});
    QCOMPARE(rs->recordCount(), 1);
    rs->setFilter({QStringLiteral("JournalName"), QStringLiteral("old")});
    QCOMPARE(rs->recordCount(), 0);
    QString again = m_journal;
    const auto other = OpenDatabase(again);
    const auto seen = OpenRecordset(*other, dreamsSql);
    seen->setFilter({QStringLiteral("ID"), id});
    QCOMPARE(seen->field(u"JournalName").toString(), QStringLiteral("new"));
    QCOMPARE(seen->field(u"Day").toInt(), 9);
    QCOMPARE(seen->field(u"Year").toInt(), 2001); // untouched fields stay

    // Changes not stored are dropped by moving away.
    rs->clearFilter();
    rs->setField(u"JournalName", QStringLiteral("dropped"));
    rs->moveFirst();
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("new"));
}

void TestRecordset::changingIsRefusedWithoutARow()
{
    const qint64 id = TestEnvironment::addEntry(m_journal, 2001, 2, 3, QStringLiteral("n"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    QVERIFY_THROWS_EXCEPTION(DbError, rs->update()); // nothing begun
    QCOMPARE(rs->recordCount(), 1);

    // A row deleted by another connection cannot be changed; the snapshot keeps its values.
    TestEnvironment::exec(m_journal, QStringLiteral("DELETE FROM tblDreams WHERE ID = %1").arg(id));
    rs->setField(u"JournalName", QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->update());
    rs->moveFirst();
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("n"));

    rs->moveNext();
    QVERIFY(rs->eof());
    // At eof there is no row to change, so even setField throws.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->setField(u"JournalName", QStringLiteral("x")));
}

void TestRecordset::movingAwayDiscardsTheNewRow()
{
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    rs->addNew();
    rs->setField(u"Year", 2001);
    // Moving away drops the unsaved new row. The table was empty, so moving first lands at eof.
    rs->moveFirst();
    QVERIFY(rs->eof());
    QVERIFY_THROWS_EXCEPTION(DbError, rs->update());
    // A requery reads the table again and finds it still empty, so nothing was stored.
    rs->requery();
    QCOMPARE(rs->recordCount(), 0);
}

void TestRecordset::removeDeletesAtOnceAndMovesOn()
{
    const qint64 first = TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2001, 1, 2, QStringLiteral("b"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    rs->setFilter({QStringLiteral("ID"), first});
    // remove deletes from the table at once, with no update. Under the ID filter no row is left,
    // so eof follows.
    rs->remove();
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
    rs->clearFilter();
    QCOMPARE(column(*rs, QStringLiteral("JournalName")), QStringList{QStringLiteral("b")});

    QString again = m_journal;
    // A fresh connection counts one row, which shows the delete reached the file.
    const auto other = OpenDatabase(again);
    QCOMPARE(OpenRecordset(*other, dreamsSql)->recordCount(), 1);

    rs->moveFirst();
    rs->remove();
    QVERIFY(rs->eof());
    // With no current row left, a further remove throws.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->remove());
}

void TestRecordset::filterOnIdFindsOneRow()
{
    TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    const qint64 id = TestEnvironment::addEntry(m_journal, 2002, 1, 1, QStringLiteral("b"));
    TestEnvironment::addEntry(m_journal, 2003, 1, 1, QStringLiteral("c"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);

    rs->setFilter({QStringLiteral("ID"), id});
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("b"));
    rs->moveNext();
    QVERIFY(rs->eof());

    // Clearing the filter brings back all three rows, with the first in query order current.
    rs->clearFilter();
    QCOMPARE(rs->recordCount(), 3);
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("a"));
}

void TestRecordset::filterOnDeletedIdLeavesNoRow()
{
    const qint64 id = TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    TestEnvironment::exec(m_journal, QStringLiteral("DELETE FROM tblDreams WHERE ID = %1").arg(id));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    // A filter on an ID that is no longer in the table finds nothing: eof and a count of zero, not
    // an error.
    rs->setFilter({QStringLiteral("ID"), id});
    QVERIFY(rs->eof());
    QCOMPARE(rs->recordCount(), 0);
}

void TestRecordset::keywordFilterMatchesExactly_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("matches");
    // Six keywords are inserted. Under SQL LIKE, "%" would match all six, "c_t" would match cat,
    // Cat and cut, and "ca" would match as a prefix. The zero counts therefore show an equality
    // test.
    QTest::newRow("apostrophe") << QStringLiteral("devil's bridge") << 1;
    QTest::newRow("quotes") << QStringLiteral("\"quoted\"") << 1;
    QTest::newRow("percent is no wildcard") << QStringLiteral("100%") << 1;
    QTest::newRow("percent alone") << QStringLiteral("%") << 0;
    QTest::newRow("underscore is no wildcard") << QStringLiteral("c_t") << 0;
    // "CAT" matches both "cat" and "Cat", because the comparison ignores letter case.
    QTest::newRow("letter case ignored") << QStringLiteral("CAT") << 2;
    QTest::newRow("no prefix match") << QStringLiteral("ca") << 0;
    // Pasted into the SQL, this text would match every row; bound as a value, it matches none.
    QTest::newRow("sql text stays text") << QStringLiteral("x' OR '1'='1") << 0;
}

void TestRecordset::keywordFilterMatchesExactly()
{
    QFETCH(QString, wanted);
    QFETCH(int, matches);
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES "
                                         "('cat', 'a'), ('Cat', 'b'), ('devil''s bridge', 'c'), "
                                         "('\"quoted\"', 'd'), ('100%', 'e'), ('cut', 'f')"));
    QString path = m_dictionary;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, keywordsSql);
    rs->setFilter({QStringLiteral("Keyword"), wanted});
    QCOMPARE(rs->recordCount(), matches);
    // eof after filtering holds exactly when nothing matched.
    QCOMPARE(rs->eof(), matches == 0);
    rs->clearFilter();
    QCOMPARE(rs->recordCount(), 6);
}

void TestRecordset::requerySeesOtherConnectionsWrites()
{
    const qint64 doomed = TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    rs->moveNext();

    TestEnvironment::addEntry(m_journal, 2000, 1, 1, QStringLiteral("new"));
    TestEnvironment::exec(m_journal,
                          QStringLiteral("DELETE FROM tblDreams WHERE ID = %1").arg(doomed));
    QCOMPARE(rs->recordCount(), 1); // a snapshot until requeried
    // The requery drops the entry deleted elsewhere and shows the one added elsewhere.
    rs->requery();
    QCOMPARE(column(*rs, QStringLiteral("JournalName")), QStringList{QStringLiteral("new")});
    rs->moveFirst();
    QVERIFY(!rs->eof());
}

void TestRecordset::requeryOfUnchangedTableDoesNotReload()
{
    TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2001, 1, 2, QStringLiteral("b"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    QCOMPARE(rs->loadCount(), 0); // nothing is read until it is used
    rs->moveNext();
    QCOMPARE(rs->loadCount(), 1);
    // With no write to the table since the load, requery keeps the loaded rows and still makes the
    // first row current again.
    rs->requery();
    QCOMPARE(rs->loadCount(), 1);
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("a")); // first row current

    // A read through another connection changes nothing either.
    QString again = m_journal;
    const auto other = OpenDatabase(again);
    QCOMPARE(OpenRecordset(*other, dreamsSql)->recordCount(), 2);
    rs->requery();
    QCOMPARE(rs->loadCount(), 1);

    // A write through another connection changes the table, so the next requery loads again.
    TestEnvironment::addEntry(m_journal, 2001, 1, 3, QStringLiteral("c"));
    rs->requery();
    QCOMPARE(rs->loadCount(), 2);
}

void TestRecordset::requeryAfterOwnWriteShowsQueryOrder()
{
    TestEnvironment::addEntry(m_journal, 2005, 1, 1, QStringLiteral("later"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    rs->addNew();
    rs->setField(u"Year", 2001);
    rs->setField(u"Month", 1);
    rs->setField(u"Day", 1);
    rs->setField(u"JournalName", QStringLiteral("earlier"));
    rs->update();
    rs->requery();
    // Two loads: one when the recordset was first used, and one for the requery, since the
    // recordset's own insert changed the table. The reload puts the 2001 entry before the 2005
    // one.
    QCOMPARE(rs->loadCount(), 2);
    QCOMPARE(column(*rs, QStringLiteral("JournalName")),
             (QStringList{QStringLiteral("earlier"), QStringLiteral("later")}));
}

void TestRecordset::requeryKeepsFilter()
{
    TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    rs->setFilter({QStringLiteral("JournalName"), QStringLiteral("b")});
    QVERIFY(rs->eof());
    TestEnvironment::addEntry(m_journal, 2001, 1, 2, QStringLiteral("b"));
    // The filter survives the requery and is applied to the reloaded rows, so the new "b" entry is
    // found.
    rs->requery();
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->field(u"JournalName").toString(), QStringLiteral("b"));
}

// A reload that fails, whether part-way through the rows (a damaged or replaced file) or at once
// (another program holds the file), leaves every row readable as before; once the cause is gone,
// a requery reads the file again.
void TestRecordset::failedReloadLeavesTheSnapshotAsItWas_data()
{
    // When true, another program holds the file during the requery; otherwise the query itself
    // fails part-way.
    QTest::addColumn<bool>("locked");
    QTest::newRow("fails part-way") << false;
    QTest::newRow("file held by another program") << true;
}

void TestRecordset::failedReloadLeavesTheSnapshotAsItWas()
{
    QFETCH(bool, locked);
    // Flag switches the failure on and off between requeries without changing the query text.
    TestEnvironment::exec(m_journal, QStringLiteral("CREATE TABLE Flag (Fail INTEGER)"));
    TestEnvironment::exec(m_journal, QStringLiteral("INSERT INTO Flag VALUES (0)"));
    TestEnvironment::exec(m_journal, QStringLiteral("CREATE TABLE Rows (ID INTEGER PRIMARY KEY, "
                                                    "Name TEXT)"));
    // Fills Rows with IDs 1 to 300, named "row 1" to "row 300", by a recursive count.
    TestEnvironment::exec(m_journal,
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM n WHERE i < 300) "
                                         "INSERT INTO Rows SELECT i, 'row ' || i FROM n"));
    // While Flag says so, reading row 200 fails with an integer overflow, after 199 rows were read.
    const QString sql = QStringLiteral(
        "SELECT ID, CASE WHEN ID = 200 AND (SELECT Fail FROM Flag) "
        "THEN abs(ID - ID - 9223372036854775807 - 1) ELSE Name END AS Name FROM Rows ORDER BY ID");
    // A short wait keeps the locked case from stalling the test. The connection is built directly
    // so that it can be given this wait.
    LockWait wait(std::chrono::milliseconds(50));
    Connection cn(m_journal, &wait);
    const auto rs = OpenRecordset(cn, sql);
    // Reading all 300 names loads the snapshot once, before the failure is set up.
    const QStringList before = column(*rs, QStringLiteral("Name"));
    QCOMPARE(before.size(), 300);
    rs->moveFirst();
    // Makes "row 2" current, so the test can check that the current row survives the failed
    // reload.
    rs->moveNext();

    std::unique_ptr<OtherProgramLock> lock;
    if (locked)
        lock = std::make_unique<OtherProgramLock>(m_journal);
    else
        TestEnvironment::exec(m_journal, QStringLiteral("UPDATE Flag SET Fail = 1"));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->requery());

    QCOMPARE(rs->recordCount(), 300);
    QCOMPARE(rs->field(u"Name").toString(), QStringLiteral("row 2")); // still the current row
    QCOMPARE(column(*rs, QStringLiteral("Name")), before);

    // Releases the other program's lock, if one was taken, and clears the flag so the query
    // succeeds again.
    lock.reset();
    TestEnvironment::exec(m_journal, QStringLiteral("UPDATE Flag SET Fail = 0"));
    // Deleting the rows past 100 makes the next requery see a change and reload, giving the first
    // hundred names from before.
    TestEnvironment::exec(m_journal, QStringLiteral("DELETE FROM Rows WHERE ID > 100"));
    rs->requery();
    QCOMPARE(rs->recordCount(), 100);
    QCOMPARE(column(*rs, QStringLiteral("Name")), before.mid(0, 100));
}

// However many statements one action runs against a file another program holds, they wait once
// together, and each failure says in plain words what is wrong with which file.
void TestRecordset::lockedFileWaitsOncePerAction()
{
    constexpr std::chrono::milliseconds limit(300);
    LockWait wait(limit);
    QString path = m_journal;
    const auto cn = OpenDatabase(path, &wait);
    const auto rs = OpenRecordset(*cn, dreamsSql);
    // Taken after opening. The recordset has not loaded yet, so each step must still touch the
    // locked file.
    OtherProgramLock lock(m_journal);

    // All three steps run inside this one Action on the same LockWait, which is what lets them
    // share a single wait.
    const LockWait::Action action(wait);
    // One read through the recordset, one through a Cursor, and one write transaction begun on the
    // same connection.
    const std::function<void()> steps[] = {
        [&] { rs->recordCount(); },
        [&] { Cursor(*cn, QStringLiteral("SELECT count(*) FROM tblDreams")); },
        [&] { WriteTransaction transaction(*cn); },
    };
    for (const auto& step : steps) {
        try {
            step();
            QFAIL("read or wrote a file another program holds");
        } catch (const DbError& error) {
            // The error is marked busy rather than a general failure, and its message is the
            // plain-words one with the journal's path.
            QVERIFY(error.isBusy());
            QCOMPARE(error.message(), QStringLiteral("Another program is using \"%1\". Try "
                                                     "again once it has finished with it.")
                                          .arg(m_journal));
        }
    }
    // Three statements waiting each in turn would have slept three times the limit.
    QVERIFY2(wait.slept() < 2 * limit, qPrintable(QString::number(wait.slept().count())));

    // Once the lock is released, the same recordset reads the empty journal without error.
    lock.release();
    QCOMPARE(rs->recordCount(), 0);
}

void TestRecordset::errorsGiveSqlitesReasonOnce_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("expected"); // %1: the journal's path
    QTest::newRow("no such table")
        << QStringLiteral("read") << QStringLiteral("Cannot read \"%1\": no such table: tblNone.");
    QTest::newRow("a write refused")
        << QStringLiteral("insert")
        << QStringLiteral("Cannot store the new row in \"%1\": no room left.");
}

void TestRecordset::errorsGiveSqlitesReasonOnce()
{
    QFETCH(QString, step);
    QFETCH(QString, expected);
    // The trigger makes every insert into tblDreams fail, with SQLite's reason "no room left".
    TestEnvironment::exec(m_journal, QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON "
                                                    "tblDreams BEGIN SELECT RAISE(ABORT, "
                                                    "'no room left'); END"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    try {
        if (step == QStringLiteral("read")) {
            OpenRecordset(*cn, QStringLiteral("SELECT * FROM tblNone"));
        } else {
            const auto rs = OpenRecordset(*cn, dreamsSql);
            rs->addNew();
            rs->setField(u"JournalName", QStringLiteral("x"));
            rs->update();
        }
        QFAIL("did not fail");
    } catch (const DbError& error) {
        // The exact comparison checks that the reason appears once, after the action and the file.
        QCOMPARE(error.message(), expected.arg(m_journal));
        // Neither failure comes from a lock, so isBusy must be false.
        QVERIFY(!error.isBusy());
    }
}

// The table to change and its key are those SQLite names for the fields read, however the query
// spells them.
void TestRecordset::changesNeedATableAndItsKey_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // %1: the query; empty when the row is deleted
    // Both rows that name tblDreams in an unusual way expect remove to delete the journal's one
    // entry.
    QTest::newRow("quoted table behind a comment")
        << QStringLiteral("SELECT * FROM /* the journal */ \"tblDreams\" ORDER BY Day")
        << QString();
    QTest::newRow("table alias") << QStringLiteral("SELECT d.* FROM tblDreams AS d") << QString();
    QTest::newRow("nothing read from a table")
        << QStringLiteral("SELECT count(*) AS Entries FROM tblDreams")
        << QStringLiteral("The query \"%1\" names no table to change.");
    QTest::newRow("key not read") << QStringLiteral("SELECT DISTINCT Year, Month FROM tblDreams")
                                  << QStringLiteral(
                                         "The query \"%1\" does not read the key column \"ID\".");
    QTest::newRow("key renamed") << QStringLiteral("SELECT ID AS Nr, JournalName FROM tblDreams")
                                 << QStringLiteral(
                                        "The query \"%1\" does not read the key column \"ID\".");
    QTest::newRow("no key")
        << QStringLiteral("SELECT * FROM Flag")
        << QStringLiteral("The table \"Flag\" has no single key column to change rows by.");
    QTest::newRow("two-field key")
        << QStringLiteral("SELECT * FROM Pair")
        << QStringLiteral("The table \"Pair\" has no single key column to change rows by.");
}

void TestRecordset::changesNeedATableAndItsKey()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"));
    // Flag has no declared key and Pair has a two-field key. Each gets one row, so the recordset
    // has a current row for remove to act on.
    TestEnvironment::exec(m_journal, QStringLiteral("CREATE TABLE Flag (Fail INTEGER)"));
    TestEnvironment::exec(m_journal, QStringLiteral("INSERT INTO Flag VALUES (0)"));
    TestEnvironment::exec(m_journal,
                          QStringLiteral("CREATE TABLE Pair (A, B, PRIMARY KEY (A, B))"));
    TestEnvironment::exec(m_journal, QStringLiteral("INSERT INTO Pair VALUES (1, 2)"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, sql);
    try {
        // remove acts on the first row. For the accepted queries this is the journal's one entry,
        // after which the table is empty.
        rs->remove();
        QVERIFY2(refusal.isEmpty(), "deleted a row it cannot name");
        QCOMPARE(OpenRecordset(*cn, dreamsSql)->recordCount(), 0);
    } catch (const DbError& error) {
        // replace puts the query text into the expected message exactly as written.
        QCOMPARE(error.message(), QString(refusal).replace(QStringLiteral("%1"), sql));
    }
}

void TestRecordset::openingChecksTheQuery()
{
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    // Opening runs the query at once, so an unknown table is reported then, not on first use.
    QVERIFY_THROWS_EXCEPTION(DbError, OpenRecordset(*cn, QStringLiteral("SELECT * FROM tblNone")));
    // A field to be read on demand must be one the query reads, and JournalText is not.
    QVERIFY_THROWS_EXCEPTION(DbError, OpenRecordset(*cn, QStringLiteral("SELECT ID FROM tblDreams"),
                                                    {QStringLiteral("JournalText")}));
}

void TestRecordset::longFieldsAreReadOnDemand()
{
    const qint64 id = TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"),
                                                QStringLiteral("first text"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    // The on-demand name is matched regardless of letter case, while fieldNames still gives the
    // table's spelling in table order.
    const auto rs = OpenRecordset(*cn, dreamsSql, {QStringLiteral("journaltext")});
    QCOMPARE(rs->fieldNames(),
             (QStringList{QStringLiteral("ID"), QStringLiteral("Year"), QStringLiteral("Month"),
                          QStringLiteral("Day"), QStringLiteral("JournalName"),
                          QStringLiteral("JournalText")}));
    QCOMPARE(rs->field(u"JournalText").toString(), QStringLiteral("first text"));
    // A field read on demand cannot be filtered on.
    QVERIFY_THROWS_EXCEPTION(DbError, rs->setFilter({QStringLiteral("JournalText"), 1}));

    // Changed, added and unchanged rows all read their text from the database.
    rs->setField(u"JournalName", QStringLiteral("renamed"));
    // Changing another field still leaves the text to be read from the database.
    QCOMPARE(rs->field(u"JournalText").toString(), QStringLiteral("first text"));
    rs->setField(u"JournalText", QStringLiteral("second text"));
    rs->update();
    // After update, the newly stored text is what gets read back.
    QCOMPARE(rs->field(u"JournalText").toString(), QStringLiteral("second text"));
    rs->addNew();
    rs->setField(u"Year", 2002);
    rs->setField(u"Month", 2);
    rs->setField(u"Day", 2);
    rs->setField(u"JournalText", QStringLiteral("third text"));
    rs->update();
    QCOMPARE(rs->field(u"JournalText").toString(), QStringLiteral("third text"));
    // Filtering back to the first entry reads its stored text, "second text".
    rs->setFilter({QStringLiteral("ID"), id});
    QCOMPARE(rs->field(u"JournalText").toString(), QStringLiteral("second text"));

    // A row deleted elsewhere cannot give its text.
    TestEnvironment::exec(m_journal, QStringLiteral("DELETE FROM tblDreams WHERE ID = %1").arg(id));
    QVERIFY_THROWS_EXCEPTION(DbError, rs->field(u"JournalText"));
}

void TestRecordset::onlyAWholeTableIsReadOnDemand_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    // Only this query reads every field of one table. Its WHERE and descending ORDER BY still
    // apply, so days 3, 2, 1 give "three", "two", "one".
    QTest::newRow("every field, own order and filter")
        << QStringLiteral("SELECT * FROM \"tblDreams\" WHERE Year > 2000 ORDER BY Day DESC")
        << true;
    QTest::newRow("some fields") << QStringLiteral("SELECT ID, JournalText FROM tblDreams")
                                 << false;
    QTest::newRow("a field more") << QStringLiteral(
                                         "SELECT *, 1 AS Extra FROM tblDreams ORDER BY Day")
                                  << false;
    QTest::newRow("computed") << QStringLiteral("SELECT 1 AS JournalText") << false;
}

void TestRecordset::onlyAWholeTableIsReadOnDemand()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    TestEnvironment::addEntry(m_journal, 2001, 1, 1, QStringLiteral("a"), QStringLiteral("one"));
    TestEnvironment::addEntry(m_journal, 2001, 1, 3, QStringLiteral("c"), QStringLiteral("three"));
    TestEnvironment::addEntry(m_journal, 2001, 1, 2, QStringLiteral("b"), QStringLiteral("two"));
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    try {
        const auto rs = OpenRecordset(*cn, sql, {QStringLiteral("JournalText")});
        QVERIFY2(accepted, "accepted a query that does not read a whole table");
        QCOMPARE(
            column(*rs, QStringLiteral("JournalText")),
            (QStringList{QStringLiteral("three"), QStringLiteral("two"), QStringLiteral("one")}));
    } catch (const DbError& error) {
        QVERIFY2(!accepted, qPrintable(error.message()));
        QCOMPARE(error.message(),
                 QStringLiteral("Fields can be read on demand only by \"SELECT * FROM\" queries, "
                                "not by \"%1\".")
                     .arg(sql));
    }
}

void TestRecordset::openDatabaseStripsQuotes()
{
    // The surrounding quote marks are removed from the caller's string itself as well as from the
    // connection's path.
    QString path = QLatin1Char('"') + m_journal + QLatin1Char('"');
    const auto cn = OpenDatabase(path);
    QCOMPARE(path, m_journal);
    QCOMPARE(cn->path(), m_journal);
}

void TestRecordset::openDatabaseIgnoresFileNameCase()
{
    QString path = m_journal;
    // The file is named in different letter case, and path() must give the spelling on disk.
    path.replace(QStringLiteral("Dreams.dll"), QStringLiteral("dreams.DLL"));
    const auto cn = OpenDatabase(path);
    QCOMPARE(cn->path(), m_journal);
}

void TestRecordset::openDatabaseRefusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist");
    QTest::newRow("not a database")
        << QByteArray("Dear diary, I dreamt of a cat.\n") << QStringLiteral("not a database");
}

void TestRecordset::atomicTransactionStoresAllOrNothing_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("rowsKept");
    // Three inserts are made, and only the committed ending keeps them.
    QTest::newRow("committed") << QStringLiteral("commit") << 3;
    QTest::newRow("left without commit") << QStringLiteral("leave") << 0;
    QTest::newRow("a write failed") << QStringLiteral("fail") << 0;
}

void TestRecordset::atomicTransactionStoresAllOrNothing()
{
    QFETCH(QString, ending);
    QFETCH(int, rowsKept);
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    try {
        AtomicTransaction transaction(*cn);
        // The inserts run through a plain query on the connection's database, not through
        // Statement, but still inside the transaction.
        QSqlQuery insert(cn->database());
        for (int day = 1; day <= 3; ++day)
            QVERIFY(insert.exec(QStringLiteral("INSERT INTO tblDreams (Year, Month, Day) "
                                               "VALUES (2024, 3, %1)")
                                    .arg(day)));
        // The fourth insert, with month 13, is refused by the journal's CHECK. The thrown DbError
        // then leaves the transaction without commit.
        if (ending == QLatin1String("fail") &&
            !insert.exec(QStringLiteral("INSERT INTO tblDreams (Year, Month, Day) "
                                        "VALUES (2024, 13, 1)")))
            throw DbError(QStringLiteral("the month is refused"));
        if (ending == QLatin1String("commit"))
            transaction.commit();
    } catch (const DbError&) {
        QCOMPARE(ending, QStringLiteral("fail"));
    }
    // Counts through a Cursor after the transaction has ended, whichever way it ended.
    QCOMPARE(Cursor(*cn, QStringLiteral("SELECT count(*) FROM tblDreams")).integer(0), rowsKept);
    // The connection is usable again: the next transaction begins.
    AtomicTransaction next(*cn);
}

void TestRecordset::readOnlyConnectionNeverWrites()
{
    TestEnvironment::addEntry(m_journal, 2024, 3, 5, QStringLiteral("kept"));
    // Keeps the file's bytes from before the read-only session, or empty bytes if the file cannot
    // be read.
    const QByteArray before = [&] {
        QFile file(m_journal);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        Connection cn(m_journal, nullptr, Connection::Access::ReadOnly);
        QCOMPARE(Cursor(cn, QStringLiteral("SELECT count(*) FROM tblDreams")).integer(0), 1);
        QSqlQuery query(cn.database());
        // The read-only connection must refuse the delete.
        QVERIFY(!query.exec(QStringLiteral("DELETE FROM tblDreams")));
    }
    QFile file(m_journal);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte-for-byte equality shows the session wrote nothing to the file.
    QCOMPARE(file.readAll(), before);
}

void TestRecordset::openDatabaseRefusesBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString file = m_env->path() + QStringLiteral("/bad.dll");
    // Empty content means the file is not created, which gives the missing-file case.
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QString path = file;
    try {
        OpenDatabase(path);
        QFAIL("opened a bad file");
    } catch (const DbError& error) {
        // The message must contain both the path and the reason.
        QVERIFY2(error.message().contains(file), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // The program never creates a database file by itself.
    QCOMPARE(QFile::exists(file), !content.isEmpty());
}

void TestRecordset::journalIsCrashSafe()
{
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    QSqlQuery query(cn->database());
    // Every opened journal must use a rollback journal file that is deleted after each
    // transaction, together with full syncs.
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("delete"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    QCOMPARE(query.value(0).toInt(), 2); // FULL
}

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
