/*
 * Drives the real main window with simulated clicks and keys over a fresh journal folder that
 * holds two entries. It checks the draft file through DraftStore and checks the journal's contents
 * by reading it directly. Each test calls open() to build the databases and the window and to look
 * up the editor's controls by object name, and cleanup() tears them down in reverse order.
 * FakePlatform stands in for the user: its queued answers reply to message boxes and its shown
 * list records each box that was asked. Draft checks poll with QTRY because a draft is expected
 * some time after the typing, not at once; the last test kills a separate composer process and
 * then opens on the draft it left.
 */
#include "archive/DraftStore.h"
#include "archive/DraftWriter.h"
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/DatePicker.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// Registers Draft and std::optional<Draft> with the meta-type system, so data rows can carry a
// Draft column through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Draft)
Q_DECLARE_METATYPE(std::optional<Draft>)

// Drafts of unsaved typing, driven through the real main window: kept while typing, gone with
// the changes, offered at the next start, and restored after the program was killed.
class TestEditorDrafts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void typingKeepsADraft_data();
    void typingKeepsADraft();
    void draftGoesWithTheChanges_data();
    void draftGoesWithTheChanges();
    void draftStaysWhileTheUserStays();
    void draftIsOfferedAtStart_data();
    void draftIsOfferedAtStart();
    void unreadableDraftIsReportedAndKept();
    void failingDraftWritesLeaveTypingAlone();
    void killedWhileComposing_data();
    void killedWhileComposing();

private:
    void open();
    void clickNode(const QString& key);
    void type(QWidget* widget, const QString& text);
    std::optional<Draft> keptDraft() const;
    QStringList storedNames() const;
    // Enabled states of New, Save, Delete, Cancel, then Save's caption: "0101 S&ave".
    QString state() const;
    QString selectedKey() const;

    // Owns the temporary folder for one test; it is reset in cleanup() only after the window and
    // databases that use it.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    // The fake platform: messages.answers queues the replies to message boxes in order,
    // messages.shown records each box asked, and clock.date fixes today.
    FakePlatform m_fake;
    QString m_folder;
    // Path of the journal file inside m_folder; init() fills it and storedNames() reads it.
    QString m_journal;

    // Editor controls looked up by open(); they are null until then and point into a destroyed
    // window once cleanup() has run.
    QTreeWidget* tree = nullptr;
    QLineEdit* name = nullptr;
    QTextEdit* text = nullptr;
    DatePicker* date = nullptr;
    QPushButton* cmdNewJournal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
};

void TestEditorDrafts::initTestCase()
{
    // A fixed US English locale keeps captions and dates the same on every machine, so they can be
    // compared as literal strings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestEditorDrafts::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // Every draft path in the tests is derived from this folder, which is also where open() points
    // the databases.
    m_folder = m_env->freshDatabases();
    m_journal = m_folder + u"/Dreams.dll"_s;
    // The fake outlives single tests, so the boxes it recorded and the answers it still holds are
    // emptied for each one.
    m_fake.messages.shown.clear();
    m_fake.messages.answers.clear();
    // Today is fixed at 12 December 2026; that is the date every new entry and its draft carry in
    // the rows below.
    m_fake.clock.date = QDate(2026, 12, 12);
    // ~1 "Flying" (5 March 2008) and ~2 "Other" (1 May 2009).
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, u"Flying"_s, u"Over the sea"_s);
    TestEnvironment::addEntry(m_journal, 2009, 5, 1, u"Other"_s, u"Elsewhere"_s);
}

void TestEditorDrafts::cleanup()
{
    // The window was built on *m_db, so it is destroyed first, then the databases, then the
    // folder.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

void TestEditorDrafts::open()
{
    // Built here rather than in init(), so a test can first write a draft or a damaged file that
    // the window will find when it starts.
    m_db = std::make_unique<Databases>(m_folder);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    // Waits until the window is really on screen, so that mouse clicks reach its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    tree = m_window->findChild<QTreeWidget*>(u"tvDreams"_s);
    name = m_window->findChild<QLineEdit*>(u"txtJournalName"_s);
    text = m_window->findChild<QTextEdit*>(u"rtbJournalText"_s);
    date = m_window->findChild<DatePicker*>(u"ucDTP"_s);
    cmdNewJournal = m_window->findChild<QPushButton*>(u"cmdNewJournal"_s);
    cmdSave = m_window->findChild<QPushButton*>(u"cmdSave"_s);
    cmdDelete = m_window->findChild<QPushButton*>(u"cmdDelete"_s);
    cmdCancel = m_window->findChild<QPushButton*>(u"cmdCancel"_s);
    // Any lookup that returned null fails the test here rather than crashing later.
    QVERIFY(tree && name && text && date && cmdNewJournal && cmdSave && cmdDelete && cmdCancel);
}

void TestEditorDrafts::clickNode(const QString& key)
{
    // Looks the node up through the window; a null result fails the test with the key as its
    // message.
    QTreeWidgetItem* node = m_window->nodeByKey(key);
    QVERIFY2(node, qPrintable(key));
    // Collapsed ancestors are opened, so the node has a visible row that can be clicked.
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(node);
    const QRect place = tree->visualItemRect(node);
    // Clicks 8 pixels in from the row's left edge at its vertical middle, so the press lands on
    // the item itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(place.left() + 8, place.center().y()));
}

void TestEditorDrafts::type(QWidget* widget, const QString& typed)
{
    // Focus comes first, so the keys reach the control the way a user's typing would.
    widget->setFocus();
    QTest::keyClicks(widget, typed);
}

std::optional<Draft> TestEditorDrafts::keptDraft() const
{
    // No file at the draft path means no draft; otherwise the answer is whatever
    // DraftStore::load() gives.
    if (!QFileInfo::exists(DraftStore::pathIn(m_folder)))
        return std::nullopt;
    return DraftStore(m_folder).load();
}

QStringList TestEditorDrafts::storedNames() const
{
    QStringList names;
    QString path = m_journal;
    // Opens a connection of its own to the journal file, so the names reflect what is stored and
    // not what the window shows.
    const auto cn = OpenDatabase(path);
    for (const auto rs = OpenRecordset(*cn, Databases::dreamsSql); !rs->eof(); rs->moveNext())
        names.append(rs->field(u"JournalName").toString());
    return names;
}

QString TestEditorDrafts::state() const
{
    QString result;
    // One digit per button in this fixed order, 1 for enabled: for example, New off, Save on,
    // Delete off and Cancel on gives 0101.
    for (const QWidget* button : {cmdNewJournal, cmdSave, cmdDelete, cmdCancel})
        result += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return result + QLatin1Char(' ') + cmdSave->text();
}

QString TestEditorDrafts::selectedKey() const
{
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // Reports only the first selected item, and the word none when nothing is selected.
    return selected.isEmpty() ? u"none"_s : JournalTree::keyOf(selected.first());
}

void TestEditorDrafts::typingKeepsADraft_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("change");
    QTest::addColumn<Draft>("draft");

    // Each row names where to start (new, or a tree key), which control to change, and the draft
    // expected afterwards; a Draft's first field is empty for a new entry and is the number of the
    // tree key for a stored one.
    QTest::newRow("new entry") << u"new"_s << u"text"_s
                               << Draft{std::nullopt, u"Late"_s, u"words"_s, QDate(2026, 12, 12),
                                        true};
    QTest::newRow("new entry, name only")
        << u"new"_s << u"name"_s
        << Draft{std::nullopt, u"Late"_s, QString(), QDate(2026, 12, 12), true};
    // Key_End and then Late appends to the stored name Flying, giving FlyingLate; words is
    // appended to Over the sea in the same way, with no space between them.
    QTest::newRow("stored entry, its text")
        << u"~1"_s << u"text"_s
        << Draft{1, u"FlyingLate"_s, u"Over the seawords"_s, QDate(2008, 3, 5), false};
    // The day list one down: the 6th.
    QTest::newRow("stored entry, its date")
        << u"~1"_s << u"date"_s
        << Draft{1, u"Flying"_s, u"Over the sea"_s, QDate(2008, 3, 6), true};
}

void TestEditorDrafts::typingKeepsADraft()
{
    QFETCH(QString, entry);
    QFETCH(QString, change);
    QFETCH(Draft, draft);
    open();
    if (entry == u"new"_s) {
        QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    } else {
        clickNode(entry);
    }
    if (change == u"date"_s) {
        // The day part of the date picker is a combo box named cboDate.
        auto* day = date->findChild<QComboBox*>(u"cboDate"_s);
        day->setFocus();
        QTest::keyClick(day, Qt::Key_Down);
    } else {
        name->setFocus();
        // Key_End puts the cursor after any existing name, so Late is appended rather than put in
        // front.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, u"Late"_s);
        if (change == u"text"_s) {
            text->moveCursor(QTextCursor::End);
            type(text, u"words"_s);
        }
    }
    // Polls until the kept draft equals the row's draft, or fails at the timeout.
    QTRY_COMPARE(keptDraft(), std::optional<Draft>(draft));
    // Never the journal itself.
    QCOMPARE(storedNames(), QStringList({u"Flying"_s, u"Other"_s}));
}

void TestEditorDrafts::draftGoesWithTheChanges_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("storedAfter");

    const QStringList unchanged{u"Flying"_s, u"Other"_s};
    // Saving a new entry adds Late after the two stored entries.
    QTest::newRow("save") << u"new"_s << u"save"_s
                          << QStringList{u"Flying"_s, u"Other"_s, u"Late"_s};
    QTest::newRow("update") << u"~1"_s << u"save"_s << QStringList{u"FlyingLate"_s, u"Other"_s};
    QTest::newRow("cancel") << u"new"_s << u"cancel"_s << unchanged;
    // No replies to the question raised by leaving a changed entry for ~2; the changes and their
    // draft are dropped.
    QTest::newRow("No to the question, composing") << u"new"_s << u"no"_s << unchanged;
    QTest::newRow("No to the question, changing") << u"~1"_s << u"no"_s << unchanged;
    QTest::newRow("Yes to the question")
        << u"~1"_s << u"yes"_s << QStringList{u"FlyingLate"_s, u"Other"_s};
    QTest::newRow("delete the changed entry") << u"~1"_s << u"delete"_s << QStringList{u"Other"_s};
    // back deletes exactly what was typed, so the editor matches the stored entry again.
    QTest::newRow("typed back as stored") << u"~1"_s << u"back"_s << unchanged;
}

void TestEditorDrafts::draftGoesWithTheChanges()
{
    QFETCH(QString, entry);
    QFETCH(QString, action);
    QFETCH(QStringList, storedAfter);
    open();
    if (entry == u"new"_s)
        QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    else
        clickNode(entry);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, u"Late"_s);
    text->moveCursor(QTextCursor::End);
    type(text, u"words"_s);
    // Every row starts from a kept draft, so its removal afterwards can only come from the action.
    QTRY_VERIFY(keptDraft());

    if (action == u"save"_s) {
        QTest::mouseClick(cmdSave, Qt::LeftButton);
    } else if (action == u"cancel"_s) {
        QTest::mouseClick(cmdCancel, Qt::LeftButton);
    } else if (action == u"no"_s || action == u"yes"_s) {
        // The single queued answer replies to the question raised by clicking ~2 while changes are
        // pending.
        m_fake.messages.answers = {action == u"no"_s ? QMessageBox::No : QMessageBox::Yes};
        clickNode(u"~2"_s);
        // Leaving the changed entry asks exactly once.
        QCOMPARE(m_fake.messages.shown.size(), 1);
    } else if (action == u"delete"_s) {
        // Yes confirms the deletion.
        m_fake.messages.answers = {QMessageBox::Yes};
        QTest::mouseClick(cmdDelete, Qt::LeftButton);
    } else {
        // Four backspaces remove Late from the name and five remove words from the text, leaving
        // Flying and Over the sea as stored.
        name->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(name, Qt::Key_Backspace);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(text, Qt::Key_Backspace);
    }
    // Whatever the action, the draft file must go; storedNames then shows whether the journal
    // itself changed.
    QTRY_COMPARE(keptDraft(), std::nullopt);
    QCOMPARE(storedNames(), storedAfter);
}

// Cancel to the question, or a failed save, leaves the changes in the editor: their draft stays
// and follows further typing.
void TestEditorDrafts::draftStaysWhileTheUserStays()
{
    open();
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, u"Late"_s);
    QTRY_VERIFY(keptDraft());

    // Cancel replies to the save question on closing, so the window stays open with its changes.
    m_fake.messages.answers = {QMessageBox::Cancel};
    m_window->close();
    QVERIFY(m_window->isVisible());
    // Without a text, saving is refused.
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QCOMPARE(m_fake.messages.shown.last().text, u"Journal Entry cannot be blank."_s);

    // Further typing rewrites the draft, which now holds the text as well.
    type(text, u"words"_s);
    QTRY_COMPARE(keptDraft(), std::optional<Draft>(Draft{std::nullopt, u"Late"_s, u"words"_s,
                                                         QDate(2026, 12, 12), true}));
}

void TestEditorDrafts::draftIsOfferedAtStart_data()
{
    QTest::addColumn<Draft>("draft");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stateAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<QDate>("dateAfter");
    QTest::addColumn<QString>("told");

    // The same composed new-entry draft serves the Restore row and the Discard row.
    const Draft composed{std::nullopt, u"Half"_s, u"written"_s, QDate(2026, 12, 1), true};
    // 0101 S&ave means New and Delete off and Save and Cancel on, with nothing selected in the
    // tree.
    QTest::newRow("new entry, Restore") << composed << int(QMessageBox::Yes) << u"0101 S&ave"_s
                                        << u"none"_s << QDate(2026, 12, 1) << QString();
    // The stored entry comes back as a changed ~1 with Upd&ate; the date shown is the stored 5
    // March 2008, not the draft's 12 December 2026.
    QTest::newRow("stored entry, Restore")
        << Draft{1, u"Flying high"_s, u"Over the sea, at night"_s, QDate(2026, 12, 12), false}
        << int(QMessageBox::Yes) << u"1110 Upd&ate"_s << u"~1"_s << QDate(2008, 3, 5) << QString();
    QTest::newRow("stored entry with another date, Restore")
        << Draft{2, u"Other"_s, u"Elsewhere"_s, QDate(2009, 5, 9), true} << int(QMessageBox::Yes)
        << u"1110 Upd&ate"_s << u"~2"_s << QDate(2009, 5, 9) << QString();
    // No entry 99 exists, so the draft comes back as a new entry with its own date, and the status
    // line says so.
    QTest::newRow("stored entry since deleted, Restore")
        << Draft{99, u"Gone"_s, u"but typed"_s, QDate(2007, 7, 7), false} << int(QMessageBox::Yes)
        << u"0101 S&ave"_s << u"none"_s << QDate(2007, 7, 7) << u"no longer in the journal"_s;
    // Discard leaves only New enabled, gives Save its full caption and shows today's date.
    QTest::newRow("Discard") << composed << int(QMessageBox::Discard)
                             << u"1000 S&ave/Update Journal"_s << u"none"_s << QDate(2026, 12, 12)
                             << QString();
}

void TestEditorDrafts::draftIsOfferedAtStart()
{
    QFETCH(Draft, draft);
    QFETCH(int, answer);
    QFETCH(QString, stateAfter);
    QFETCH(QString, selectedAfter);
    QFETCH(QDate, dateAfter);
    QFETCH(QString, told);
    // The draft is written before open(), so the window finds it when it starts.
    DraftStore(m_folder).save(draft);
    // The queued answer replies to the restore question; the int from the data table is cast back
    // to the button value.
    m_fake.messages.answers = {static_cast<QMessageBox::StandardButton>(answer)};
    open();

    // The restore question is asked once, with the window as its parent.
    QTRY_COMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& asked = m_fake.messages.shown.first();
    QCOMPARE(asked.text, u"Velloran was closed before this dream was saved. Restore it?"_s);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::Discard);
    QCOMPARE(asked.buttonTexts.value(QMessageBox::Yes), u"&Restore"_s);
    QCOMPARE(asked.buttonTexts.value(QMessageBox::Discard), u"&Discard"_s);
    QCOMPARE(asked.defaultButton, QMessageBox::Yes);
    QCOMPARE(m_fake.messages.lastParent, m_window.get());

    QCOMPARE(state(), stateAfter);
    QCOMPARE(selectedKey(), selectedAfter);
    QCOMPARE(date->Value(), dateAfter);
    // An empty told matches any status text, because QString::contains is true for an empty
    // string.
    QVERIFY2(m_window->statusBar()->currentMessage().contains(told),
             qPrintable(m_window->statusBar()->currentMessage()));
    // Neither restoring nor discarding writes to the journal.
    QCOMPARE(storedNames(), QStringList({u"Flying"_s, u"Other"_s}));
    if (answer == QMessageBox::Discard) {
        QCOMPARE(name->text(), QString());
        QCOMPARE(text->toPlainText(), QString());
        // Discarding removes the draft file.
        QTRY_COMPARE(keptDraft(), std::nullopt);
        return;
    }
    QCOMPARE(name->text(), draft.name);
    QCOMPARE(text->toPlainText(), draft.text);
    // Unsaved: leaving asks, and the draft stays until the user answers.
    QCOMPARE(keptDraft(), std::optional<Draft>(draft));
    // Cancel to the save question keeps the window open with the restored changes.
    m_fake.messages.answers = {QMessageBox::Cancel};
    m_window->close();
    QCOMPARE(m_fake.messages.shown.size(), 2);
    QCOMPARE(m_fake.messages.shown.last().text, u"Save changes to this journal entry?"_s);
    // Saving stores it and takes the draft away.
    QTest::mouseClick(cmdSave, Qt::LeftButton);
    QVERIFY(storedNames().contains(draft.name));
    QTRY_COMPARE(keptDraft(), std::nullopt);
}

void TestEditorDrafts::unreadableDraftIsReportedAndKept()
{
    QFile file(DraftStore::pathIn(m_folder));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of x make a file that cannot be read as a draft.
    const QByteArray garbage(4096, 'x');
    file.write(garbage);
    file.close();
    open();

    QTRY_COMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& told = m_fake.messages.shown.first();
    QCOMPARE(told.icon, QMessageBox::Warning);
    // The warning names the draft file's path.
    QVERIFY2(told.text.contains(DraftStore::pathIn(m_folder)), qPrintable(told.text));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The unreadable draft is left on disk byte for byte.
    QCOMPARE(file.readAll(), garbage);
    // The window works as ever.
    clickNode(u"~1"_s);
    QCOMPARE(name->text(), u"Flying"_s);
}

// A draft that cannot be written is logged each time and told once in the status line; typing
// and the window go on undisturbed, and no box pops up over the text.
void TestEditorDrafts::failingDraftWritesLeaveTypingAlone()
{
    QVERIFY(QDir().mkpath(DraftStore::pathIn(m_folder))); // a folder in the file's place
    open();
    // At start the draft that cannot be looked for is told once, as an unreadable one is.
    QTRY_COMPARE(m_fake.messages.shown.size(), 1);
    // The start-up warning is cleared, so later checks see only boxes that the typing raised.
    m_fake.messages.shown.clear();
    auto* writer = m_window->findChild<DraftWriter*>(u"draftWriter"_s);
    QVERIFY(writer);
    // The spy counts each emission of DraftWriter::failed, one per failed write.
    QSignalSpy failed(writer, &DraftWriter::failed);
    QTest::mouseClick(cmdNewJournal, Qt::LeftButton);
    type(name, u"Late"_s);
    // The first failed write, after typing Late, also puts a message naming the path in the status
    // line.
    QTRY_COMPARE(failed.size(), 1);
    const QString told = m_window->statusBar()->currentMessage();
    QVERIFY2(told.contains(u"cannot be kept as a draft"_s), qPrintable(told));
    QVERIFY2(told.contains(DraftStore::pathIn(m_folder)), qPrintable(told));

    // With the status line cleared, a second failure must leave it empty.
    m_window->statusBar()->clearMessage();
    type(text, u"words"_s);
    QTRY_COMPARE(failed.size(), 2);
    QCOMPARE(m_window->statusBar()->currentMessage(), QString());
    // No message box was raised by the failing writes.
    QVERIFY(m_fake.messages.shown.isEmpty());
    QCOMPARE(name->text(), u"Late"_s);
    QCOMPARE(text->toPlainText(), u"words"_s);

    // Once the place is free, drafts are kept again.
    QVERIFY(QDir(DraftStore::pathIn(m_folder)).removeRecursively());
    // The next write after the folder is gone succeeds and holds everything typed so far.
    type(text, u" more"_s);
    QTRY_COMPARE(keptDraft(), std::optional<Draft>(Draft{std::nullopt, u"Late"_s, u"words more"_s,
                                                         QDate(2026, 12, 12), true}));
}

void TestEditorDrafts::killedWhileComposing_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("stateAfter");

    // stateAfter is the restored editor's state() string, read as in draftIsOfferedAtStart.
    QTest::newRow("new entry") << u"new"_s << u"Dawn"_s << u"A bridge of glass"_s
                               << u"0101 S&ave"_s;
    QTest::newRow("changes to a stored entry")
        << u"~1"_s << u"Flying, again"_s << u"Over the sea, and back"_s << u"1110 Upd&ate"_s;
}

// The program is killed while the user composes; the next start offers the draft and restores
// exactly what was typed, unsaved.
void TestEditorDrafts::killedWhileComposing()
{
    QFETCH(QString, entry);
    QFETCH(QString, nameAfter);
    QFETCH(QString, textAfter);
    QFETCH(QString, stateAfter);
    // For a stored entry only what follows the stored value is typed: Flying is 6 characters, so
    // Flying, again yields , again; Over the sea is 12, so the typed text is , and back.
    const QString typedName = entry == u"new"_s ? nameAfter : nameAfter.mid(6);
    const QString typedText = entry == u"new"_s ? textAfter : textAfter.mid(12);

    QProcess composer;
    // The composer's errors go to this test's output, while its standard output stays readable
    // here.
    composer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program at DRAFT_COMPOSER gets the folder, the entry to start from, and what to type
    // into the name and text.
    composer.start(QStringLiteral(DRAFT_COMPOSER), {m_folder, entry, typedName, typedText});
    QVERIFY(composer.waitForStarted());
    // Waits up to 60 seconds for the composer to print a line, which it does once its draft is
    // kept.
    QVERIFY2(composer.waitForReadyRead(60000), "the composer did not keep its draft");
    QCOMPARE(composer.readLine().trimmed(), QByteArray("kept"));
    composer.kill(); // SIGKILL: nothing of the program runs after it
    QVERIFY(composer.waitForFinished());
    // CrashExit shows that the process was killed rather than closed normally.
    QCOMPARE(composer.exitStatus(), QProcess::CrashExit);

    open();
    // The new window offers the draft that the killed process left.
    QTRY_COMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.first().text,
             u"Velloran was closed before this dream was saved. Restore it?"_s);
    // The editor shows the stored value followed by what was typed.
    QCOMPARE(name->text(), nameAfter);
    QCOMPARE(text->toPlainText(), textAfter);
    QCOMPARE(state(), stateAfter);
    // The killed composer stored nothing in the journal.
    QCOMPARE(storedNames(), QStringList({u"Flying"_s, u"Other"_s}));
}

QTEST_MAIN(TestEditorDrafts)
#include "tst_editordrafts.moc"
