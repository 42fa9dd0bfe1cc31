/*
 * Tests DictionaryImport on its own against a dictionary copy seeded with two rows, cat and café.
 * The tests cover which offered keywords count as new: letter case and a separately typed accent
 * do not make a keyword new, and blanks and control characters never count. They also check how
 * many rows are added, the progress callback's counts, what a failing insert or a dictionary held
 * by another program leaves behind, and that the dictionary is not reread per keyword. `init`
 * builds a fresh environment and Databases for each test, and `dictionary()` reads the rows back
 * through the program's own recordset after a requery.
 */
#include "data/Databases.h"
#include "data/Recordset.h"
#include "fakes/OtherProgramLock.h"
#include "fakes/TestEnvironment.h"
#include "interpretation/DictionaryImport.h"

#include <QTest>

#include <chrono>
#include <memory>

namespace {

using Keyword = DictionaryImport::Keyword;

std::vector<Keyword> keywords(const QStringList& pairs)
{
    std::vector<Keyword> result;
    for (const QString& pair : pairs)
        result.push_back({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
    return result;
}

} // namespace

// Adding an update file's keywords to the dictionary, without the import window.
class TestDictionaryImport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void addsWhatIsNew_data();
    void addsWhatIsNew();
    void isNew_data();
    void isNew();
    void reachedCountsEveryKeyword();
    void failureStopsAndKeepsWhatWasAdded();
    void heldDictionaryAddsNothingAndSaysSo();
    void costsNoReadPerKeyword();

private:
    // "keyword=description" for each row of the dictionary, in its order.
    QStringList dictionary();
    // Each call builds a new DictionaryImport on the program's keyword connection.
    DictionaryImport import() { return DictionaryImport(m_db->cnKeywords()); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    QString m_dictionary;
};

void TestDictionaryImport::init()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString folder = m_env->freshDatabases();
    m_dictionary = folder + QStringLiteral("/keywords.dll");
    TestEnvironment::exec(m_dictionary, QStringLiteral("DELETE FROM tblKeywords"));
    // "café" is stored with its accent precomposed into one character.
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES "
                                         "('cat', 'old cat'), ('caf\u00e9', 'coffee')"));
    // Databases is created after seeding, so it opens the dictionary with both rows in place.
    m_db = std::make_unique<Databases>(folder);
}

void TestDictionaryImport::cleanup()
{
    m_db.reset();
    m_env.reset();
}

QStringList TestDictionaryImport::dictionary()
{
    QStringList result;
    Recordset& rs = m_db->rsKeywords();
    // As the program reads it: the rows as stored now.
    rs.requery();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        result.append(rs.field(u"Keyword").toString() + QLatin1Char('=') +
                      rs.field(u"Description").toString());
    return result;
}

void TestDictionaryImport::addsWhatIsNew_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("after");

    // In dictionary order café comes before cat.
    const QStringList before{QStringLiteral("caf\u00e9=coffee"), QStringLiteral("cat=old cat")};
    QTest::newRow("nothing") << QStringList() << 0 << before;
    QTest::newRow("new ones, in dictionary order")
        << QStringList{QStringLiteral("owl=wise"), QStringLiteral("ant=busy")} << 2
        << QStringList{QStringLiteral("ant=busy"), before[0], before[1],
                       QStringLiteral("owl=wise")};
    QTest::newRow("known in another letter case")
        << QStringList{QStringLiteral("CAT=new cat")} << 0 << before;
    // "cafe" followed by a combining accent is taken as the stored café.
    QTest::newRow("known with the accent typed apart")
        << QStringList{QStringLiteral("cafe\u0301=again")} << 0 << before;
    // Within one offer the first spelling wins; "Owl" is then known and skipped.
    QTest::newRow("the same keyword twice")
        << QStringList{QStringLiteral("owl=first"), QStringLiteral("Owl=second")} << 1
        << QStringList{before[0], before[1], QStringLiteral("owl=first")};
    // A keyword holding a NUL character and a blank keyword are skipped without a failure.
    QTest::newRow("one that shows nothing")
        << QStringList{QStringLiteral("x") + QChar(0) + QStringLiteral("=odd"),
                       QStringLiteral("  =blank")}
        << 0 << before;
}

void TestDictionaryImport::addsWhatIsNew()
{
    QFETCH(QStringList, offered);
    QFETCH(int, added);
    QFETCH(QStringList, after);
    DictionaryImport importing = import();
    const DictionaryImport::Outcome outcome = importing.add(keywords(offered));
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(outcome.added, added);
    QCOMPARE(dictionary(), after);
}

void TestDictionaryImport::isNew_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("unknown") << QStringLiteral("owl") << true;
    QTest::newRow("known") << QStringLiteral("cat") << false;
    QTest::newRow("known, capitals") << QStringLiteral("Cat") << false;
    QTest::newRow("known, accent typed apart") << QStringLiteral("CAFE\u0301") << false;
    QTest::newRow("a prefix of a known one") << QStringLiteral("ca") << true;
    QTest::newRow("blank") << QStringLiteral(" ") << false;
    QTest::newRow("a control character") << QStringLiteral("black\tcat") << false;
}

void TestDictionaryImport::isNew()
{
    QFETCH(QString, keyword);
    QFETCH(bool, isNew);
    DictionaryImport importing = import();
    // The seeded rows must be loaded, or every keyword below would be new.
    QVERIFY(!importing.dictionaryEmpty());
    QCOMPARE(importing.isNew(keyword), isNew);
}

void TestDictionaryImport::reachedCountsEveryKeyword()
{
    std::vector<std::size_t> reached;
    DictionaryImport importing = import();
    importing.add(keywords({QStringLiteral("owl=wise"), QStringLiteral("cat=known"),
                            QStringLiteral("ant=busy")}),
                  [&](std::size_t n) { reached.push_back(n); });
    // The callback counts each offered keyword, the known "cat" included: 1, 2, 3.
    QCOMPARE(reached, (std::vector<std::size_t>{1, 2, 3}));
}

void TestDictionaryImport::failureStopsAndKeepsWhatWasAdded()
{
    // The trigger aborts only the insert of "emu", so ant and bee go in first and yak is never
    // tried.
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON tblKeywords "
                                         "WHEN NEW.Keyword = 'emu' "
                                         "BEGIN SELECT RAISE(ABORT, 'no room left'); END"));
    DictionaryImport importing = import();
    const DictionaryImport::Outcome outcome =
        importing.add(keywords({QStringLiteral("ant=a"), QStringLiteral("bee=b"),
                                QStringLiteral("emu=e"), QStringLiteral("yak=y")}));
    QCOMPARE(outcome.added, 2);
    QVERIFY2(outcome.failure.contains(QStringLiteral("no room left")), qPrintable(outcome.failure));
    QCOMPARE(dictionary(),
             (QStringList{QStringLiteral("ant=a"), QStringLiteral("bee=b"),
                          QStringLiteral("caf\u00e9=coffee"), QStringLiteral("cat=old cat")}));
    // Tried again, the rest goes in and nothing is added twice.
    TestEnvironment::exec(m_dictionary, QStringLiteral("DROP TRIGGER full"));
    // The same instance retried: ant and bee are now known, so only emu and yak are added, giving
    // 6 rows.
    const DictionaryImport::Outcome again =
        importing.add(keywords({QStringLiteral("ant=a"), QStringLiteral("bee=b"),
                                QStringLiteral("emu=e"), QStringLiteral("yak=y")}));
    QCOMPARE(again.failure, QString());
    QCOMPARE(again.added, 2);
    QCOMPARE(dictionary().size(), 6);
}

void TestDictionaryImport::heldDictionaryAddsNothingAndSaysSo()
{
    // The lock wait is cut to 100 ms so the test does not wait long; the failure must name the
    // dictionary's path.
    m_db->lockWait().setLimit(std::chrono::milliseconds(100));
    OtherProgramLock lock(m_dictionary);
    DictionaryImport importing = import();
    const DictionaryImport::Outcome outcome = importing.add(keywords({QStringLiteral("owl=wise")}));
    QCOMPARE(outcome.added, 0);
    QVERIFY2(outcome.failure.contains(m_dictionary), qPrintable(outcome.failure));
    lock.release();
    // Once the lock is released, the same instance adds the keyword.
    QCOMPARE(importing.add(keywords({QStringLiteral("owl=wise")})).added, 1);
}

void TestDictionaryImport::costsNoReadPerKeyword()
{
    QStringList offered;
    for (int i = 0; i < 2000; ++i)
        offered.append(QStringLiteral("word%1=meaning %1").arg(i));
    // A repeat of word7 within the offer, so 2000 of the 2001 offers are added.
    offered.append(QStringLiteral("word7=again"));
    const int loadsBefore = m_db->rsKeywords().loadCount();
    DictionaryImport importing = import();
    QCOMPARE(importing.add(keywords(offered)).added, 2000);
    // The dictionary is not read again per keyword.
    QVERIFY(m_db->rsKeywords().loadCount() - loadsBefore <= 2);
    // The two seeded rows plus the 2000 added.
    QCOMPARE(m_db->rsKeywords().recordCount(), 2002);
}

// Runs with a QCoreApplication only, as no widget is shown.
QTEST_GUILESS_MAIN(TestDictionaryImport)
#include "tst_dictionaryimport.moc"
