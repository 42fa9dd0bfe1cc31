/*
 * Drives the journal's main window with real key presses and mouse clicks to check its search.
 * Typing in the search field swaps the entry tree for a result list with a count label. Choosing a
 * result loads that entry and marks its hits, and Escape or an empty field brings the tree back.
 * Each test starts from init's three fresh entries and builds the window through open(), which
 * also finds the widgets by object name. Helpers read the outcome from the list, the text edit and
 * the journal's database. Message boxes go through a fake platform whose queued answers and
 * recorded texts the tests set and check.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// Searching the journal through the real main window, as a user would.
class TestSearchWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void resultsTakeTheTreesPlaceWhileSearching();
    void chosenResultShowsItsHitsApartFromTheAnalysis();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void savingAndDeletingRefreshTheResults();
    void anyTextIsAQuery_data();
    void anyTextIsAQuery();
    void indexIsCheckedOnDemand();

private:
    void open();
    void search(const QString& typed);
    QStringList rows() const;
    void choose(int row);
    QStringList searchMarks() const;
    QStringList boldRuns() const;
    qint64 count(const QString& sql) const;

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    // Stands in for the platform: it records the message boxes shown and hands out queued answers,
    // which init empties between tests.
    FakePlatform m_fake;
    QString m_journal;

    // Set by open() from the window's children by object name; null before open() and usable only
    // while m_window lives.
    QLineEdit* field = nullptr;
    QLabel* found = nullptr;
    QListView* list = nullptr;
    QTreeWidget* tree = nullptr;
    QLineEdit* name = nullptr;
    QTextEdit* text = nullptr;
};

void TestSearchWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // The journal file sits in the fresh databases folder; count() and the TestEnvironment calls
    // open it directly, apart from the window.
    m_journal = m_env->freshDatabases() + u"/Dreams.dll"_s;
    // The fake is a plain member that lives across tests, so messages and answers left by one test
    // must be cleared here.
    m_fake.messages.shown.clear();
    m_fake.messages.answers.clear();
    // The trailing numbers are the row ids the tests rely on, such as 2 in indexIsCheckedOnDemand.
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, u"Flying"_s,
                              u"I flew over the sea to Grandmother's house."_s); // 1
    TestEnvironment::addEntry(m_journal, 2024, 3, 9, u"The old house"_s,
                              u"Stairs, an attic and a snake."_s);                     // 2
    TestEnvironment::addEntry(m_journal, 2025, 1, 1, u"Night"_s, u"A dark forest."_s); // 3
}

void TestSearchWindow::cleanup()
{
    // The window was built from *m_db, so it goes first; the environment, which holds the folders,
    // goes last.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

void TestSearchWindow::open()
{
    // Opening happens only here, so a test can inspect or alter the journal file before calling
    // open().
    m_db = std::make_unique<Databases>(m_env->path() + u"/data"_s);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    // The window must be exposed and active so that the key presses sent by search() reach it.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    field = m_window->findChild<QLineEdit*>(u"txtSearch"_s);
    found = m_window->findChild<QLabel*>(u"lblSearchCount"_s);
    list = m_window->findChild<QListView*>(u"lstSearchResults"_s);
    tree = m_window->findChild<QTreeWidget*>(u"tvDreams"_s);
    name = m_window->findChild<QLineEdit*>(u"txtJournalName"_s);
    text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    // A renamed widget fails here instead of as a null dereference later.
    QVERIFY(field && found && list && tree && name && text);
}

void TestSearchWindow::search(const QString& typed)
{
    // Ctrl+F must move focus to the search field before typing, or the keys would land in whatever
    // widget had focus.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, typed);
    // Searched a moment after the last key.
    QTRY_VERIFY(list->isVisible() && found->text().contains(u"found"_s));
}

// Reads each row's display text in row order, e.g. "3-9-2024  The old house" for the entry added
// with 2024, 3, 9.
QStringList TestSearchWindow::rows() const
{
    QStringList result;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        result.append(list->model()->index(row, 0).data().toString());
    return result;
}

void TestSearchWindow::choose(int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    // Scrolling first keeps the row's visual rect inside the viewport, so the click at its centre
    // hits it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// The search's hits are extra selections on the text edit, apart from the document's own
// formatting; this returns their selected texts in the order the edit holds them.
QStringList TestSearchWindow::searchMarks() const
{
    QStringList marks;
    for (const QTextEdit::ExtraSelection& mark : text->extraSelections())
        marks.append(mark.cursor.selectedText());
    return marks;
}

// Walks each block and fragment of the document and keeps those whose weight is at least bold; the
// analysis' marks are character formats, so they show here and not in searchMarks().
QStringList TestSearchWindow::boldRuns() const
{
    QStringList runs;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                runs.append(it.fragment().text());
        }
    }
    return runs;
}

// Opens the journal through its own connection, apart from the window's, and returns the first
// column of the first row, or -1 when the query fails or yields no row.
qint64 TestSearchWindow::count(const QString& sql) const
{
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    QSqlQuery query(cn->database());
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// The schema table is counted before open(), so the search table must be made by the window's
// start.
void TestSearchWindow::resultsTakeTheTreesPlaceWhileSearching()
{
    // A journal of the current release has no index: the first start makes it.
    QCOMPARE(count(u"SELECT count(*) FROM sqlite_schema WHERE name = 'tblDreamsSearch'"_s), 0);
    open();
    QCOMPARE(count(u"SELECT count(*) FROM sqlite_schema WHERE name = 'tblDreamsSearch'"_s), 1);
    // Before a search only the tree shows; the result list and count label stay hidden.
    QVERIFY(tree->isVisible() && !list->isVisible() && !found->isVisible());

    // "hous" is a prefix, yet it finds the two entries holding "house" in their name or text, and
    // no message box is raised.
    search(u"hous"_s);
    QVERIFY(!tree->isVisible());
    QCOMPARE(found->text(), u"2 dreams found"_s);
    // The one named by the word first, then newest first.
    QCOMPARE(rows(), (QStringList{u"3-9-2024  The old house"_s, u"3-5-2008  Flying"_s}));
    QVERIFY(m_fake.messages.shown.isEmpty());

    // Escape empties the field, restores the tree and hands it the focus.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    QVERIFY(tree->isVisible() && !list->isVisible() && !found->isVisible());
    QVERIFY(tree->hasFocus());

    // A word in no entry still shows the list, with the count text "No dreams found" instead of
    // the tree.
    search(u"zeppelin"_s);
    QCOMPARE(found->text(), u"No dreams found"_s);
    // Emptying the field by hand brings the tree back as well.
    field->clear();
    // As with typing, the cleared field is acted on a moment later, so this waits for it.
    QTRY_VERIFY(tree->isVisible());
}

void TestSearchWindow::chosenResultShowsItsHitsApartFromTheAnalysis()
{
    open();
    // Both words must be found: only Flying holds both "house" and "sea".
    search(u"house sea"_s);
    QCOMPARE(rows(), QStringList{u"3-5-2008  Flying"_s});
    choose(0);
    QCOMPARE(name->text(), u"Flying"_s);
    // The marks follow the entry's text, where "sea" comes before "house", not the order they were
    // typed in.
    QCOMPARE(searchMarks(), (QStringList{u"sea"_s, u"house"_s}));
    // Choosing a result also makes its entry current in the hidden tree.
    QCOMPARE(JournalTree::keyOf(tree->currentItem()), u"~1"_s);

    // The analysis marks in bold; the search's marks stay apart and neither changes the other.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdAnalyze"_s), Qt::LeftButton);
    // The bold runs are kept to check that ending the search leaves them as they were.
    const QStringList bold = boldRuns();
    QVERIFY(!bold.isEmpty());
    QCOMPARE(searchMarks(), (QStringList{u"sea"_s, u"house"_s}));

    // Escape in the field ends the search, which drops only the search marks.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(searchMarks().isEmpty());
    QCOMPARE(boldRuns(), bold);
    // The tree is back at the entry shown.
    QVERIFY(tree->isVisible());
    QCOMPARE(JournalTree::keyOf(tree->currentItem()), u"~1"_s);
    // A valid visual rect means the current item is laid out in the tree's view.
    QVERIFY(tree->visualItemRect(tree->currentItem()).isValid());
}

// One row for each answer to the save question, given through the fake's queue.
void TestSearchWindow::unsavedChangesAreAskedAbout_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("cancel: stay") << QMessageBox::Cancel;
    QTest::newRow("no: drop the typing") << QMessageBox::No;
    QTest::newRow("yes: save, then show") << QMessageBox::Yes;
}

void TestSearchWindow::unsavedChangesAreAskedAbout()
{
    QFETCH(QMessageBox::StandardButton, answer);
    open();
    // A new, unsaved entry with text typed into both fields leaves the open entry with changes.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdNewJournal"_s), Qt::LeftButton);
    QTest::keyClicks(name, u"Typed"_s);
    QTest::keyClicks(text, u"half a dream"_s);
    search(u"forest"_s);
    // The answer is queued only now, so the search itself takes none.
    m_fake.messages.answers = {answer};
    choose(0);
    // Exactly one question is asked, whatever the answer.
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.first().text, u"Save changes to this journal entry?"_s);
    // Cancel keeps the typed entry and leaves no result chosen.
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(name->text(), u"Typed"_s);
        QCOMPARE(text->toPlainText(), u"half a dream"_s);
        QVERIFY(!list->currentIndex().isValid());
        return;
    }
    // With No or Yes the chosen Night entry is loaded; only Yes stores the typed entry under its
    // name.
    QCOMPARE(name->text(), u"Night"_s);
    QCOMPARE(count(u"SELECT count(*) FROM tblDreams WHERE JournalName = 'Typed'"_s),
             answer == QMessageBox::Yes ? 1 : 0);
    QCOMPARE(list->currentIndex().data().toString(), u"1-1-2025  Night"_s);
}

void TestSearchWindow::savingAndDeletingRefreshTheResults()
{
    open();
    search(u"house"_s);
    QCOMPARE(rows().size(), 2);
    // Row 1 is Flying because the entry whose name holds the word sorts first.
    choose(1); // Flying
    QTest::keyClicks(text, u" And a lighthouse."_s);
    // Still found, and still chosen, after the update.
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdSave"_s), Qt::LeftButton);
    QCOMPARE(rows().size(), 2);
    QCOMPARE(list->currentIndex().data().toString(), u"3-5-2008  Flying"_s);

    // The delete confirmation is answered Yes ahead of the click.
    m_fake.messages.answers = {QMessageBox::Yes};
    QTest::mouseClick(m_window->findChild<QPushButton*>(u"cmdDelete"_s), Qt::LeftButton);
    // Deleting drops the entry from the list, and the count turns singular.
    QCOMPARE(rows(), QStringList{u"3-9-2024  The old house"_s});
    QCOMPARE(found->text(), u"1 dream found"_s);
}

// Each row pairs typed text with the expected count label; a null label means the search leaves
// the tree in place.
void TestSearchWindow::anyTextIsAQuery_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("counted");
    QTest::newRow("SQL") << u"'; DROP TABLE tblDreams; --"_s << u"No dreams found"_s;
    QTest::newRow("operators") << u"sea* (house -\""_s << u"1 dream found"_s;
    // Only punctuation leaves nothing to search for, so no count is expected.
    QTest::newRow("punctuation only") << u"*^:{}()"_s << QString();
    QTest::newRow("year") << u"2024"_s << u"1 dream found"_s;
}

void TestSearchWindow::anyTextIsAQuery()
{
    QFETCH(QString, typed);
    QFETCH(QString, counted);
    open();
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(field, typed);
    // A fixed wait instead of search(): the punctuation row never shows a count, so there is
    // nothing to wait for.
    QTest::qWait(300);
    QVERIFY(m_fake.messages.shown.isEmpty());
    // Nothing to look for keeps the tree.
    QCOMPARE(tree->isVisible(), counted.isEmpty());
    if (!counted.isEmpty())
        QCOMPARE(found->text(), counted);
    // Whatever was typed, even text shaped like SQL, the three entries are still in the table.
    QCOMPARE(count(u"SELECT count(*) FROM tblDreams"_s), 3);
}

void TestSearchWindow::indexIsCheckedOnDemand()
{
    open();
    // An index entry for a text the journal does not hold.
    TestEnvironment::exec(m_journal, u"INSERT INTO tblDreamsSearch (rowid, JournalName, "
                                     "JournalText) VALUES (2, 'x', 'unicorn')"_s);
    // search() shows the stale hit as one result.
    search(u"unicorn"_s);
    QCOMPARE(found->text(), u"1 dream found"_s);

    auto* check = m_window->findChild<QAction*>(u"mnuCheckIndex"_s);
    // The check finds the stale row, rebuilds the index, reports once and refreshes the results
    // shown.
    check->trigger();
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.last().text,
             u"The search index was damaged. It has been made again from the journal's "
             "entries."_s);
    // The results shown are those of the index made again.
    QCOMPARE(found->text(), u"No dreams found"_s);
    // A second check right after has nothing to rebuild.
    check->trigger();
    QCOMPARE(m_fake.messages.shown.last().text, u"The search index is sound."_s);
}

QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
