/*
 * Checks the database layer against the shipped files. Each test builds its own TestEnvironment,
 * takes a fresh copy of the shipped databases from freshDatabases, and drives Databases,
 * DataFolder, Statement and AtomicTransaction directly. The data-folder tests set up a program
 * folder and a template folder. They expect DataFolder::locate to pick the program folder when it
 * holds the journal, and otherwise the standard app-data folder, filled from the templates.
 * Failure tests catch DbError and check that its message names the file at fault. QTest calls init
 * and cleanup around every test function and every data row, so no two runs share an environment.
 */
#include "data/DataFolder.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "fakes/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// The shipped databases, the four process-wide handles and the data folder.
class TestDatabases final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shippedJournalIsEmptyAndDictionaryIsSorted();
    void shippedSchema();
    void opensJournalBeforeDictionaryAndNamesTheFailingFile_data();
    void opensJournalBeforeDictionaryAndNamesTheFailingFile();

    void folderInPlaceOfAFileIsNamedAsSuch_data();
    void folderInPlaceOfAFileIsNamedAsSuch();
    void programFolderHoldingTheJournalIsUsed();
    void otherwiseTheUserFolderIsFilledFromTemplates();
    void existingUserJournalIsKept();
    void missingTemplateIsNamed();

    void statementRunsAgainWithOtherValues();
    void atomicTransactionStoresAllOrNothing();

private:
    // Created in init and destroyed in cleanup, so no files or open handles carry over from one
    // run to the next.
    std::unique_ptr<TestEnvironment> m_env;
};

void TestDatabases::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestDatabases::cleanup()
{
    m_env.reset();
}

void TestDatabases::shippedJournalIsEmptyAndDictionaryIsSorted()
{
    Databases db(m_env->freshDatabases());
    // A shipped journal must hold no entries, and the dictionary is expected to hold at least
    // fifty keywords.
    QVERIFY(db.rsDreams().eof());
    QVERIFY(db.rsKeywords().recordCount() >= 50);

    // Starts empty, so the first keyword always compares greater. The strict less-than then
    // rejects unsorted keywords and also duplicates that differ only in letter case, such as "Cat"
    // after "cat", which compare equal.
    QString previous;
    for (Recordset& rs = db.rsKeywords(); !rs.eof(); rs.moveNext()) {
        const QString keyword = rs.field(u"Keyword").toString();
        QVERIFY2(!keyword.trimmed().isEmpty(), "a keyword is blank");
        QVERIFY2(!rs.field(u"Description").toString().trimmed().isEmpty(),
                 qPrintable(keyword + QStringLiteral(" has no meaning")));
        QVERIFY2(previous.compare(keyword, Qt::CaseInsensitive) < 0,
                 qPrintable(previous + QStringLiteral(" before ") + keyword));
        previous = keyword;
    }
}

void TestDatabases::shippedSchema()
{
    Databases db(m_env->freshDatabases());
    QSqlQuery query(db.cnDreams().database());
    QVERIFY(
        query.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('tblDreams')")));
    QHash<QString, QString> types;
    // Maps each column to its type, adding " key" for key columns, so the ID column must read
    // "INTEGER key".
    while (query.next())
        types.insert(query.value(0).toString(),
                     query.value(1).toString() +
                         (query.value(2).toInt() ? QStringLiteral(" key") : QString()));
    QCOMPARE(types.value(QStringLiteral("ID")), QStringLiteral("INTEGER key"));
    // The date parts must be declared INTEGER so that sorting by them is numeric.
    for (const char* column : {"Year", "Month", "Day"})
        QCOMPARE(types.value(QLatin1String(column)), QStringLiteral("INTEGER"));

    QSqlQuery keywords(db.cnKeywords().database());
    // Counts, over every index on tblKeywords, the index entries for the Keyword column. Exactly
    // one means a single index covers it: not none and not two.
    QVERIFY(keywords.exec(QStringLiteral(
        "SELECT count(*) FROM sqlite_schema s, pragma_index_info(s.name) i "
        "WHERE s.type = 'index' AND s.tbl_name = 'tblKeywords' AND i.name = 'Keyword'")));
    QVERIFY(keywords.next());
    QCOMPARE(keywords.value(0).toInt(), 1);
}

void TestDatabases::opensJournalBeforeDictionaryAndNamesTheFailingFile_data()
{
    QTest::addColumn<QString>("removed");
    QTest::newRow("journal") << QStringLiteral("Dreams.dll");
    QTest::newRow("dictionary") << QStringLiteral("keywords.dll");
    // "*" removes both files. The error must then name the journal, which shows the journal is
    // opened before the dictionary.
    QTest::newRow("both: the journal is named") << QStringLiteral("*");
}

void TestDatabases::opensJournalBeforeDictionaryAndNamesTheFailingFile()
{
    QFETCH(QString, removed);
    const QString folder = m_env->freshDatabases();
    const QStringList files =
        removed == QStringLiteral("*")
            ? QStringList{QStringLiteral("Dreams.dll"), QStringLiteral("keywords.dll")}
            : QStringList{removed};
    for (const QString& file : files)
        QVERIFY(QFile::remove(folder + QLatin1Char('/') + file));
    // Databases throws from its constructor, so QFAIL is reached only if both files opened.
    try {
        Databases db(folder);
        QFAIL("opened without a database");
    } catch (const DbError& error) {
        // The message is expected to use the lower-case "dreams.dll" even when "Dreams.dll" was
        // removed, so only that spelling is searched for.
        const QString named = removed == QStringLiteral("keywords.dll")
                                  ? QStringLiteral("keywords.dll")
                                  : QStringLiteral("dreams.dll");
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
}

void TestDatabases::folderInPlaceOfAFileIsNamedAsSuch_data()
{
    QTest::addColumn<QString>("replaced");
    QTest::newRow("journal") << QStringLiteral("Dreams.dll");
    QTest::newRow("dictionary") << QStringLiteral("keywords.dll");
}

void TestDatabases::folderInPlaceOfAFileIsNamedAsSuch()
{
    QFETCH(QString, replaced);
    const QString folder = m_env->freshDatabases();
    const QString path = folder + QLatin1Char('/') + replaced;
    // Replaces the file with an empty folder of the same name, which the exact message below must
    // call "not a file".
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    try {
        Databases db(folder);
        QFAIL("opened a folder as a database");
    } catch (const DbError& error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot open the database \"%1\": it is not a file.").arg(path));
    }
}

void TestDatabases::programFolderHoldingTheJournalIsUsed()
{
    const QString folder = m_env->freshDatabases();
    // Leaves the journal under a lower-case name. The template folder given to locate does not
    // exist, so a match shows the program folder was chosen without reading any template.
    QFile::rename(folder + QStringLiteral("/Dreams.dll"), folder + QStringLiteral("/dreams.dll"));
    QCOMPARE(DataFolder::locate(folder, m_env->path() + QStringLiteral("/no-templates")), folder);
}

void TestDatabases::otherwiseTheUserFolderIsFilledFromTemplates()
{
    // Here the shipped files serve only as templates in a "share" folder, and the program folder
    // is created empty, so locate must fall back to the user's folder.
    const QString templates = m_env->freshDatabases(QStringLiteral("share"));
    const QString program = m_env->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(program));

    const QString folder = DataFolder::locate(program, templates);
    QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The user folder is expected inside the environment's folder, so the copies never land
    // outside the test's own tree.
    QVERIFY(folder.startsWith(m_env->path()));
    Databases db(folder);
    QVERIFY(db.rsDreams().eof());
    QVERIFY(!db.rsKeywords().eof());
    // A journal copied from a template must be writable so that entries can be added to it.
    QVERIFY(QFileInfo(folder + QStringLiteral("/Dreams.dll")).isWritable());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2); // no half-copied leftovers
}

void TestDatabases::existingUserJournalIsKept()
{
    const QString templates = m_env->freshDatabases(QStringLiteral("share"));
    const QString program = m_env->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(program));
    // The first call fills the user folder. The added entry and the removed dictionary then show
    // what a second call keeps and what it restores.
    const QString folder = DataFolder::locate(program, templates);
    TestEnvironment::addEntry(folder + QStringLiteral("/Dreams.dll"), 2020, 1, 1,
                              QStringLiteral("mine"));
    QVERIFY(QFile::remove(folder + QStringLiteral("/keywords.dll")));

    QCOMPARE(DataFolder::locate(program, templates), folder);
    Databases db(folder);
    QCOMPARE(db.rsDreams().field(u"JournalName").toString(), QStringLiteral("mine"));
    QVERIFY(!db.rsKeywords().eof()); // the missing dictionary came back
}

void TestDatabases::missingTemplateIsNamed()
{
    const QString program = m_env->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(program));
    const QString templates = m_env->path() + QStringLiteral("/nowhere");
    try {
        // With no journal in the program folder and no templates folder, locate must fail and name
        // the template it needed first, the journal.
        DataFolder::locate(program, templates);
        QFAIL("located a data folder without templates");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(templates + QStringLiteral("/Dreams.dll")),
                 qPrintable(error.message()));
    }
}

void TestDatabases::statementRunsAgainWithOtherValues()
{
    Databases db(m_env->freshDatabases());
    Connection& journal = db.cnDreams();
    // Values are bound to the ? placeholders on each run, so one Statement serves many inserts.
    // run returns the number of rows changed, here 1 each time.
    Statement insert(journal, QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, "
                                             "JournalName, JournalText) VALUES (?, ?, ?, ?, ?)"));
    // The accented text and the apostrophe check that values reach SQLite as bound text and come
    // back unchanged.
    QCOMPARE(insert.run({qint64(2008), qint64(3), qint64(5), QStringLiteral("Café"),
                         QStringLiteral("l'été")}),
             1);
    QCOMPARE(insert.run({qint64(2009), qint64(4), qint64(6), QStringLiteral("B"), QString()}), 1);
    Statement byYear(journal, QStringLiteral("SELECT JournalName, JournalText FROM tblDreams "
                                             "WHERE Year >= ? ORDER BY ID"));
    // Both entries match 2008 and later, and ORDER BY ID returns them in insertion order, so
    // "Café" comes first.
    byYear.run({qint64(2008)});
    QCOMPARE(byYear.text(0), QStringLiteral("Café"));
    QCOMPARE(byYear.text(1), QStringLiteral("l'été"));
    byYear.moveNext();
    QCOMPARE(byYear.text(0), QStringLiteral("B"));
    byYear.moveNext();
    QVERIFY(byYear.eof());
    // A second run replaces the earlier result and starts at its first row, here the 2009 entry.
    byYear.run({qint64(2009)});
    QCOMPARE(byYear.text(0), QStringLiteral("B"));
    // A failure names the file and SQLite's reason.
    try {
        // Month 13 is refused by the journal's CHECK constraint, which the message must quote as
        // SQLite's reason.
        insert.run({qint64(2009), qint64(13), qint64(6), QStringLiteral("C"), QString()});
        QFAIL("A month of 13 was stored");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(journal.path()) &&
                     error.message().contains(QStringLiteral("CHECK")),
                 qPrintable(error.message()));
    }
}

void TestDatabases::atomicTransactionStoresAllOrNothing()
{
    Databases db(m_env->freshDatabases());
    Connection& journal = db.cnDreams();
    Statement insert(journal, QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, "
                                             "JournalName) VALUES (2008, 3, 5, ?)"));
    Statement count(journal, QStringLiteral("SELECT count(*) FROM tblDreams"));
    // The exception leaves the transaction without commit, so the insert must be undone and the
    // count must stay zero.
    QVERIFY_THROWS_EXCEPTION(DbError, [&] {
        AtomicTransaction transaction(journal);
        insert.run({QStringLiteral("kept only if committed")});
        throw DbError(QStringLiteral("a later step failed"));
    }());
    // count is run again after each phase so that it reads the table as it is now.
    count.run();
    QCOMPARE(count.integer(0), 0);
    {
        AtomicTransaction transaction(journal);
        insert.run({QStringLiteral("one")});
        insert.run({QStringLiteral("two")});
        // Only an explicit commit keeps the rows, so both inserts then count.
        transaction.commit();
    }
    count.run();
    QCOMPARE(count.integer(0), 2);
}

QTEST_GUILESS_MAIN(TestDatabases)
#include "tst_databases.moc"
