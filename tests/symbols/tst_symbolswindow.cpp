/*
 * Drives the Symbols and related-dreams windows through the real main window, with FakePlatform
 * supplying message boxes, settings and the clock. Each test starts from fresh databases holding
 * the four entries added in init, opens the main window with open and the Symbols window with
 * openSymbols, then waits with QTRY_* while background indexing fills the table. Results are read
 * from what the widgets show, through rows and texts, and from the journal's tables through count
 * on the program's own connection. m_fake's answers decide how each question is answered, and its
 * shown list records what was asked.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"
#include "symbols/DreamList.h"
#include "symbols/frmRelated.h"
#include "symbols/frmSymbols.h"

#include <QAction>
#include <QChartView>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// Lets QFETCH carry the answer column of activatedDreamIsShownAfterTheQuestion.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

// The Symbols window and related dreams, through the real windows.
class TestSymbolsWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstUseIndexesTheJournal();
    void filterAndSort();
    void chosenSymbolShowsItsMeaningAndDreams();
    void activatedDreamIsShownAfterTheQuestion_data();
    void activatedDreamIsShownAfterTheQuestion();
    void savesAndDeletesKeepTheListsCurrent();
    void reopenedWindowFollowsWhatChangedMeanwhile_data();
    void reopenedWindowFollowsWhatChangedMeanwhile();
    void importedKeywordsJoinTheLists();
    void chartOfTheTopSymbolsPerMonth();
    void relatedDreamsBesideTheAnalysis();
    void relatedDreamsNeedADream();
    void indexingCanBeStoppedWhileTheWindowIsUsed();

private:
    void open();
    // By its keys, or from the menu.
    frmSymbols* openSymbols(bool byKey = true);
    // The table's rows as shown: "symbol dreams".
    QStringList rows() const;
    static QStringList texts(const QTreeWidget* list, int column);
    qint64 count(const QString& sql) const;
    void clickNode(const QString& key);

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    // One object for the whole run, so init clears what the previous test left in it.
    FakePlatform m_fake;
    QString m_folder;
    QString m_journal;
    // Owned by m_window, and looked up again by every openSymbols call.
    frmSymbols* m_symbols = nullptr;
    // Set by openSymbols to the Symbols window's table; rows reads through it.
    QTableView* table = nullptr;
};

void TestSymbolsWindow::initTestCase()
{
    // Fixes short dates as month/day/year, so a string such as 3/5/08 reads the same on every
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSymbolsWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->freshDatabases();
    m_journal = m_folder + u"/Dreams.dll"_s;
    m_fake.messages.shown.clear();
    m_fake.messages.answers.clear();
    m_fake.settings.values.clear();
    // A fixed today, so the last-twelve-months column and the chart's starting range come out the
    // same on every run.
    m_fake.clock.date = QDate(2026, 12, 12);
    // Between them these give cat in three entries, attic and dog in two each, and house, river
    // and snake in one each.
    const auto add = [this](int year, int month, int day, const QString& name,
                            const QString& text) {
        TestEnvironment::addEntry(m_journal, year, month, day, name, text);
    };
    add(2024, 3, 9, u"Old house"_s, u"A cat in the attic of the house."_s);   // 1
    add(2008, 3, 5, u"Garden"_s, u"A cat and a dog."_s);                      // 2
    add(2025, 1, 1, u"Night"_s, u"A snake in the attic; the attic again."_s); // 3
    add(2026, 11, 2, u"Walk"_s, u"A dog and a cat by the river."_s);          // 4
}

void TestSymbolsWindow::cleanup()
{
    // Cleared before the window goes, since the window owns it.
    m_symbols = nullptr;
    // Window first, since it was made on m_db, which lives in m_env's folder.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

void TestSymbolsWindow::open()
{
    m_db = std::make_unique<Databases>(m_folder);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    // Key and mouse clicks only reach a window that is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

frmSymbols* TestSymbolsWindow::openSymbols(bool byKey)
{
    // Ctrl+Shift+S when byKey is set; otherwise the mnuSymbols action is triggered.
    if (byKey)
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    else
        m_window->findChild<QAction*>(u"mnuSymbols"_s)->trigger();
    m_symbols = m_window->findChild<frmSymbols*>();
    // Null for a missing or hidden window, so a QVERIFY around the call fails.
    if (!m_symbols || !m_symbols->isVisible())
        return nullptr;
    table = m_symbols->findChild<QTableView*>(u"tblSymbols"_s);
    return m_symbols;
}

QStringList TestSymbolsWindow::rows() const
{
    QStringList result;
    // Reads the model as shown, so filtering and sorting appear in the result.
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->index(row, 0).data().toString() + u' ' +
                      model->index(row, 1).data().toString());
    return result;
}

QStringList TestSymbolsWindow::texts(const QTreeWidget* list, int column)
{
    QStringList result;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        result.append(list->topLevelItem(row)->text(column));
    return result;
}

qint64 TestSymbolsWindow::count(const QString& sql) const
{
    // The program's own journal connection, so the tests read what the program wrote.
    QSqlQuery query(m_db->cnDreams().database());
    // Gives -1 when the query fails, for example on a table not made yet; a count over
    // sqlite_schema gives 0 instead.
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void TestSymbolsWindow::clickNode(const QString& key)
{
    QTreeWidgetItem* node = m_window->nodeByKey(key);
    QVERIFY(node);
    // Opens every ancestor so the node has a visible rectangle to click.
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    QTreeWidget* tree = node->treeWidget();
    tree->scrollToItem(node);
    // 20 and 5 past the item's top-left corner lands inside the row rather than on its edge.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(node).topLeft() + QPoint(20, 5));
}

void TestSymbolsWindow::firstUseIndexesTheJournal()
{
    open();
    // The index tables are made only once the Symbols window asks for them.
    QCOMPARE(count(u"SELECT count(*) FROM sqlite_schema WHERE name = 'tblSymbolIndex'"_s), 0);
    QVERIFY(openSymbols());
    QCOMPARE(m_symbols->objectName(), u"frmSymbols"_s);
    QCOMPARE(m_symbols->windowTitle(), u"Symbols - Velloran v1.10"_s);
    // Made in the background; the lists follow.
    QTRY_COMPARE(rows(), (QStringList{u"cat 3"_s, u"attic 2"_s, u"dog 2"_s, u"house 1"_s,
                                      u"river 1"_s, u"snake 1"_s}));
    // The rows count dreams, not mentions: Night names the attic twice, yet attic has 2, from Old
    // house and Night. Ties such as attic and dog go alphabetically. No entries are left pending.
    QCOMPARE(count(u"SELECT count(*) FROM tblSymbolPending"_s), 0);
    // Column 2 is cat's first dream, Garden, and column 3 its last, Walk.
    QCOMPARE(table->model()->index(0, 2).data().toString(), u"3/5/08"_s);
    QCOMPARE(table->model()->index(0, 3).data().toString(), u"11/2/26"_s);
    // Dreams in each of the last twelve months, up to today's (12 December 2026).
    QCOMPARE(table->model()->index(0, 4).data().toInt(), 1);
    QVERIFY(m_symbols->findChild<QLabel*>(u"lblSymbolsNote"_s)
                ->text()
                .startsWith(u"6 symbols of the dictionary are in the journal."_s));
    // Opened again, the same window comes back.
    m_symbols->close();
    QVERIFY(openSymbols(false));
    // One frmSymbols child after both openings.
    QCOMPARE(m_window->findChildren<frmSymbols*>().size(), 1);
}

void TestSymbolsWindow::filterAndSort()
{
    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    // 'T' matches cat and attic, whatever the case, and no other symbol.
    QTest::keyClicks(m_symbols->findChild<QLineEdit*>(u"txtSymbolFilter"_s), u"T"_s);
    QCOMPARE(rows(), (QStringList{u"cat 3"_s, u"attic 2"_s}));
    m_symbols->findChild<QLineEdit*>(u"txtSymbolFilter"_s)->clear();
    QHeaderView* header = table->horizontalHeader();
    // A click on the symbol column's header sorts by name, ascending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    QCOMPARE(rows().first(), u"attic 2"_s);
    QCOMPARE(rows().last(), u"snake 1"_s);
    // By date, not by the date's text.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
    // As text, 1/1/25 would sort before 11/2/26 and 3/9/24; by date, house's 3/9/24 comes first.
    QCOMPARE(table->model()->index(0, 3).data().toString(), u"3/9/24"_s);
    QCOMPARE(table->model()->index(1, 3).data().toString(), u"1/1/25"_s);
    QCOMPARE(table->model()->index(5, 3).data().toString(), u"11/2/26"_s);
}

void TestSymbolsWindow::chosenSymbolShowsItsMeaningAndDreams()
{
    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    auto* dreams = m_symbols->findChild<DreamList*>(u"lvSymbolDreams"_s);
    auto* related = m_symbols->findChild<DreamList*>(u"lvRelatedDreams"_s);
    auto* meaning = m_symbols->findChild<QLabel*>(u"lblSymbolMeaning"_s);
    // The first symbol is shown to begin with.
    QVERIFY(meaning->text().startsWith(u"cat: "_s));
    // Newest first; each of them mentions cat once.
    QCOMPARE(texts(dreams, 1), (QStringList{u"Walk"_s, u"Old house"_s, u"Garden"_s}));
    QCOMPARE(texts(dreams, 2), (QStringList{u"1"_s, u"1"_s, u"1"_s}));

    table->setCurrentIndex(table->model()->index(1, 0)); // attic
    QVERIFY(meaning->text().startsWith(u"attic: "_s));
    QCOMPARE(texts(dreams, 1), (QStringList{u"Night"_s, u"Old house"_s}));
    QCOMPARE(texts(dreams, 0), (QStringList{u"1/1/25"_s, u"3/9/24"_s}));
    // Night mentions the attic twice, and Old house mentions it once.
    QCOMPARE(texts(dreams, 2), (QStringList{u"2"_s, u"1"_s}));
    // A chosen dream, the dreams sharing its symbols.
    dreams->setCurrentItem(dreams->topLevelItem(1)); // Old house: cat, attic, house
    // Night shares the attic, rarer than the cat that Garden and Walk share, so it comes first.
    // The chosen dream itself is left out.
    QCOMPARE(texts(related, 1).first(), u"Night"_s);
    QVERIFY(texts(related, 2).first().contains(u"attic"_s));
    QVERIFY(!texts(related, 1).contains(u"Old house"_s));
}

void TestSymbolsWindow::activatedDreamIsShownAfterTheQuestion_data()
{
    // One row for each answer to the save question.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("cancel: stay") << QMessageBox::Cancel;
    QTest::newRow("no: drop the typing") << QMessageBox::No;
    QTest::newRow("yes: save, then show") << QMessageBox::Yes;
}

void TestSymbolsWindow::activatedDreamIsShownAfterTheQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    open();
    auto* name = m_window->findChild<QLineEdit*>(u"txtJournalName"_s);
    auto* text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    // A new entry with unsaved typing, so activating a dream must ask first.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
    QTest::keyClicks(name, u"Typed"_s);
    QTest::keyClicks(text, u"half a dream"_s);
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    auto* dreams = m_symbols->findChild<DreamList*>(u"lvSymbolDreams"_s);
    dreams->setFocus();
    // Third in cat's list, newest first: Walk, Old house, Garden.
    dreams->setCurrentItem(dreams->topLevelItem(2)); // Garden
    // The single answer for the single question expected.
    m_fake.messages.answers = {answer};
    QTest::keyClick(dreams, Qt::Key_Return);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.first().text, u"Save changes to this journal entry?"_s);
    // Cancel leaves the typing in place and loads nothing.
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(name->text(), u"Typed"_s);
        QCOMPARE(text->toPlainText(), u"half a dream"_s);
        return;
    }
    QCOMPARE(name->text(), u"Garden"_s);
    QCOMPARE(m_window->findChild<QTreeWidget*>(u"tvDreams"_s)->currentItem()->text(0),
             u"Garden (3-5-2008)"_s);
    // The typed entry exists only after Yes; No drops it.
    QCOMPARE(count(u"SELECT count(*) FROM tblDreams WHERE JournalName = 'Typed'"_s),
             answer == QMessageBox::Yes ? 1 : 0);
}

void TestSymbolsWindow::savesAndDeletesKeepTheListsCurrent()
{
    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    auto* text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    // Replacing Night's text removes snake and one of attic's two dreams, and brings in whale.
    clickNode(u"~3"_s); // Night: a snake, the attic twice
    text->selectAll();
    QTest::keyClicks(text, u"A whale and a whale."_s);
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdSave"_s), Qt::LeftButton);
    // Saving asks nothing.
    QVERIFY(m_fake.messages.shown.isEmpty());
    QTRY_COMPARE(rows(), (QStringList{u"cat 3"_s, u"dog 2"_s, u"attic 1"_s, u"house 1"_s,
                                      u"river 1"_s, u"whale 1"_s}));

    // Night, now the whale entry, is still the current one, so deleting it takes whale out of the
    // list.
    m_fake.messages.answers = {QMessageBox::Yes};
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdDelete"_s), Qt::LeftButton);
    QTRY_COMPARE(rows(),
                 (QStringList{u"cat 3"_s, u"dog 2"_s, u"attic 1"_s, u"house 1"_s, u"river 1"_s}));
}

void TestSymbolsWindow::reopenedWindowFollowsWhatChangedMeanwhile_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("catsLastYear");

    // The six rows shown before the window is closed.
    const QStringList before{u"cat 3"_s,   u"attic 2"_s, u"dog 2"_s,
                             u"house 1"_s, u"river 1"_s, u"snake 1"_s};
    // Another program adds a whale entry while the window is shut, and reopening must show it.
    QTest::newRow("written by another program")
        << true << QDate(2026, 12, 12) << before + QStringList{u"whale 1"_s} << 1;
    // The last twelve months no longer hold November 2026's walk with a cat.
    QTest::newRow("a new month") << false << QDate(2027, 11, 15) << before << 0;
}

void TestSymbolsWindow::reopenedWindowFollowsWhatChangedMeanwhile()
{
    QFETCH(bool, written);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    QFETCH(int, catsLastYear);

    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    m_symbols->close();
    // The entry is written only once the first run is idle, so it falls to the next one.
    QTRY_VERIFY(!m_window->symbolIndexBusy());
    if (written)
        TestEnvironment::addEntry(m_journal, 2026, 12, 1, u"Swim"_s, u"A whale."_s);
    // The clock moves while the window is closed, and reopening must recount the
    // last-twelve-months column.
    m_fake.clock.date = today;

    QVERIFY(openSymbols(false));
    QTRY_COMPARE(rows(), expected);
    QCOMPARE(table->model()->index(0, 4).data().toInt(), catsLastYear);
}

void TestSymbolsWindow::importedKeywordsJoinTheLists()
{
    // zebu is not a keyword yet, so it is not among the first six rows.
    TestEnvironment::addEntry(m_journal, 2020, 5, 5, u"Pasture"_s, u"A zebu, then a zebu."_s);
    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);

    const QString file = m_env->path() + u"/zebu.udj"_s;
    // An update file with the single keyword zebu.
    TestEnvironment::writeUpdateFile(file, {{u"zebu"_s, u"Patience."_s}});
    TestEnvironment::importThroughWindow(*m_window, file);
    // One dream, even though the entry mentions zebu twice.
    QTRY_VERIFY(rows().contains(u"zebu 1"_s));
    QCOMPARE(rows().size(), 7);
}

void TestSymbolsWindow::chartOfTheTopSymbolsPerMonth()
{
    open();
    QVERIFY(openSymbols());
    QTRY_COMPARE(rows().size(), 6);
    auto* tabs = m_symbols->findChild<QTabWidget*>(u"tabSymbols"_s);
    QCOMPARE(tabs->tabText(1), u"Over &Time"_s);
    tabs->setCurrentIndex(1);
    auto* view = m_symbols->findChild<QChartView*>(u"chtSymbols"_s);
    auto* from = m_symbols->findChild<QDateEdit*>(u"dtpChartFrom"_s);
    auto* to = m_symbols->findChild<QDateEdit*>(u"dtpChartTo"_s);
    // Each series as its name followed by x:y for every month with a nonzero count; x counts
    // months from the From date.
    const auto lines = [view] {
        QStringList result;
        for (QAbstractSeries* series : view->chart()->series()) {
            QStringList points;
            for (const QPointF& point : static_cast<QLineSeries*>(series)->points()) {
                if (point.y() > 0)
                    points.append(u"%1:%2"_s.arg(point.x()).arg(point.y()));
            }
            result.append(series->name() + u' ' + points.join(u' '));
        }
        return result;
    };
    // At first the journal's last twelve months: December 2025 to November 2026.
    QCOMPARE(from->date(), QDate(2025, 12, 1));
    QCOMPARE(to->date(), QDate(2026, 11, 1));
    // Walk's month is the twelfth, index 11, and Walk is the only dream in range.
    QCOMPARE(lines(), (QStringList{u"cat 11:1"_s, u"dog 11:1"_s, u"river 11:1"_s}));

    // The whole journal, from March 2008: month 0 is March 2008.
    from->setDate(QDate(2008, 3, 1));
    // Old house comes 16 years after Garden (16 × 12 = 192), Night ten months later at 202, and
    // Walk at 224. The series follow the table's order.
    QCOMPARE(lines(),
             (QStringList{u"cat 0:1 192:1 224:1"_s, u"attic 192:1 202:1"_s, u"dog 0:1 224:1"_s,
                          u"house 192:1"_s, u"river 224:1"_s, u"snake 202:1"_s}));
    // The range picked either way round; none in it says so.
    from->setDate(QDate(2012, 6, 1));
    // To lies before From; no dream falls between the two either way, so the chart has no series
    // and says so in its title.
    to->setDate(QDate(2010, 1, 1));
    QVERIFY(view->chart()->series().isEmpty());
    QCOMPARE(view->chart()->title(), u"No symbols in the dreams of these months."_s);
}

void TestSymbolsWindow::relatedDreamsBesideTheAnalysis()
{
    open();
    // Chosen in the main window; the Symbols window is never opened in this test.
    clickNode(u"~1"_s); // Old house: cat, attic, house
    auto* button = m_window->findChild<QPushButton*>(u"cmdRelated"_s);
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* related = m_window->findChild<frmRelated*>();
    QVERIFY(related && related->isVisible());
    auto* list = related->findChild<DreamList*>(u"lvRelated"_s);
    // The index is made first; the list follows. The attic is rarer than the cat.
    QTRY_COMPARE(texts(list, 1), (QStringList{u"Night"_s, u"Garden"_s, u"Walk"_s}));
    // The second column lists the symbols each dream shares, and Night's begins with attic.
    QCOMPARE(texts(list, 2).first(), u"attic"_s);
    QVERIFY(related->findChild<QLabel*>(u"lblRelatedFor"_s)->text().contains(u"Old house"_s));

    // From the text as it stands, saved or not; the menu does the same.
    auto* text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    text->selectAll();
    // Unsaved text naming only a snake, which Night alone shares.
    QTest::keyClicks(text, u"A snake."_s);
    m_window->findChild<QAction*>(u"mnuRelated"_s)->trigger();
    // Checked without waiting; the index already exists from the first request.
    QCOMPARE(texts(list, 1), QStringList{u"Night"_s});

    // Activating one shows it, after the question about the typing.
    m_fake.messages.answers = {QMessageBox::No};
    // No drops the typed snake text before Night is loaded.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_window->findChild<QLineEdit*>(u"txtJournalName"_s)->text(), u"Night"_s);
}

void TestSymbolsWindow::relatedDreamsNeedADream()
{
    open();
    // Ctrl+Shift+R with no dream shown or typed.
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QVERIFY(m_fake.messages.shown.first().text.startsWith(u"Show or write a dream first"_s));
    QVERIFY(!m_window->findChild<frmRelated*>());
    // Nothing was asked of the index.
    QCOMPARE(count(u"SELECT count(*) FROM sqlite_schema WHERE name = 'tblSymbolIndex'"_s), 0);
}

// 20000 entries, each 'A cat and a dog', then the river phrase twenty times, then its number. The
// hex of a 20-byte zeroblob is forty zeros, so '00' is replaced twenty times.
void TestSymbolsWindow::indexingCanBeStoppedWhileTheWindowIsUsed()
{
    // Enough entries that indexing takes a while.
    TestEnvironment::exec(
        m_journal,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO tblDreams (Year, Month, Day, JournalName, JournalText) "
        "SELECT 2000 + i % 20, 1 + i % 12, 1 + i % 28, 'Entry ' || i, "
        "'A cat and a dog ' || replace(hex(zeroblob(20)), '00', 'by the river under the moon ') "
        "|| i FROM n"_s);
    open();
    QVERIFY(openSymbols());
    auto* progress = m_window->findChild<QProgressBar*>(u"prgSymbolIndex"_s);
    // Shown once indexing is under way.
    QTRY_VERIFY(progress->isVisible());
    // The window answers meanwhile.
    clickNode(u"~1"_s);
    // The entry loads while indexing goes on.
    QCOMPARE(m_window->findChild<QLineEdit*>(u"txtJournalName"_s)->text(), u"Old house"_s);
    QTest::mouseClick(m_window->findChild<QToolButton*>(u"cmdCancelSymbolIndex"_s), Qt::LeftButton);
    // Hidden once the indexer reports that it stopped.
    QTRY_VERIFY(!progress->isVisible());
    // The indexer works on a thread of its own: on a quick machine it may have finished just
    // before the click reached it, and then there was nothing left to stop.
    if (count(u"SELECT count(*) FROM tblSymbolPending"_s) == 0)
        QSKIP("The index was complete before Cancel reached the indexer");
    // Reached only when entries remain, so the run really was stopped.
    QVERIFY(m_window->statusBar()->currentMessage().startsWith(u"Indexing symbols was stopped"_s));
    QVERIFY(count(u"SELECT count(*) FROM tblSymbolPending"_s) > 0);
    QVERIFY(m_symbols->findChild<QLabel*>(u"lblSymbolsNote"_s)->text().contains(u"cancelled"_s));
    // Closing the program while it indexes waits only for the step at hand.
    m_symbols->close();
    // Reopening sets the indexer to work on what is pending, which shows the progress bar again.
    QVERIFY(openSymbols(false));
    // What was left may already be done on a quick machine; if not, the program closes mid-way.
    QTRY_VERIFY(progress->isVisible() || count(u"SELECT count(*) FROM tblSymbolPending"_s) == 0);
    // Destroyed mid-run if work remains; m_db stays open, so count still works afterwards.
    m_window.reset();
    // Each summary's Dreams must equal its rows in tblSymbolIndex, so no half-written step is left
    // behind.
    QVERIFY(count(u"SELECT count(*) FROM tblSymbolSummary s WHERE Dreams <> (SELECT count(*) "
                  "FROM tblSymbolIndex i WHERE i.Keyword = s.Keyword)"_s) == 0);
}

QTEST_MAIN(TestSymbolsWindow)
#include "tst_symbolswindow.moc"
