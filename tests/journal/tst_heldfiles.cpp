/*
 * Drives the main journal window and the keyword-update window through QTest while
 * OtherProgramLock holds either the journal (Dreams.dll) or the dictionary (keywords.dll), with
 * one data row per user action and lock mode. Each row picks a Scenario by name, whose four steps
 * run in a fixed order. First prepare builds the state while the file is free, then act runs
 * inside the lock's scope and kept checks that nothing the user had was lost. Finally worksLater
 * repeats the action after the lock is released. Between act and kept the test checks one bounded
 * lock wait, one warning naming the held file, and the wait cursor that FakePlatform records.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/OtherProgramLock.h"
#include "fakes/TestEnvironment.h"
#include "interpretation/frmKeyUpdate.h"
#include "journal/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <memory>

// Velloran while another program holds the journal or the dictionary, driven through the real
// windows as a user would: each action waits under the hourglass, then says which file another
// program is using, keeps what was typed, and works once that program is done.
class TestHeldFiles final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once for all rows; it fixes the default locale so locale-dependent formatting is the
    // same on every machine the test runs on.
    void initTestCase();
    void init();
    void cleanup();

    void actionSaysWhyKeepsTheEditorAndWorksLater_data();
    void actionSaysWhyKeepsTheEditorAndWorksLater();

private:
    // One action of the user's: set up before the file is held, the action itself, what must
    // still be so after it failed, and that the same action works once the file is free.
    struct Scenario {
        QString file;
        std::function<void()> prepare;
        std::function<void()> act;
        std::function<void()> kept;
        std::function<void()> worksLater;
    };
    Scenario scenario(const QString& name);

    void openDatabases();
    void open();
    void clickNode(QTreeWidgetItem* node);
    void type(QWidget* widget, const QString& text);
    QStringList storedNames() const;
    QWidget* importWindow() const;

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    FakePlatform m_fake;
    QString m_folder;
    QString m_updateFile;
    QTreeWidgetItem* m_target = nullptr;
};

void TestHeldFiles::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Runs before every data row, so each row starts from fresh database copies and an empty
// FakePlatform record, and message counts and last() never see an earlier row.
void TestHeldFiles::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->freshDatabases();
    // The only dictionary keyword that matters: the analyse scenario's text "a zebrafinch sang"
    // must yield exactly this one match.
    TestEnvironment::exec(m_folder + QStringLiteral("/keywords.dll"),
                          QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES "
                                         "('zebrafinch', 'striped song')"));
    // The update file sits in the environment's path, outside the database folder, and carries the
    // single keyword "quokkaowl" that the import scenario looks up afterwards.
    m_updateFile = m_env->path() + QStringLiteral("/owl.udj");
    TestEnvironment::writeUpdateFile(m_updateFile,
                                     {{QStringLiteral("quokkaowl"), QStringLiteral("wise")}});
    m_fake.messages.shown.clear();
    m_fake.messages.cursors.clear();
    m_fake.messages.answers.clear();
    m_fake.settings.values.clear();
    m_target = nullptr;
}

void TestHeldFiles::cleanup()
{
    // The import window is found and closed first, while m_db and the fake platform it was opened
    // with still exist.
    if (QWidget* window = importWindow())
        window->close(); // deletes itself
    // m_window goes before m_db because frmMain was built from a reference to *m_db; m_env is
    // reset last, after both.
    m_window.reset();
    m_db.reset();
    m_env.reset();
}

// Opens m_db without a window, which the import scenario needs; open() builds on it for the main
// window.
void TestHeldFiles::openDatabases()
{
    m_db = std::make_unique<Databases>(m_folder);
    // Short, so that the test does not sit out the five seconds a user's action may wait.
    m_db->lockWait().setLimit(std::chrono::milliseconds(200));
}

// QVERIFY here only returns from this helper, so the test body checks QTest::currentTestFailed()
// after prepare.
void TestHeldFiles::open()
{
    openDatabases();
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Scrolling first keeps visualItemRect inside the viewport; the click lands on the item's centre
// in viewport coordinates, as a user's would.
void TestHeldFiles::clickNode(QTreeWidgetItem* node)
{
    QTreeWidget* tree = node->treeWidget();
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

void TestHeldFiles::type(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

// Reads the journal through its own connection instead of m_db, giving one "Name=Text" string per
// row in dreamsSql order, e.g. "Owl=a zebrafinch sang"; an empty journal gives an empty list.
QStringList TestHeldFiles::storedNames() const
{
    QString path = m_folder + QStringLiteral("/Dreams.dll");
    const auto cn = OpenDatabase(path);
    const auto rs = OpenRecordset(*cn, Databases::dreamsSql);
    QStringList names;
    for (; !rs->eof(); rs->moveNext())
        names.append(rs->field(u"JournalName").toString() + QLatin1Char('=') +
                     rs->field(u"JournalText").toString());
    return names;
}

// Looks up the import window by object name among visible top-level widgets; nullptr when none is
// shown, which kept and cleanup both rely on.
QWidget* TestHeldFiles::importWindow() const
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QStringLiteral("frmKeyUpdate"))
            return window;
    }
    return nullptr;
}

// Builds the four steps for one action name as closures over this; the names must match the
// "action" column exactly, because any other name ends the run in qFatal.
TestHeldFiles::Scenario TestHeldFiles::scenario(const QString& name)
{
    // Looked up only when a step runs, so it needs m_window, which prepare creates through open().
    const auto child = [this](const char* objectName) {
        return m_window->findChild<QWidget*>(QLatin1String(objectName));
    };
    const auto click = [child](const char* objectName) {
        QTest::mouseClick(child(objectName), Qt::LeftButton);
    };
    const auto text = [child] {
        return static_cast<QTextEdit*>(child("rtbJournalText"))->toPlainText();
    };
    // Writes a new, unsaved entry whose text contains the one dictionary keyword, so both saving
    // and analysing have something to keep.
    const auto composeOwl = [this, child] {
        open();
        QTest::mouseClick(child("cmdNewJournal"), Qt::LeftButton);
        type(child("txtJournalName"), QStringLiteral("Owl"));
        type(child("rtbJournalText"), QStringLiteral("a zebrafinch sang"));
    };
    // The entry is added before open() so the tree loads it; clicking node "~1" fills the editor
    // with "over the sea", the text the update, delete and rearrange scenarios expect.
    const auto showFlying = [this] {
        TestEnvironment::addEntry(m_folder + QStringLiteral("/Dreams.dll"), 2008, 3, 5,
                                  QStringLiteral("Flying"), QStringLiteral("over the sea"));
        open();
        clickNode(m_window->nodeByKey(QStringLiteral("~1")));
    };
    const auto composedOwlKept = [child, text] {
        QCOMPARE(static_cast<QLineEdit*>(child("txtJournalName"))->text(), QStringLiteral("Owl"));
        QCOMPARE(text(), QStringLiteral("a zebrafinch sang"));
    };

    // Save while held: the typed name and text must survive, and the save button's caption must
    // still read "S&ave".
    if (name == QStringLiteral("save a new entry"))
        return {QStringLiteral("Dreams.dll"), composeOwl, [click] { click("cmdSave"); },
                [composedOwlKept, child] {
                    composedOwlKept();
                    QCOMPARE(static_cast<QPushButton*>(child("cmdSave"))->text(),
                             QStringLiteral("S&ave"));
                },
                [this, click] {
                    click("cmdSave");
                    QCOMPARE(storedNames(), QStringList{QStringLiteral("Owl=a zebrafinch sang")});
                }};
    // Moving the cursor to the end makes the typed text append, so the editor holds "over the sea"
    // + " and hills" and that is what must later be stored.
    if (name == QStringLiteral("update the shown entry"))
        return {QStringLiteral("Dreams.dll"),
                [this, showFlying, child] {
                    showFlying();
                    auto* box = static_cast<QTextEdit*>(child("rtbJournalText"));
                    box->moveCursor(QTextCursor::End);
                    type(box, QStringLiteral(" and hills"));
                },
                [click] { click("cmdSave"); },
                [text] { QCOMPARE(text(), QStringLiteral("over the sea and hills")); },
                [this, click] {
                    click("cmdSave");
                    QCOMPARE(storedNames(),
                             QStringList{QStringLiteral("Flying=over the sea and hills")});
                }};
    // Showing only reads, so kept has nothing to check; prepare adds two entries and worksLater
    // expects the second one's text, "down a well".
    if (name == QStringLiteral("show an entry"))
        return {QStringLiteral("Dreams.dll"),
                [this] {
                    const QString journal = m_folder + QStringLiteral("/Dreams.dll");
                    TestEnvironment::addEntry(journal, 2008, 3, 5, QStringLiteral("Flying"));
                    TestEnvironment::addEntry(journal, 2008, 3, 6, QStringLiteral("Falling"),
                                              QStringLiteral("down a well"));
                    open();
                    m_target = m_window->nodeByKey(QStringLiteral("~2"));
                    // Expands the target and every ancestor so its row is visible and clickNode
                    // can hit it.
                    for (QTreeWidgetItem* node = m_target; node; node = node->parent())
                        node->setExpanded(true);
                },
                [this] { clickNode(m_target); }, [] {},
                [this, text] {
                    clickNode(m_target);
                    QCOMPARE(text(), QStringLiteral("down a well"));
                }};
    // The delete button asks a question first; the test body leaves that message out of its count,
    // and an empty stored list shows the delete went through later.
    if (name == QStringLiteral("delete the shown entry"))
        return {QStringLiteral("Dreams.dll"), showFlying, [click] { click("cmdDelete"); },
                [text] { QCOMPARE(text(), QStringLiteral("over the sea")); },
                [this, click] {
                    click("cmdDelete");
                    QCOMPARE(storedNames(), QStringList());
                }};
    // Held, the click must leave the shown text alone; once free, node "~1" must still be found in
    // the tree.
    if (name == QStringLiteral("rearrange the tree"))
        return {QStringLiteral("Dreams.dll"), showFlying, [click] { click("Check1"); },
                [text] { QCOMPARE(text(), QStringLiteral("over the sea")); },
                [this, click] {
                    click("Check1");
                    QVERIFY(m_window->nodeByKey(QStringLiteral("~1")));
                }};
    // Expanding the node stored in m_target is what reads the journal: held, it must stay
    // collapsed with no children; free, it gets one child for the single entry added.
    if (name == QStringLiteral("open a year"))
        return {QStringLiteral("Dreams.dll"),
                [this] {
                    TestEnvironment::addEntry(m_folder + QStringLiteral("/Dreams.dll"), 2008, 3, 5,
                                              QStringLiteral("Flying"));
                    open();
                    m_target = m_window->nodeByKey(QStringLiteral("_2008"));
                },
                [this] { m_target->setExpanded(true); },
                [this] {
                    QVERIFY(!m_target->isExpanded());
                    QCOMPARE(m_target->childCount(), 0);
                },
                [this] {
                    m_target->setExpanded(true);
                    QCOMPARE(m_target->childCount(), 1);
                }};
    if (name == QStringLiteral("analyse"))
        return {QStringLiteral("keywords.dll"),
                [this, composeOwl] {
                    // Marking symbols while writing reads the dictionary as the entry is begun;
                    // without it, the analysis is the first to read it.
                    m_fake.settings.setValue(QStringLiteral("MarkSymbolsWhileWriting"), false);
                    composeOwl();
                },
                [click] { click("cmdAnalyze"); }, composedOwlKept,
                [this, click] {
                    // Only "zebrafinch" is in the dictionary, so analysing "a zebrafinch sang"
                    // lists exactly one keyword.
                    click("cmdAnalyze");
                    auto* found = m_window->findChild<QTreeWidget*>(QStringLiteral("lvKeywords"));
                    QCOMPARE(found->topLevelItemCount(), 1);
                    QCOMPARE(found->topLevelItem(0)->text(0), QStringLiteral("zebrafinch"));
                }};
    if (name == QStringLiteral("open an update file"))
        return {QStringLiteral("keywords.dll"), [this] { open(); },
                [this] {
                    // The fake file dialog answers with the update file, so triggering the menu
                    // action goes straight to reading the dictionary.
                    m_fake.files.answer = {m_updateFile};
                    m_window->findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
                },
                [this] { QVERIFY(!importWindow()); },
                [this] {
                    // Modeless, as when the file is opened from the desktop.
                    QVERIFY(
                        frmKeyUpdate::importFile(*m_db, m_fake.platform(), m_updateFile, nullptr));
                    QVERIFY(importWindow());
                }};
    if (name == QStringLiteral("import the checked keywords"))
        return {QStringLiteral("keywords.dll"),
                [this] {
                    // No main window here: the import window is opened directly on m_db, with
                    // nullptr as the last argument.
                    openDatabases();
                    QVERIFY(
                        frmKeyUpdate::importFile(*m_db, m_fake.platform(), m_updateFile, nullptr));
                    QVERIFY(importWindow());
                },
                [this] {
                    QTest::mouseClick(
                        importWindow()->findChild<QPushButton*>(QStringLiteral("cmdImport")),
                        Qt::LeftButton);
                },
                [this] {
                    // The window stays, its list as it was, to try again.
                    QVERIFY(importWindow());
                    QCOMPARE(importWindow()
                                 ->findChild<QTreeWidget*>(QStringLiteral("ListView1"))
                                 ->topLevelItem(0)
                                 ->checkState(0),
                             Qt::Checked);
                },
                [this] {
                    // A QPointer turns null once the window is destroyed; QTRY_VERIFY keeps the
                    // event loop running until that happens.
                    QPointer<QWidget> window = importWindow();
                    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdImport")),
                                      Qt::LeftButton);
                    QCOMPARE(m_fake.messages.shown.last().text,
                             QStringLiteral("Dream Meanings Updated Successfully."));
                    QTRY_VERIFY(!window);
                    // Requerying before filtering makes the recordset see the row the import just
                    // wrote.
                    m_db->rsKeywords().requery();
                    m_db->rsKeywords().setFilter(
                        {QStringLiteral("Keyword"), QStringLiteral("quokkaowl")});
                    QVERIFY(!m_db->rsKeywords().eof());
                }};
    qFatal("No scenario \"%s\"", qUtf8Printable(name));
}

// Each row names a scenario, the start of the expected warning, and whether the other program only
// reads; rows without the last argument hold the file exclusively.
void TestHeldFiles::actionSaysWhyKeepsTheEditorAndWorksLater_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("reported"); // how the message begins
    // Another program only reading: the write is made, then cannot be committed.
    QTest::addColumn<bool>("reading");
    const auto row = [](const char* name, const char* action, const char* reported,
                        bool reading = false) {
        QTest::newRow(name) << QString::fromLatin1(action) << QString::fromLatin1(reported)
                            << reading;
    };
    row("save", "save a new entry", "The journal entry could not be saved.");
    row("save while read", "save a new entry", "The journal entry could not be saved.", true);
    row("update", "update the shown entry", "The journal entry could not be saved.");
    row("update while read", "update the shown entry", "The journal entry could not be saved.",
        true);
    row("show", "show an entry", "The journal entry could not be shown.");
    row("delete", "delete the shown entry", "The journal entry could not be deleted.");
    row("delete while read", "delete the shown entry", "The journal entry could not be deleted.",
        true);
    row("arrange", "rearrange the tree", "The journal could not be shown completely.");
    row("year", "open a year", "The journal could not be shown completely.");
    row("analyse", "analyse", "The dream could not be analysed.");
    row("update file", "open an update file", "The dream dictionary could not be read");
    row("import", "import the checked keywords", "The import stopped after adding 0 keyword(s).");
}

// Runs a row's steps in their fixed order, with only act and the checks on its outcome inside the
// lock's scope.
void TestHeldFiles::actionSaysWhyKeepsTheEditorAndWorksLater()
{
    QFETCH(QString, action);
    QFETCH(QString, reported);
    QFETCH(bool, reading);
    const Scenario steps = scenario(action);
    steps.prepare();
    // A failed prepare would leave m_window or m_target unset, so the row stops here, before the
    // lock.
    if (QTest::currentTestFailed())
        return;
    const QString path = m_folder + QLatin1Char('/') + steps.file;
    // Baselines taken before the lock, so the checks below measure only what act caused.
    const qsizetype before = m_fake.messages.shown.size();
    // slept() accumulates across the row, so only its growth during act is compared with the
    // limit.
    const std::chrono::milliseconds sleptBefore = m_db->lockWait().slept();
    {
        // The lock lives only for this block; leaving it releases the file before worksLater.
        OtherProgramLock lock(path, reading ? OtherProgramLock::Hold::Reading
                                            : OtherProgramLock::Hold::Exclusive);
        steps.act();
        // One wait for the whole action, however many statements it ran.
        QVERIFY(m_db->lockWait().slept() - sleptBefore < 2 * m_db->lockWait().limit());
        // A question asked before the action (delete: "Are you sure...") is not the report.
        const qsizetype reports = m_fake.messages.shown.size() - before -
                                  (action == QStringLiteral("delete the shown entry") ? 1 : 0);
        QCOMPARE(reports, 1);
        const MessageBoxRequest& message = m_fake.messages.shown.last();
        QVERIFY2(message.text.startsWith(reported), qPrintable(message.text));
        // The expected suffix carries the full path of the held file, so the message must name the
        // journal or the dictionary to match.
        QVERIFY2(message.text.endsWith(QStringLiteral("\n\nAnother program is using \"%1\". "
                                                      "Try again once it has finished with it.")
                                           .arg(path)),
                 qPrintable(message.text));
        QCOMPARE(message.icon, QMessageBox::Warning);
        // The wait was under the hourglass, and the pointer is back once it ended.
        QCOMPARE(m_fake.messages.cursors.last(), Qt::WaitCursor);
        QVERIFY(!QApplication::overrideCursor());
        steps.kept();
    }
    // Runs after the block, so the other program's lock is gone and the same action must now
    // succeed.
    steps.worksLater();
}

QTEST_MAIN(TestHeldFiles)
#include "tst_heldfiles.moc"
