/*
 * Drives the main window's journal editor with simulated mouse clicks and key presses, then checks
 * three things: which buttons and editor boxes are enabled, what the tree has selected, and which
 * rows the journal database holds afterwards. Each test writes its rows into a fresh journal file
 * through TestEnvironment before open() builds the window, so the window starts from those rows;
 * init() and cleanup() give every test its own environment, clock date and message record. Message
 * boxes go through FakePlatform, which records each request in messages.shown and answers from
 * messages.answers, so a test queues its answers before the action that asks. Tree nodes are
 * reached by key: "~" plus the row ID for an entry, "_year_month" and "_year" for the folders
 * above it, and "MyDreams" above the years.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/DatePicker.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

namespace {

// One journal row as stored() reads it back; the defaulted operator== lets QCOMPARE match whole
// lists of rows field by field, in the order the query returns them.
struct Entry {
    QString name;
    QString text;
    // Year, month and day are separate integers, so a row can hold a combination that is no valid
    // QDate, such as 30 February in unshowableStoredDateIsKept.
    int year;
    int month;
    int day;
    bool operator==(const Entry&) const = default;
};

} // namespace

// The entry editor, driven through the real main window as a user would.
class TestJournalEditor final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Each slot below is one test; those with a _data partner run once for each row of that table.
    void startNewJournal();
    void entryNodeClicked();
    void folderNodeClicked();
    void saveWritesARow();
    void blankChecks_data();
    void blankChecks();
    void saveWhileNotComposingAfterDelete();
    void cancel_data();
    void cancel();
    void deletePositionsTheTree_data();
    void deletePositionsTheTree();
    void deleteDeclinedOrNotOnAnEntry();
    void deleteKey();
    void updateRewritesTheShownEntry();
    void clickingAStoredEntryEndsComposing();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void keyboardMovesInTheTree();
    void unsavedChangesOnClose_data();
    void unsavedChangesOnClose();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void datesAreExactUnderAnyLocale();
    void unshowableStoredDateIsKept_data();
    void unshowableStoredDateIsKept();
    void entriesWrittenByAnotherProgram_data();
    void entriesWrittenByAnotherProgram();
    void idsBeyond32Bits();
    void formattedTextIsStoredPlain();
    void keyboardOnlyEntry();
    void arrangingKeepsTheShownEntry();
    void shortcutsShowWhereTheyAre_data();
    void shortcutsShowWhereTheyAre();
    void dateKeysInTheWindow();

private:
    void open();
    void clickNode(const QString& key);
    void type(QWidget* widget, const QString& text);
    QList<Entry> stored() const;
    QString selectedKey() const;
    // Enabled states of New, Save, Delete, Cancel and the name box, text box and date picker,
    // then Save's caption: "10110 111 S&ave".
    QString state() const;

    // Reset last by cleanup(), after the window and the databases built inside its directory.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    // Not recreated between tests, so init() empties its message record and answer queue and sets
    // its clock each time.
    FakePlatform m_fake;
    // Path of the journal file, set by init() so that rows can be added to it before open() builds
    // the window.
    QString m_journal;

    // Found by open() and owned by m_window; they point at destroyed widgets once cleanup() resets
    // the window, so they are only used after open() within a test.
    QTreeWidget* tree = nullptr;
    QLineEdit* name = nullptr;
    QTextEdit* text = nullptr;
    DatePicker* date = nullptr;
    QPushButton* cmdNewJournal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Fixes the default locale to US English before any test runs, so month names and the long dates
// in messages match the English strings expected below; datesAreExactUnderAnyLocale switches away
// and then back.
void TestJournalEditor::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Runs before each test: a fresh environment, a journal path inside it, an empty message record
// and a clock date of 12 December 2026, which every new entry below starts with.
void TestJournalEditor::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = m_env->freshDatabases() + QStringLiteral("/Dreams.dll");
    m_fake.messages.shown.clear();
    m_fake.messages.answers.clear();
    // Every expectation of today's date below, such as a new entry's date or "11-12-2026" after
    // one month back, rests on this value.
    m_fake.clock.date = QDate(2026, 12, 12);
}

// The window is built from *m_db, so it is destroyed before the Databases object, and both before
// the environment that holds their files.
void TestJournalEditor::cleanup()
{
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

// Builds the window on the environment's data directory and looks up the widgets the tests drive
// by object name; rows must be in the journal before this call, because a row added later gets no
// node until the tree is rebuilt (see entriesWrittenByAnotherProgram).
void TestJournalEditor::open()
{
    m_db = std::make_unique<Databases>(m_env->path() + QStringLiteral("/data"));
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    // Waiting for the window to be exposed gives the widgets real geometry, which clickNode's item
    // rectangles and the focus checks depend on.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    tree = m_window->findChild<QTreeWidget*>(QStringLiteral("tvDreams"));
    name = m_window->findChild<QLineEdit*>(QStringLiteral("txtJournalName"));
    text = m_window->findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
    date = m_window->findChild<DatePicker*>(QStringLiteral("ucDTP"));
    cmdNewJournal = m_window->findChild<QPushButton*>(QStringLiteral("cmdNewJournal"));
    cmdSave = m_window->findChild<QPushButton*>(QStringLiteral("cmdSave"));
    cmdDelete = m_window->findChild<QPushButton*>(QStringLiteral("cmdDelete"));
    cmdCancel = m_window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    // findChild returns null when an object name or type no longer matches, so this check catches
    // a renamed widget before any test uses it.
    QVERIFY(tree && name && text && date && cmdNewJournal && cmdSave && cmdDelete && cmdCancel);
}

// Clicks a node through the viewport, as a user would, so the window's own click handling runs
// instead of a direct selection change; a collapsed or scrolled-off node has no visible rectangle,
// hence the expanding and scrolling first.
void TestJournalEditor::clickNode(const QString& key)
{
    QTreeWidgetItem* node = m_window->nodeByKey(key);
    // The key is printed on failure, which tells which node, for example a deleted entry's, could
    // not be found.
    QVERIFY2(node, qPrintable(key));
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(node);
    // Near the node's left end: a long name runs past the tree's edge.
    const QRect place = tree->visualItemRect(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(place.left() + 8, place.center().y()));
}

// Sends real key events rather than calling setText, so the edit takes the widget's normal input
// path; the keys go in at the current cursor and replace any selection made beforehand, as
// updateRewritesTheShownEntry relies on.
void TestJournalEditor::type(QWidget* widget, const QString& typed)
{
    widget->setFocus();
    QTest::keyClicks(widget, typed);
}

// Reads the journal back through a connection of its own with the same query as the application,
// Databases::dreamsSql, so a test sees what was written rather than what the window shows; the
// list comparisons below depend on the order that query gives.
QList<Entry> TestJournalEditor::stored() const
{
    QList<Entry> entries;
    QString path = m_journal;
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, Databases::dreamsSql);
    for (; !rs->eof(); rs->moveNext())
        entries.append({rs->field(u"JournalName").toString(), rs->field(u"JournalText").toString(),
                        rs->field(u"Year").toInt(), rs->field(u"Month").toInt(),
                        rs->field(u"Day").toInt()});
    return entries;
}

// Gives "none" rather than an empty string when nothing is selected; with several items selected
// only the first counts.
QString TestJournalEditor::selectedKey() const
{
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? QStringLiteral("none") : JournalTree::keyOf(selected.first());
}

// For example, right after New the result is "0101 111 S&ave": New and Delete disabled, Save and
// Cancel enabled, all three editors on; while a stored entry is shown it reads "1110 111 Upd&ate".
QString TestJournalEditor::state() const
{
    const auto flag = [](bool on) {
        return on ? QLatin1Char('1') : QLatin1Char('0');
    };
    QString result;
    for (const QWidget* button : {cmdNewJournal, cmdSave, cmdDelete, cmdCancel})
        result += flag(button->isEnabled());
    result += QLatin1Char(' ');
    result += flag(name->isEnabled());
    result += flag(text->isEnabled());
    // The date picker reports its state through its own Enabled() rather than
    // QWidget::isEnabled().
    result += flag(date->Enabled());
    // The caption keeps its "&" access-key marker, so "S&ave" and "Upd&ate" tell a new entry from
    // a stored one.
    return result + QLatin1Char(' ') + cmdSave->text();
}

// New while an unchanged entry is shown clears the editor, dates it with the fake clock, drops the
// tree selection and puts focus in the name box, asking nothing.
void TestJournalEditor::startNewJournal()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    clickNode(QStringLiteral("~1"));
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("0101 111 S&ave"));
    QVERIFY(name->text().isEmpty() && text->toPlainText().isEmpty());
    QCOMPARE(date->Value(), QDate(2026, 12, 12));
    QCOMPARE(selectedKey(), QStringLiteral("none"));
    QCOMPARE(QApplication::focusWidget(), name);
    QVERIFY(m_fake.messages.shown.isEmpty());
}

// A click on an entry node fills all three editors from its row and switches Save to its update
// caption.
void TestJournalEditor::entryNodeClicked()
{
    const QString longName =
        QStringLiteral("Flying over the old harbour at night, again and again");
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, longName, QStringLiteral("Over the sea"));
    open();
    clickNode(QStringLiteral("~1"));
    QCOMPARE(state(), QStringLiteral("1110 111 Upd&ate"));
    QCOMPARE(name->text(), longName);
    QCOMPARE(name->cursorPosition(), 0); // a name longer than the box shows from its start
    QCOMPARE(text->toPlainText(), QStringLiteral("Over the sea"));
    QCOMPARE(date->Value(), QDate(2008, 3, 5));
    QCOMPARE(selectedKey(), QStringLiteral("~1"));
}

// Each folder level is tried after first showing the entry, so every pass checks that leaving a
// shown entry for a folder empties and locks the editor.
void TestJournalEditor::folderNodeClicked()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    for (const QString& folder :
         {QStringLiteral("_2008_3"), QStringLiteral("_2008"), QStringLiteral("MyDreams")}) {
        clickNode(QStringLiteral("~1"));
        clickNode(folder);
        QCOMPARE(state(), QStringLiteral("1000 000 Upd&ate")); // caption kept
        QVERIFY(name->text().isEmpty() && text->toPlainText().isEmpty());
        // The date falls back to the clock's date, not the date of the entry shown before.
        QCOMPARE(date->Value(), QDate(2026, 12, 12));
        QCOMPARE(selectedKey(), folder);
    }
}

// Save stores the name exactly as typed, spaces included; the first row of a fresh journal gets ID
// 1, hence the key "~1".
void TestJournalEditor::saveWritesARow()
{
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, QStringLiteral("  Spaced  "));
    type(text, QStringLiteral("A dream"));
    // setValue returns whether the picker accepted the date; 14 March 2005 lies inside the range
    // it can show.
    QVERIFY(date->setValue(QDate(2005, 3, 14)));
    QTest::mouseClick(cmdSave, Qt::LeftButton);

    QCOMPARE(stored(), (QList<Entry>{{QStringLiteral("  Spaced  "), QStringLiteral("A dream"), 2005,
                                      3, 14}}));
    QCOMPARE(state(), QStringLiteral("1111 111 Upd&ate")); // Cancel is still enabled
    QCOMPARE(name->text(), QStringLiteral("  Spaced  "));
    QCOMPARE(selectedKey(), QStringLiteral("~1"));
    QVERIFY(m_window->nodeByKey(QStringLiteral("~1"))->isExpanded());
    // An entry's caption is its name, a space, then the date in brackets as month-day-year without
    // leading zeros; the name's two trailing spaces plus that space give three before the bracket.
    QCOMPARE(m_window->nodeByKey(QStringLiteral("~1"))->text(0),
             QStringLiteral("  Spaced   (3-14-2005)"));
    QVERIFY(m_fake.messages.shown.isEmpty());
}

// An empty message means the entry must be stored; otherwise the single warning expected and the
// object name of the box it leaves focused.
void TestJournalEditor::blankChecks_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedText");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QString>("focus");
    // Exactly one message is expected here, so the blank-text check must not run once the name has
    // failed.
    QTest::newRow("both blank: only the name")
        << QString() << QString() << QStringLiteral("Journal Name cannot be blank.")
        << QStringLiteral("txtJournalName");
    QTest::newRow("name of spaces")
        << QStringLiteral("   ") << QStringLiteral("text")
        << QStringLiteral("Journal Name cannot be blank.") << QStringLiteral("txtJournalName");
    QTest::newRow("text of spaces")
        << QStringLiteral("n") << QStringLiteral("   ")
        << QStringLiteral("Journal Entry cannot be blank.") << QStringLiteral("rtbJournalText");
    // Text of line breaks and tabs passes the blank check, unlike text of spaces, and is stored as
    // it was set.
    QTest::newRow("text of line breaks and tabs is kept")
        << QStringLiteral("n") << QStringLiteral("\n\t\n") << QString() << QString();
}

void TestJournalEditor::blankChecks()
{
    QFETCH(QString, typedName);
    QFETCH(QString, typedText);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    // setText and setPlainText are used instead of type(), so tabs and line breaks reach the box;
    // a typed Tab moves focus out of the text box instead (see keyboardOnlyEntry).
    name->setText(typedName);
    text->setPlainText(typedText);
    // Focus starts on Save, so the focus check below shows the warning moved it to the offending
    // box.
    cmdSave->setFocus();
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().text, typedText);
        QVERIFY(m_fake.messages.shown.isEmpty());
        return;
    }
    QCOMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& shown = m_fake.messages.shown.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Velloran"));
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(state(), QStringLiteral("0101 111 S&ave")); // kept
    QVERIFY(stored().isEmpty());
}

// After a delete the editor boxes are locked but Save stays enabled; pressing it runs the
// blank-name check on the emptied name box and stores nothing.
void TestJournalEditor::saveWhileNotComposingAfterDelete()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 6, QStringLiteral("b"));
    open();
    clickNode(QStringLiteral("~1"));
    QTest::mouseClick(cmdDelete, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("1110 000 Upd&ate")); // buttons kept, editor locked
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(m_fake.messages.shown.last().text, QStringLiteral("Journal Name cannot be blank."));
    QCOMPARE(QApplication::focusWidget(), cmdSave); // a disabled box takes no focus
    // One row left: the delete went through and the Save press added none.
    QCOMPARE(stored().size(), 1);
}

void TestJournalEditor::cancel_data()
{
    QTest::addColumn<bool>("composing");
    QTest::newRow("while composing") << true;
    QTest::newRow("while showing an entry") << false;
}

// Cancel drops the editor's content without asking, whether a new entry is being typed or a stored
// one is shown, and returns to the empty, locked state with no selection; the Save caption is read
// beforehand and must not change.
void TestJournalEditor::cancel()
{
    QFETCH(bool, composing);
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    // New is clicked in both cases; in the second, the click on ~1 then leaves the new entry for
    // the stored one.
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    if (composing)
        type(name, QStringLiteral("discarded without asking"));
    else
        clickNode(QStringLiteral("~1"));
    const QString caption = cmdSave->text();
    QTest::mouseClick(cmdCancel, Qt::LeftButton);
    QCOMPARE(state(), QStringLiteral("1000 000 ") + caption);
    QVERIFY(name->text().isEmpty() && text->toPlainText().isEmpty());
    QCOMPARE(date->Value(), QDate(2026, 12, 12));
    QCOMPARE(selectedKey(), QStringLiteral("none"));
    QVERIFY(m_fake.messages.shown.isEmpty());
    QCOMPARE(stored().size(), 1);
}

// Deleting an entry selects and expands its nearest folder that still exists: its month if other
// entries remain there, else its year, else the MyDreams node.
void TestJournalEditor::deletePositionsTheTree_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("left");
    // ~1 and ~2 share March 2008, ~3 is alone in April 2008, ~4 alone in 2010.
    QTest::newRow("one of several") << QStringLiteral("~1") << QStringLiteral("_2008_3") << 3;
    QTest::newRow("only entry of a month") << QStringLiteral("~3") << QStringLiteral("_2008") << 3;
    QTest::newRow("only entry of a year")
        << QStringLiteral("~4") << QStringLiteral("MyDreams") << 3;
}

// The four rows get IDs 1 to 4 in the order added, which the keys in the data table rely on.
void TestJournalEditor::deletePositionsTheTree()
{
    QFETCH(QString, deleted);
    QFETCH(QString, selected);
    QFETCH(int, left);
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 6, QStringLiteral("b"));
    TestEnvironment::addEntry(m_journal, 2008, 4, 1, QStringLiteral("c"));
    TestEnvironment::addEntry(m_journal, 2010, 1, 1, QStringLiteral("d"));
    open();
    clickNode(deleted);
    // No answer is queued, yet the row is deleted, so with an empty answer queue the question lets
    // the delete go ahead.
    QTest::mouseClick(cmdDelete, Qt::LeftButton);

    QCOMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& asked = m_fake.messages.shown.first();
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to delete this journal entry ?"));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes is the default button, so Enter in the question confirms the delete.
    QCOMPARE(asked.defaultButton, QMessageBox::Yes);
    QCOMPARE(asked.icon, QMessageBox::Question);

    QCOMPARE(stored().size(), left);
    QVERIFY(!m_window->nodeByKey(deleted));
    QCOMPARE(selectedKey(), selected);
    QVERIFY(m_window->nodeByKey(selected)->isExpanded());
    // After the delete the editor is locked while New, Save and Delete stay enabled, the same
    // state saveWhileNotComposingAfterDelete starts from.
    QCOMPARE(state(), QStringLiteral("1110 000 Upd&ate"));
    QVERIFY(name->text().isEmpty());
}

// Answering No leaves the row, the editor and the selection as they were.
void TestJournalEditor::deleteDeclinedOrNotOnAnEntry()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("a"));
    open();
    clickNode(QStringLiteral("~1"));
    m_fake.messages.answers = {QMessageBox::No};
    QTest::mouseClick(cmdDelete, Qt::LeftButton);
    QCOMPARE(stored().size(), 1);
    QCOMPARE(name->text(), QStringLiteral("a"));
    QCOMPARE(selectedKey(), QStringLiteral("~1"));
    QCOMPARE(state(), QStringLiteral("1110 111 Upd&ate"));

    // A month node selected, Delete still enabled: nothing is asked.
    clickNode(QStringLiteral("_2008_3"));
    // A folder click disables Delete, so it is enabled by hand; the press must then find no entry
    // selected and ask nothing.
    cmdDelete->setEnabled(true);
    m_fake.messages.shown.clear();
    QTest::mouseClick(cmdDelete, Qt::LeftButton);
    QVERIFY(m_fake.messages.shown.isEmpty());
    QCOMPARE(stored().size(), 1);
}

// The Delete key in the tree acts as the Delete button, question included.
void TestJournalEditor::deleteKey()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 6, QStringLiteral("b"));
    open();
    clickNode(QStringLiteral("~2"));
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(stored().size(), 1);
    // ~1 remains in March 2008, so the month node is selected rather than the year.
    QCOMPARE(selectedKey(), QStringLiteral("_2008_3"));

    // Other keys do nothing; Delete on a month node asks nothing.
    QTest::keyClick(tree, Qt::Key_Delete);
    // Still one message: the second press, on the month node, asked nothing.
    QCOMPARE(m_fake.messages.shown.size(), 1);
}

// Saving while a stored entry is shown rewrites that row and keeps its ID, so ~1 stays selected;
// its node moves under the folders of its new date, and a year folder left empty disappears.
void TestJournalEditor::updateRewritesTheShownEntry()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"),
                              QStringLiteral("old"));
    TestEnvironment::addEntry(m_journal, 2009, 1, 1, QStringLiteral("Other"));
    open();
    clickNode(QStringLiteral("~1"));
    name->selectAll();
    type(name, QStringLiteral("Falling"));
    text->selectAll();
    type(text, QStringLiteral("new"));
    QVERIFY(date->setValue(QDate(2011, 7, 9)));
    QTest::mouseClick(cmdSave, Qt::LeftButton);

    // "Other" now comes first because the rewritten row's date moved past it; "text" is what
    // addEntry stores when no text is passed.
    QCOMPARE(stored(),
             (QList<Entry>{{QStringLiteral("Other"), QStringLiteral("text"), 2009, 1, 1},
                           {QStringLiteral("Falling"), QStringLiteral("new"), 2011, 7, 9}}));
    QCOMPARE(selectedKey(), QStringLiteral("~1"));
    QCOMPARE(m_window->nodeByKey(QStringLiteral("~1"))->parent(),
             m_window->nodeByKey(QStringLiteral("_2011_7")));
    QVERIFY(!m_window->nodeByKey(QStringLiteral("_2008"))); // its old year is gone
    QCOMPARE(state(), QStringLiteral("1110 111 Upd&ate"));
    QVERIFY(m_fake.messages.shown.isEmpty());

    // Stored now: moving on asks nothing.
    clickNode(QStringLiteral("~2"));
    QVERIFY(m_fake.messages.shown.isEmpty());
}

// Clicking a stored entry while New's blank editor is open asks nothing and shows the entry; Save
// then updates that row instead of storing a second one.
void TestJournalEditor::clickingAStoredEntryEndsComposing()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    clickNode(QStringLiteral("~1"));
    // Cancel stays enabled after leaving a new entry this way, unlike the plain click on an entry
    // in entryNodeClicked ("1110").
    QCOMPARE(state(), QStringLiteral("1111 111 Upd&ate"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(stored().size(), 1); // no copy stored
}

void TestJournalEditor::unsavedChangesQuestion_data()
{
    QTest::addColumn<bool>("composing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("target");

    // The journal holds ~1 "Flying" (March 2008) and ~2 "Other" (May 2009); the user leaves for
    // `target`.
    QTest::newRow("new, Yes: stored, then shown")
        << true << int(QMessageBox::Yes) << QStringLiteral("Swimming") << 3 << QStringLiteral("~2")
        << QStringLiteral("Other") << QStringLiteral("~2");
    // The text box stays empty for the name "NoText": Yes then fails the blank-text check, so
    // nothing is stored, the new entry stays open and the move is abandoned.
    QTest::newRow("new, Yes, blank text: stays")
        << true << int(QMessageBox::Yes) << QStringLiteral("NoText") << 2 << QStringLiteral("none")
        << QStringLiteral("NoText") << QStringLiteral("~2");
    QTest::newRow("new, No: discarded")
        << true << int(QMessageBox::No) << QStringLiteral("Swimming") << 2 << QStringLiteral("~2")
        << QStringLiteral("Other") << QStringLiteral("~2");
    QTest::newRow("new, Cancel: stays")
        << true << int(QMessageBox::Cancel) << QStringLiteral("Swimming") << 2
        << QStringLiteral("none") << QStringLiteral("Swimming") << QStringLiteral("~2");
    QTest::newRow("edited, Yes: updated, then shown")
        << false << int(QMessageBox::Yes) << QStringLiteral("Soaring") << 2 << QStringLiteral("~2")
        << QStringLiteral("Other") << QStringLiteral("~2");
    QTest::newRow("edited, No: discarded")
        << false << int(QMessageBox::No) << QStringLiteral("Soaring") << 2 << QStringLiteral("~2")
        << QStringLiteral("Other") << QStringLiteral("~2");
    // Cancel also puts the tree's selection back on the entry being edited.
    QTest::newRow("edited, Cancel: stays, selection too")
        << false << int(QMessageBox::Cancel) << QStringLiteral("Soaring") << 2
        << QStringLiteral("~1") << QStringLiteral("Soaring") << QStringLiteral("~2");
    // A click on the shown entry's own node asks too.
    QTest::newRow("edited, own node, Yes: updated")
        << false << int(QMessageBox::Yes) << QStringLiteral("Soaring") << 2 << QStringLiteral("~1")
        << QStringLiteral("Soaring") << QStringLiteral("~1");
    // No on the entry's own node reloads it from the journal, dropping the typed name.
    QTest::newRow("edited, own node, No: shown as stored")
        << false << int(QMessageBox::No) << QStringLiteral("Soaring") << 2 << QStringLiteral("~1")
        << QStringLiteral("Flying") << QStringLiteral("~1");
    QTest::newRow("edited, own node, Cancel: stays")
        << false << int(QMessageBox::Cancel) << QStringLiteral("Soaring") << 2
        << QStringLiteral("~1") << QStringLiteral("Soaring") << QStringLiteral("~1");
}

// In every row the question comes when the user leaves the changed editor for target, and the
// answer decides whether a row is written and whether the move happens.
void TestJournalEditor::unsavedChangesQuestion()
{
    QFETCH(bool, composing);
    QFETCH(int, answer);
    QFETCH(QString, typedName);
    QFETCH(int, storedAfter);
    QFETCH(QString, selectedAfter);
    QFETCH(QString, nameAfter);
    QFETCH(QString, target);
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    TestEnvironment::addEntry(m_journal, 2009, 5, 1, QStringLiteral("Other"));
    open();
    if (composing) {
        QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
        type(name, typedName);
        // The name doubles as a marker: only "NoText" skips the text, so that row fails the blank
        // check.
        if (typedName != QStringLiteral("NoText"))
            type(text, QStringLiteral("under water"));
    } else {
        clickNode(QStringLiteral("~1"));
        name->selectAll();
        type(name, typedName);
    }
    // The answer is queued before the click because the question is asked during it.
    m_fake.messages.answers = {static_cast<QMessageBox::StandardButton>(answer)};
    clickNode(target);

    // Only the first message is checked; a warning that follows it, as in the NoText row, does not
    // affect the result.
    QVERIFY(!m_fake.messages.shown.isEmpty());
    const MessageBoxRequest& asked = m_fake.messages.shown.first();
    QCOMPARE(asked.text, QStringLiteral("Save changes to this journal entry?"));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(stored().size(), storedAfter);
    QCOMPARE(selectedKey(), selectedAfter);
    QCOMPARE(name->text(), nameAfter);
    // In the edited rows ~1 (March 2008) is read back before ~2 (May 2009), so the first stored
    // name tells whether the update was written.
    if (!composing && answer == QMessageBox::Yes)
        QCOMPARE(stored().first().name, typedName);
    if (!composing && answer != QMessageBox::Yes)
        QCOMPARE(stored().first().name, QStringLiteral("Flying"));
}

// Moving the current item with the arrow keys acts as a click: the entry reached is shown, and
// unsaved changes bring the same question.
void TestJournalEditor::keyboardMovesInTheTree()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("a"));
    TestEnvironment::addEntry(m_journal, 2008, 3, 6, QStringLiteral("b"));
    open();
    clickNode(QStringLiteral("~1"));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down); // a move by key shows the entry reached
    QCOMPARE(selectedKey(), QStringLiteral("~2"));
    QCOMPARE(name->text(), QStringLiteral("b"));

    // setText counts as an edit just as typing does, so the move below asks.
    name->setText(QStringLiteral("b changed"));
    tree->setFocus();
    m_fake.messages.answers = {QMessageBox::Cancel};
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(selectedKey(), QStringLiteral("~2"));
    // Cancel restores the current item as well as the selection, so the next Up starts from ~2
    // again.
    QCOMPARE(tree->currentItem(), m_window->nodeByKey(QStringLiteral("~2")));
    QCOMPARE(name->text(), QStringLiteral("b changed"));

    m_fake.messages.answers = {QMessageBox::No};
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(selectedKey(), QStringLiteral("~1"));
    QCOMPARE(name->text(), QStringLiteral("a"));
    // No discards the change, so the stored row still has the name "b".
    QCOMPARE(stored().last().name, QStringLiteral("b"));
}

void TestJournalEditor::unsavedChangesOnClose_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("storedAfter");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true << 1;
    QTest::newRow("No") << int(QMessageBox::No) << true << 0;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false << 0;
}

// Closing with an unsaved new entry asks the same question: Yes stores and closes, No closes
// without storing, and Cancel keeps the window open.
void TestJournalEditor::unsavedChangesOnClose()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, storedAfter);
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, QStringLiteral("Late"));
    type(text, QStringLiteral("words"));
    m_fake.messages.answers = {static_cast<QMessageBox::StandardButton>(answer)};
    m_window->close();
    // QWidget::close() hides a window whose close is accepted, so visibility tells whether it
    // closed.
    QCOMPARE(!m_window->isVisible(), closed);
    QCOMPARE(stored().size(), storedAfter);

    // Nothing changed: closing asks nothing.
    m_fake.messages.shown.clear();
    // Cancel leaves nothing unsaved, so the second close must not ask.
    QTest::mouseClick(cmdCancel, Qt::LeftButton);
    m_window->close();
    QVERIFY(m_fake.messages.shown.isEmpty());
}

void TestJournalEditor::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("save") << QStringLiteral("INSERT");
    QTest::newRow("update") << QStringLiteral("UPDATE");
    QTest::newRow("delete") << QStringLiteral("DELETE");
}

// A trigger makes the journal refuse one kind of write; the window must report the database's
// error text and leave buttons, selection, editor and stored rows exactly as before the press.
void TestJournalEditor::failedWriteChangesNothing()
{
    QFETCH(QString, operation);
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    // The journal refuses this kind of write, as a full disk or a locked file would.
    TestEnvironment::exec(m_journal,
                          QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON tblDreams "
                                         "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                              .arg(operation));
    // The trigger exists before open(), so every write the window makes meets it.
    open();
    if (operation == QStringLiteral("INSERT")) {
        QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
        type(name, QStringLiteral("New"));
        type(text, QStringLiteral("words"));
    } else {
        clickNode(QStringLiteral("~1"));
        name->selectAll();
        type(name, QStringLiteral("Changed"));
    }
    // The state is captured after the edits, so the comparisons below cover only the failed press.
    const QString stateBefore = state();
    const QString selectedBefore = selectedKey();
    const QString nameBefore = name->text();
    if (operation == QStringLiteral("DELETE"))
        QTest::mouseClick(cmdDelete, Qt::LeftButton);
    else
        QTest::mouseClick(cmdSave, Qt::LeftButton);

    const MessageBoxRequest& reported = m_fake.messages.shown.last();
    QVERIFY2(reported.text.contains(QStringLiteral("the disk is full")), qPrintable(reported.text));
    QCOMPARE(reported.title, QStringLiteral("Velloran"));
    QCOMPARE(state(), stateBefore);
    QCOMPARE(selectedKey(), selectedBefore);
    QCOMPARE(name->text(), nameBefore);
    // Only the row added at the start remains, with its original name, text and date.
    QCOMPARE(stored(),
             (QList<Entry>{{QStringLiteral("Flying"), QStringLiteral("text"), 2008, 3, 5}}));
    QVERIFY(m_window->nodeByKey(QStringLiteral("~1")));
}

// Under a German default locale the month folder uses the German month name, while the entry
// caption keeps its month-day-year form and the picker reads the stored date exactly.
void TestJournalEditor::datesAreExactUnderAnyLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestEnvironment::addEntry(m_journal, 2005, 3, 14, QStringLiteral("Pi"));
    open();
    clickNode(QStringLiteral("~1"));
    QCOMPARE(date->Value(), QDate(2005, 3, 14));
    QCOMPARE(m_window->nodeByKey(QStringLiteral("_2005_3"))->text(0), QStringLiteral("März"));
    QCOMPARE(m_window->nodeByKey(QStringLiteral("~1"))->text(0), QStringLiteral("Pi (3-14-2005)"));
    // Restores the English default for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The first two rows lie outside the picker's range, and the message names them as a long date; 30
// February is no valid date, so the message gives its stored numbers in month-day-year form
// instead.
void TestJournalEditor::unshowableStoredDateIsKept_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("named"); // the stored date as the message names it
    QTest::addColumn<QDate>("picked");  // a date the user picks before updating; invalid: none

    QTest::newRow("before 1980") << 1979 << 6 << 1 << QStringLiteral("Friday, June 1, 1979")
                                 << QDate();
    QTest::newRow("after 2099") << 2100 << 1 << 1 << QStringLiteral("Friday, January 1, 2100")
                                << QDate();
    QTest::newRow("30 February") << 2008 << 2 << 30 << QStringLiteral("2-30-2008") << QDate();
    QTest::newRow("before 1980, a date picked")
        << 1979 << 6 << 1 << QStringLiteral("Friday, June 1, 1979") << QDate(2020, 5, 5);
}

// Rows from older journals, other tools or imports may hold a date the picker cannot show. An
// update keeps that date unless the user picks another.
void TestJournalEditor::unshowableStoredDateIsKept()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, named);
    QFETCH(QDate, picked);
    TestEnvironment::addEntry(m_journal, year, month, day, QStringLiteral("Old"),
                              QStringLiteral("old text"));
    open();
    // Showing the entry brings one message naming the stored date and the range, yet the name and
    // text still load.
    clickNode(QStringLiteral("~1"));
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.first().text,
             QStringLiteral("The date of this entry (%1) cannot be shown: dates run from 1 January "
                            "1980 to 31 December 2099.")
                 .arg(named));
    QCOMPARE(name->text(), QStringLiteral("Old"));

    if (picked.isValid())
        QVERIFY(date->setValue(picked));
    // The cursor goes to the end so the typed text is appended rather than inserted at the start.
    text->moveCursor(QTextCursor::End);
    type(text, QStringLiteral(" more"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    // Without a picked date the row keeps its stored year, month and day; with one, the picked
    // date replaces all three.
    const Entry expected{QStringLiteral("Old"), QStringLiteral("old text more"),
                         picked.isValid() ? picked.year() : year,
                         picked.isValid() ? picked.month() : month,
                         picked.isValid() ? picked.day() : day};
    QCOMPARE(stored(), QList<Entry>{expected});

    // A second update of the same entry, still without a picked date, keeps it too.
    type(text, QStringLiteral("!"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(stored().first().year, expected.year);
    QCOMPARE(stored().first().day, expected.day);
    // Still only the message from showing the entry: the updates themselves add none.
    QCOMPARE(m_fake.messages.shown.size(), 1);
}

void TestJournalEditor::entriesWrittenByAnotherProgram_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("show") << QStringLiteral("show");
    QTest::newRow("update") << QStringLiteral("update");
    QTest::newRow("delete") << QStringLiteral("delete");
    QTest::newRow("deleted meanwhile") << QStringLiteral("deleted meanwhile");
}

// Another program (a sync tool, a restore, sqlite3) writes the journal while Velloran runs: what
// the journal holds now is shown, updated and deleted.
void TestJournalEditor::entriesWrittenByAnotherProgram()
{
    QFETCH(QString, operation);
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    clickNode(QStringLiteral("~1"));
    // addEntry returns the new row's ID; the row is written after the window was built, so the
    // tree has no node for it yet.
    const qint64 added = TestEnvironment::addEntry(
        m_journal, 2008, 3, 6, QStringLiteral("Elsewhere"), QStringLiteral("written by a tool"));
    // Rebuilding the tree shows the new entry.
    auto* arrange = m_window->findChild<QPushButton*>(QStringLiteral("Check1"));
    // Two presses of the arrangement toggle rebuild the tree twice and end in the arrangement it
    // started with.
    QTest::mouseClick(arrange, Qt::LeftButton);
    QTest::mouseClick(arrange, Qt::LeftButton);
    QTreeWidgetItem* node = m_window->nodeByKey(QLatin1Char('~') + QString::number(added));
    QVERIFY(node);
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    // The row is removed after its node exists, so the click below reaches a node whose row is
    // gone.
    if (operation == QStringLiteral("deleted meanwhile"))
        TestEnvironment::exec(m_journal,
                              QStringLiteral("DELETE FROM tblDreams WHERE ID = %1").arg(added));
    // The row is read by this click: in the deleted case the window reports the entry missing
    // instead of showing it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());

    if (operation == QStringLiteral("deleted meanwhile")) {
        QCOMPARE(m_fake.messages.shown.size(), 1);
        QCOMPARE(m_fake.messages.shown.first().text,
                 QStringLiteral("The journal entry could not be shown.\n\nThe entry is no longer "
                                "in the journal."));
        return;
    }
    QVERIFY(m_fake.messages.shown.isEmpty());
    QCOMPARE(name->text(), QStringLiteral("Elsewhere"));
    QCOMPARE(text->toPlainText(), QStringLiteral("written by a tool"));
    if (operation == QStringLiteral("update")) {
        // end(false) moves the cursor to the end without selecting, so " too" is appended.
        name->end(false);
        type(name, QStringLiteral(" too"));
        QTest::mouseClick(cmdSave, Qt::LeftButton);
        QCOMPARE(stored().last().name, QStringLiteral("Elsewhere too"));
    } else if (operation == QStringLiteral("delete")) {
        QTest::mouseClick(cmdDelete, Qt::LeftButton);
        // Only the other program's row is deleted; the first entry remains.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().name, QStringLiteral("Flying"));
    }
    QVERIFY(m_fake.messages.shown.size() <= 1); // at most the question before deleting
}

// IDs are 64-bit in SQLite; a journal whose IDs have passed 2^31 works as any other.
void TestJournalEditor::idsBeyond32Bits()
{
    // The row is inserted with an explicit ID of three billion, above the largest 32-bit signed
    // value, 2147483647.
    TestEnvironment::exec(
        m_journal, QStringLiteral("INSERT INTO tblDreams (ID, Year, Month, Day, JournalName, "
                                  "JournalText) VALUES (3000000000, 2008, 3, 5, 'Big', "
                                  "'large')"));
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, QStringLiteral("Next"));
    type(text, QStringLiteral("after it"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    // The new row takes the next ID, 3000000001, and its key carries it in full.
    QCOMPARE(selectedKey(), QStringLiteral("~3000000001"));

    // This second save is an update through that large ID; it must find the row, showing no
    // message and changing it in place.
    type(text, QStringLiteral(" again"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QVERIFY(m_fake.messages.shown.isEmpty());
    QCOMPARE(stored().last(),
             (Entry{QStringLiteral("Next"), QStringLiteral("after it again"), 2026, 12, 12}));
    clickNode(QStringLiteral("~3000000000"));
    QCOMPARE(name->text(), QStringLiteral("Big"));
}

// Rich text set into the box is stored as its plain text, and shows without bold when the entry is
// loaded again.
void TestJournalEditor::formattedTextIsStoredPlain()
{
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, QStringLiteral("Bold"));
    text->setHtml(QStringLiteral("<p><b>dark</b> <i>water</i></p>"));
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(stored().first().text, QStringLiteral("dark water"));
    clickNode(QStringLiteral("~1"));
    QVERIFY(!text->toHtml().contains(QStringLiteral("font-weight:700")));
}

// A whole entry written, dated, saved, changed and deleted without the mouse, each step told in
// the status line.
void TestJournalEditor::keyboardOnlyEntry()
{
    open();
    const auto status = [this] {
        return m_window->statusBar()->currentMessage();
    };
    tree->setFocus();
    // A disabled button's key does nothing.
    QVERIFY(!cmdSave->isEnabled());
    // Ctrl+S while Save is disabled must not reach the save's blank checks, so no warning appears.
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_fake.messages.shown.isEmpty());
    // Ctrl+N starts a new entry: New turns disabled and focus goes to the name box.
    QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(!cmdNewJournal->isEnabled());
    QCOMPARE(QApplication::focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Flight"));
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), text);
    QTest::keyClicks(text, QStringLiteral("I flew"));
    // Tab leaves the text instead of typing a tab; Shift+Tab comes back.
    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(text->toPlainText(), QStringLiteral("I flew"));
    // Check1, the arrangement toggle, follows the text box in the tab order.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Check1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), text);
    // Ctrl+D reaches the date from the text box, which would otherwise take it.
    QTest::keyClick(text, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("I flew"));
    // Ctrl+D focuses the picker's month box; Up there moves the month back by one, December to
    // November.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cboMonth"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // November
    QCOMPARE(date->Value(), QDate(2026, 11, 12));

    // Ctrl+S also works while focus is inside the date picker.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(stored(),
             (QList<Entry>{{QStringLiteral("Flight"), QStringLiteral("I flew"), 2026, 11, 12}}));
    // The status line names the entry with the same date form its caption uses.
    QCOMPARE(status(), QStringLiteral("Saved Flight (11-12-2026)."));

    text->setFocus();
    QTest::keyClicks(text, QStringLiteral(" high"));
    QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(stored().first().text, QStringLiteral("I flew high"));
    QCOMPARE(status(), QStringLiteral("Updated Flight (11-12-2026)."));

    m_fake.messages.answers = {QMessageBox::Yes};
    tree->setFocus();
    // With Yes queued, Delete in the tree removes the only row.
    QTest::keyClick(tree, Qt::Key_Delete);
    QVERIFY(stored().isEmpty());
    QCOMPARE(status(), QStringLiteral("Deleted Flight (11-12-2026)."));
}

void TestJournalEditor::shortcutsShowWhereTheyAre_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys");
    QTest::newRow("new") << QStringLiteral("cmdNewJournal") << QStringLiteral("Ctrl+N");
    QTest::newRow("save") << QStringLiteral("cmdSave") << QStringLiteral("Ctrl+S");
    QTest::newRow("print") << QStringLiteral("cmdPrint") << QStringLiteral("Ctrl+P");
    QTest::newRow("analyze") << QStringLiteral("cmdAnalyze") << QStringLiteral("Ctrl+Return");
    // Command1 and mnuImport share Ctrl+I; the button's key is checked through its tooltip, the
    // menu command's through its action.
    QTest::newRow("dictionary button") << QStringLiteral("Command1") << QStringLiteral("Ctrl+I");
    QTest::newRow("import") << QStringLiteral("mnuImport") << QStringLiteral("Ctrl+I");
    QTest::newRow("exit") << QStringLiteral("mnuExit1") << QStringLiteral("Ctrl+Q");
    QTest::newRow("help") << QStringLiteral("mnuOnline") << QStringLiteral("F1");
}

// Buttons keep their access keys and tell their standard key in the tooltip; menu commands show
// it beside their caption.
void TestJournalEditor::shortcutsShowWhereTheyAre()
{
    QFETCH(QString, control);
    QFETCH(QString, keys);
    open();
    // Menu commands are QActions, whose shortcut is read directly; a button is checked through its
    // tooltip instead.
    if (auto* action = m_window->findChild<QAction*>(control)) {
        QCOMPARE(action->shortcut().toString(), keys);
        return;
    }
    auto* button = m_window->findChild<QPushButton*>(control);
    QVERIFY(button);
    // The tooltip must hold the keys in brackets, for example "(Ctrl+S)".
    QVERIFY2(button->toolTip().contains(QLatin1Char('(') + keys + QLatin1Char(')')),
             qPrintable(button->toolTip()));
    // The access key stays: the caption's "&" is still there.
    QVERIFY(button->text().contains(QLatin1Char('&')) || control == QStringLiteral("Command1"));
}

// The other arrangement rebuilds the tree: the entry shown stays chosen, opened and in view.
void TestJournalEditor::arrangingKeepsTheShownEntry()
{
    // Forty-eight filler rows, four a year over twelve years, make the tree taller than its view,
    // so the in-view check below has something to prove.
    for (int year = 2000; year < 2012; ++year)
        for (int month = 1; month <= 12; month += 3)
            TestEnvironment::addEntry(m_journal, year, month, 1, QStringLiteral("e%1").arg(month));
    // The target row is added last, in July 2011, so it gets the highest ID.
    const qint64 id = TestEnvironment::addEntry(m_journal, 2011, 7, 9, QStringLiteral("Zeppelin"),
                                                QStringLiteral("high"));
    open();
    const QString key = QLatin1Char('~') + QString::number(id);
    clickNode(key);
    QCOMPARE(text->toPlainText(), QStringLiteral("high"));
    auto* toggle = m_window->findChild<QPushButton*>(QStringLiteral("Check1"));
    for (const QString& caption :
         {QStringLiteral("Arrange by Date"), QStringLiteral("Arrange by Name")}) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Each press flips the caption to the next of the two expected ones.
        QCOMPARE(toggle->text(), caption);
        QCOMPARE(selectedKey(), key);
        QTreeWidgetItem* node = tree->currentItem();
        const QRect shown = tree->visualItemRect(node);
        // The current node's rectangle must lie within the viewport's height, that is, scrolled
        // into view after the rebuild.
        QVERIFY(shown.top() >= 0 && shown.bottom() <= tree->viewport()->height());
        QCOMPARE(text->toPlainText(), QStringLiteral("high"));
        QVERIFY(cmdDelete->isEnabled());
    }
}

// From the keyboard alone: Ctrl+D reaches the date, whose keys change it as the user asks; the
// changed date is an unsaved change like any other.
void TestJournalEditor::dateKeysInTheWindow()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    open();
    clickNode(QStringLiteral("~1"));
    m_fake.clock.date = QDate(2026, 12, 24); // midnight passed since the window opened
    // Ctrl+D is sent to the window itself, not to a child, and must still put focus on a part of
    // the date picker.
    QTest::keyClick(m_window.get(), Qt::Key_D, Qt::ControlModifier);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused && focused->parentWidget() == date);

    // T sets the date from the clock as it reads now, 24 December, not from the date the window
    // opened with.
    QTest::keyClick(focused, Qt::Key_T);
    QCOMPARE(date->Value(), QDate(2026, 12, 24));
    // Shift with the plus key adds one day; Page Up then goes back one month and keeps the day, so
    // 25 December becomes 25 November.
    QTest::keyClick(focused, Qt::Key_Plus, Qt::ShiftModifier);
    QCOMPARE(date->Value(), QDate(2026, 12, 25));
    QTest::keyClick(focused, Qt::Key_PageUp);
    QCOMPARE(date->Value(), QDate(2026, 11, 25));

    // Closing asks about the changed date alone, and Yes writes it into ~1 while its name and text
    // stay.
    m_fake.messages.answers = {QMessageBox::Yes};
    m_window->close();
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(stored(),
             QList<Entry>({{QStringLiteral("Flying"), QStringLiteral("text"), 2026, 11, 25}}));
}

// Creates the QApplication the widgets need and runs every private slot as a test, with init() and
// cleanup() around each.
QTEST_MAIN(TestJournalEditor)
#include "tst_journaleditor.moc"
