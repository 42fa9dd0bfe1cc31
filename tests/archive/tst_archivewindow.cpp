/*
 * Drives the main window's File menu end to end: export, import, backup on close and restore. init
 * gives each test a fresh folder holding a three-entry journal, and a FakePlatform whose file
 * dialogs, message boxes and clock are scripted. Each test then opens the window with makeWindow.
 * Modal dialogs are answered by whenShown callbacks queued before trigger fires the menu action.
 * Results are checked on disk, in the fake's record of what was asked and shown, and in the tree
 * and status bar.
 */
#include "SampleJournal.h"
#include "archive/JournalBackups.h"
#include "archive/JournalEntry.h"
#include "archive/JsonJournal.h"
#include "archive/MarkdownJournal.h"
#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Aggregate initialisation in JournalEntry's field order: year, month, day, name, text.
JournalEntry entry(int year, int month, int day, const QString& name, const QString& text)
{
    return {year, month, day, name, text};
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty one.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends the whole run if the file cannot be opened or fewer bytes than given are written.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

// The years the tree shows under its root.
QStringList treeYears(frmMain& window)
{
    auto* tree = window.findChild<JournalTree*>(QStringLiteral("tvDreams"));
    QStringList years;
    // Gives an empty list while the tree has no root. Otherwise it takes the first column of each
    // root child, in the tree's own order.
    for (int i = 0; tree->root() && i < tree->root()->childCount(); ++i)
        years.append(tree->root()->child(i)->text(0));
    return years;
}

// Runs `act` on the modal dialog named `name` once it shows, then carries on.
void whenShown(const char* name, std::function<void(QDialog&)> act)
{
    // A zero-delay single shot runs only when an event loop spins, and the modal dialog's own loop
    // does so. The callback must therefore be queued before the action that opens the dialog. If
    // the active modal widget is missing or named otherwise, it warns, rejects any dialog it found
    // so the test does not stay blocked, and never runs act.
    QTimer::singleShot(0, qApp, [name, act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String(name)) {
            qWarning("No %s shown", name);
            if (dialog)
                dialog->reject();
            return;
        }
        act(*dialog);
    });
}

template <class T>
T* in(QDialog& dialog, const char* name)
{
    // Searches every descendant by object name. A miss ends the run with qFatal, since a helper
    // returning a pointer cannot use the test macros, which return void.
    T* found = dialog.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("No %s in %s", name, qPrintable(dialog.objectName()));
    return found;
}

} // namespace

// Export, import, backups and restore through the main window's File menu, the dialogs answered
// as a user would.
class TestArchiveWindow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once for the class; init and cleanup run around every test function.
    void initTestCase();
    void init();
    void cleanup();

    void exportThroughTheFileMenu_data();
    void exportThroughTheFileMenu();
    void exportOfSomeDays();
    void exportAsksBeforeReplacingFiles();
    void cancelledExportWritesNothing();
    void importThroughTheFileMenu();
    void malformedImportIsToldAndChangesNothing();
    void importDeclinedAtThePreviewChangesNothing();
    void closingMakesTheDaysBackup();
    void failedBackupIsToldOnceADayAndTheWindowCloses();
    void restoreThroughTheFileMenu();
    void restoreWithoutBackupsSaysWhereTheyGo();
    void damagedCopyIsRefusedAndTheJournalKept();

private:
    std::unique_ptr<frmMain> makeWindow();
    void trigger(frmMain& window, const char* action);
    QStringList shownTexts() const;

    // Owns the test's temporary folders and is replaced in each init, so every test starts from
    // fresh databases.
    std::unique_ptr<TestEnvironment> m_env;
    // Made by makeWindow, not init, so a test can prepare files before anything opens them.
    std::unique_ptr<Databases> m_db;
    QString m_folder;
    // The journal file inside m_folder; the daily copies in backups are named from it, such as
    // Dreams-2025-03-05.dll.
    QString m_journal;
    std::unique_ptr<FakePlatform> m_fake; // new for each test: what was asked, answered, kept
};

void TestArchiveWindow::initTestCase()
{
    // A fixed US English locale makes the dates in messages and the restore list read as compared,
    // such as "Tuesday, March 4, 2025".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestArchiveWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->freshDatabases();
    m_journal = m_folder + QStringLiteral("/Dreams.dll");
    m_fake = std::make_unique<FakePlatform>();
    // Today for the window is 2025-03-05, the day two stored dreams share and the day whose name
    // the close-time backup takes.
    m_fake->clock.date = QDate(2025, 3, 5);
    // Two entries share date and name but not text. A folder export must give them two files, and
    // an import counts them as separate dreams.
    SampleJournal::store(m_journal, {entry(2023, 12, 24, "Snow", "It snowed."),
                                     entry(2024, 3, 5, "Flying over water", "I was flying."),
                                     entry(2024, 3, 5, "Flying over water", "Again.")});
}

void TestArchiveWindow::cleanup()
{
    // Each test's window is already destroyed. The databases close first, while the environment
    // holding their files still exists.
    m_db.reset();
    m_env.reset();
    m_fake.reset();
}

std::unique_ptr<frmMain> TestArchiveWindow::makeWindow()
{
    // Replacing m_db closes the previous databases, so tests that reopen the window reset the old
    // one first, as closingMakesTheDaysBackup does.
    m_db = std::make_unique<Databases>(m_folder);
    auto window = std::make_unique<frmMain>(*m_db, m_fake->platform());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("The main window did not show");
    return window;
}

void TestArchiveWindow::trigger(frmMain& window, const char* action)
{
    // The named action must exist, since its pointer is used unchecked. trigger runs any modal
    // dialog's loop before returning, so the queued answers have run by the next line.
    window.findChild<QAction*>(QLatin1String(action))->trigger();
    QVERIFY(!QApplication::activeModalWidget()); // every dialog was answered
}

QStringList TestArchiveWindow::shownTexts() const
{
    QStringList texts;
    // Texts of the fake's recorded message boxes in the order shown, for comparing with a whole
    // expected list.
    for (const MessageBoxRequest& request : m_fake->messages.shown)
        texts.append(request.text);
    return texts;
}

void TestArchiveWindow::exportThroughTheFileMenu_data()
{
    // Each row names the form's radio button, the path expected under the test folder, and what is
    // typed. The second row checks that ".json" is added to a name typed without an ending.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("destination"); // under the test's folder
    QTest::addColumn<QString>("typed");       // what the user types into the file dialog
    QTest::newRow("JSON") << "optJson"
                          << "out/Dream journal.json"
                          << "out/Dream journal.json";
    QTest::newRow("JSON, name typed without ending") << "optJson"
                                                     << "out/mine.json"
                                                     << "out/mine";
    QTest::newRow("HTML") << "optHtml"
                          << "out/Dream journal.html"
                          << "out/Dream journal.html";
    QTest::newRow("Markdown file") << "optMarkdownFile"
                                   << "out/journal.md"
                                   << "out/journal.md";
    QTest::newRow("Markdown files") << "optMarkdownFiles"
                                    << "out"
                                    << "out";
}

void TestArchiveWindow::exportThroughTheFileMenu()
{
    QFETCH(QString, option);
    QFETCH(QString, destination);
    QFETCH(QString, typed);
    const QString out = m_env->path() + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(out));
    const auto window = makeWindow();
    // The folder form answers the fake's folder dialog and every other form answers its save
    // dialog, both with the typed path under the test folder.
    const bool toFolder = option == QLatin1String("optMarkdownFiles");
    (toFolder ? m_fake->files.folderAnswer : m_fake->files.saveAnswer) =
        m_env->path() + u'/' + typed;

    QString counted;
    // Picks the form, reads the count label once the form is chosen, then presses Export.
    whenShown("frmExport", [&](QDialog& dialog) {
        in<QRadioButton>(dialog, qPrintable(option))->click();
        counted = in<QLabel>(dialog, "lblCount")->text();
        QTest::mouseClick(in<QPushButton>(dialog, "cmdExport"), Qt::LeftButton);
    });
    trigger(*window, "mnuExportJournal");
    // All three stored dreams are counted, the two of 2024-03-05 included.
    QCOMPARE(counted, QStringLiteral("3 dreams to export."));
    QVERIFY(m_fake->messages.shown.isEmpty());

    const QString written = m_env->path() + u'/' + destination;
    Connection journal(m_journal);
    const std::vector<JournalEntry> entries = JournalEntries::read(journal);
    if (option == QLatin1String("optJson")) {
        // A JSON export must read back as exactly the journal's entries, in the journal's order.
        QVERIFY(JsonJournal::read(contentsOf(written), written) == entries);
    } else if (toFolder) {
        // The second dream of the same date and name gets " (2)". Sorting by name puts it first
        // because the space before "(2)" sorts ahead of ".md".
        QCOMPARE(QDir(written).entryList(QDir::Files, QDir::Name),
                 (QStringList{"2023-12-24 Snow.md", "2024-03-05 Flying over water (2).md",
                              "2024-03-05 Flying over water.md"}));
    } else {
        QVERIFY(contentsOf(written).contains("Flying over water"));
    }
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Exported 3 dreams to %1.").arg(written));

    // The next export starts in the folder this one was written into, in the form chosen.
    if (toFolder) {
        // The first export's dialog opened in the home folder.
        QCOMPARE(m_fake->files.askedForFolder.first(), QDir::homePath());
    } else {
        QCOMPARE(QFileInfo(m_fake->files.askedToSave.first().suggestedPath).path(),
                 QDir::homePath());
    }
    // Second export: cancelled at once, only to see that the form used last time is already
    // chosen.
    bool checked = false;
    whenShown("frmExport", [&](QDialog& dialog) {
        checked = in<QRadioButton>(dialog, qPrintable(option))->isChecked();
        dialog.reject();
    });
    trigger(*window, "mnuExportJournal");
    QVERIFY(checked);
    // Third export: Export pressed with the remembered form, to see where its file or folder
    // dialog now starts.
    whenShown("frmExport", [](QDialog& dialog) {
        QTest::mouseClick(in<QPushButton>(dialog, "cmdExport"), Qt::LeftButton);
    });
    trigger(*window, "mnuExportJournal");
    const QString started = toFolder
                                ? m_fake->files.askedForFolder.last()
                                : QFileInfo(m_fake->files.askedToSave.last().suggestedPath).path();
    QCOMPARE(started, QFileInfo(written).path());
    // An import looks there first too.
    m_fake->files.answer.clear();
    trigger(*window, "mnuImportJournal");
    QCOMPARE(m_fake->files.asked.last().folder, QFileInfo(written).path());
}

// The dreams of some days only; the count follows the days chosen, and none to export is
// nothing to press.
void TestArchiveWindow::exportOfSomeDays()
{
    const auto window = makeWindow();
    m_fake->files.saveAnswer = m_env->path() + QStringLiteral("/march.json");
    QStringList counts;
    bool pressableWithNone = true;
    whenShown("frmExport", [&](QDialog& dialog) {
        in<QRadioButton>(dialog, "optJson")->click();
        auto* from = in<QDateEdit>(dialog, "dtpFrom");
        auto* to = in<QDateEdit>(dialog, "dtpTo");
        auto* count = in<QLabel>(dialog, "lblCount");
        // The journal's first and last days to begin with.
        counts << from->date().toString(Qt::ISODate) << to->date().toString(Qt::ISODate);
        // The date fields stay disabled until the date-range option is chosen.
        QVERIFY(!from->isEnabled());
        in<QRadioButton>(dialog, "optDateRange")->click();
        QVERIFY(from->isEnabled());
        // From 2024-01-01 to the journal's last day holds the two dreams of 2024-03-05.
        from->setDate(QDate(2024, 1, 1));
        counts << count->text();
        // A last day before the first shows a message in place of a count.
        to->setDate(QDate(2023, 12, 31));
        counts << count->text();
        // 2023-12-25 to 2023-12-31 is a valid range holding no dream, and Export is disabled
        // there.
        from->setDate(QDate(2023, 12, 25));
        counts << count->text();
        pressableWithNone = in<QPushButton>(dialog, "cmdExport")->isEnabled();
        // The last day is set before the first, so the range stays valid at each step and ends as
        // 2024-03-05 alone.
        to->setDate(QDate(2024, 3, 5));
        from->setDate(QDate(2024, 3, 5));
        counts << count->text();
        QTest::mouseClick(in<QPushButton>(dialog, "cmdExport"), Qt::LeftButton);
    });
    trigger(*window, "mnuExportJournal");
    QCOMPARE(counts, (QStringList{"2023-12-24", "2024-03-05", "2 dreams to export.",
                                  "The first day is after the last.", "No dreams to export.",
                                  "2 dreams to export."}));
    QVERIFY(!pressableWithNone);
    const std::vector<JournalEntry> exported =
        JsonJournal::read(contentsOf(m_fake->files.saveAnswer), m_fake->files.saveAnswer);
    // Only the two dreams of 2024-03-05, in journal order.
    QCOMPARE(exported.size(), 2u);
    QCOMPARE(exported.front().text, QStringLiteral("I was flying."));
}

void TestArchiveWindow::exportAsksBeforeReplacingFiles()
{
    const QString folder = m_env->path() + QStringLiteral("/dreams");
    QVERIFY(QDir().mkpath(folder));
    // The name the export gives the Snow dream, so one of the three files it writes clashes.
    writeFile(folder + QStringLiteral("/2023-12-24 Snow.md"), "the user's own file");
    const auto window = makeWindow();
    m_fake->files.folderAnswer = folder;
    const auto exportToFolder = [&] {
        whenShown("frmExport", [](QDialog& dialog) {
            in<QRadioButton>(dialog, "optMarkdownFiles")->click();
            QTest::mouseClick(in<QPushButton>(dialog, "cmdExport"), Qt::LeftButton);
        });
        trigger(*window, "mnuExportJournal");
    };

    // The fake answers the next message box with No.
    m_fake->messages.answers = {QMessageBox::No};
    exportToFolder();
    QCOMPARE(m_fake->messages.shown.size(), 1);
    QCOMPARE(m_fake->messages.shown.first().text,
             QStringLiteral("The folder \"%1\" holds 1 of the files this export writes (such as "
                            "\"2023-12-24 Snow.md\"). Replace them?")
                 .arg(folder));
    // No is the default button, so pressing Enter keeps the user's file.
    QCOMPARE(m_fake->messages.shown.first().defaultButton, QMessageBox::No);
    // Declining writes none of the three files, not only the clashing one.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    QCOMPARE(contentsOf(folder + QStringLiteral("/2023-12-24 Snow.md")), "the user's own file");

    m_fake->messages.answers = {QMessageBox::Yes};
    exportToFolder();
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 3);
    // After Yes the user's text is replaced by the export's Markdown, which starts with a "---"
    // line.
    QVERIFY(contentsOf(folder + QStringLiteral("/2023-12-24 Snow.md")).startsWith("---\n"));
}

void TestArchiveWindow::cancelledExportWritesNothing()
{
    const auto window = makeWindow();
    // Cancel on the export dialog ends before any file dialog is asked.
    whenShown("frmExport", [](QDialog& dialog) {
        QTest::mouseClick(in<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
    });
    trigger(*window, "mnuExportJournal");
    QVERIFY(m_fake->files.askedToSave.isEmpty());

    m_fake->files.saveAnswer.clear(); // the file dialog cancelled
    whenShown("frmExport", [](QDialog& dialog) {
        in<QRadioButton>(dialog, "optJson")->click();
        QTest::mouseClick(in<QPushButton>(dialog, "cmdExport"), Qt::LeftButton);
    });
    trigger(*window, "mnuExportJournal");
    // The save dialog was asked once, with the JSON filter. Cancelling it shows no message and
    // leaves the status bar empty.
    QCOMPARE(m_fake->files.askedToSave.size(), 1);
    QCOMPARE(m_fake->files.askedToSave.first().filter, QStringLiteral("Velloran journal (*.json)"));
    QVERIFY(m_fake->messages.shown.isEmpty());
    QVERIFY(window->statusBar()->currentMessage().isEmpty());
}

// The preview tells what is new and what is held already; the tree shows the new dreams.
void TestArchiveWindow::importThroughTheFileMenu()
{
    const QString file = m_env->path() + QStringLiteral("/journal.json");
    // Snow and the "Again." dream match stored entries in date, name and text; Summer and "A third
    // time." are new.
    writeFile(file, JsonJournal::write({entry(2023, 12, 24, "Snow", "It snowed."),
                                        entry(2019, 7, 1, "Summer", "Warm."),
                                        entry(2024, 3, 5, "Flying over water", "Again."),
                                        entry(2024, 3, 5, "Flying over water", "A third time.")}));
    const auto window = makeWindow();
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024"}));
    m_fake->files.answer = {file};
    // Ok accepts the import preview.
    m_fake->messages.answers = {QMessageBox::Ok};
    trigger(*window, "mnuImportJournal");

    QCOMPARE(m_fake->files.asked.size(), 1);
    // The open dialog allows several files and offers both JSON and Markdown.
    QVERIFY(m_fake->files.asked.first().allowMany);
    QVERIFY(m_fake->files.asked.first().filter.contains(QStringLiteral("*.json *.md")));
    QCOMPARE(
        shownTexts(),
        QStringList{QStringLiteral("Import 2 dreams from \"%1\"?\n\n2 dreams the journal holds "
                                   "already (the same date, name and text) will be skipped.")
                        .arg(file)});
    QCOMPARE(m_fake->messages.shown.first().icon, QMessageBox::Question);
    // Summer's 2019 appears and sorts before the stored years.
    QCOMPARE(treeYears(*window), (QStringList{"2019", "2023", "2024"}));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Imported 2 dreams; skipped 2 dreams the journal held already."));
    Connection journal(m_journal);
    // Three stored dreams plus the two imported.
    QCOMPARE(JournalEntries::count(journal), 5);

    // Again: nothing is new, nothing asked.
    m_fake->messages.shown.clear();
    // The same file is imported again, so its 4 dreams are all found in the journal.
    trigger(*window, "mnuImportJournal");
    QCOMPARE(shownTexts(), QStringList{QStringLiteral("The journal holds every dream of \"%1\" "
                                                      "already (4 dreams); there is nothing to "
                                                      "import.")
                                           .arg(file)});
    QCOMPARE(JournalEntries::count(journal), 5);
}

// The message names the file, the line and what is wrong; the journal and the tree stay as they
// were, and so does what the editor holds.
void TestArchiveWindow::malformedImportIsToldAndChangesNothing()
{
    const QString file = m_env->path() + QStringLiteral("/journal.json");
    QByteArray json = JsonJournal::write(
        {entry(2019, 7, 1, "Summer", "Warm."), entry(2020, 2, 29, "Leap", "day")});
    json.replace("2020-02-29", "2021-02-29");
    writeFile(file, json);
    const auto window = makeWindow();
    const QByteArray before = contentsOf(m_journal); // as the window left it (its search index)
    // A name typed into a new entry is unsaved text in the editor, which the failed import must
    // leave alone.
    auto* name = window->findChild<QLineEdit*>(QStringLiteral("txtJournalName"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdNewJournal")),
                      Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Typed before importing"));

    m_fake->files.answer = {file};
    trigger(*window, "mnuImportJournal");
    QCOMPARE(shownTexts(),
             QStringList{QStringLiteral("Nothing was imported: the export cannot be read.\n\n"
                                        "\"%1\", line 11: the date \"2021-02-29\" of entry 2 is "
                                        "not a day of the calendar\n\nThe journal was not changed.")
                             .arg(file)});
    QCOMPARE(m_fake->messages.shown.first().icon, QMessageBox::Warning);
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024"}));
    QCOMPARE(name->text(), QStringLiteral("Typed before importing"));
    // The journal file is byte for byte as the window left it.
    QCOMPARE(contentsOf(m_journal), before);
}

void TestArchiveWindow::importDeclinedAtThePreviewChangesNothing()
{
    const QString folder = m_env->path() + QStringLiteral("/dreams");
    QVERIFY(QDir().mkpath(folder));
    // One dream in the Markdown entry format the exporter writes.
    writeFile(folder + QStringLiteral("/a.md"),
              MarkdownJournal::entryFile(entry(2019, 7, 1, "Summer", "Warm.")));
    const auto window = makeWindow();
    m_fake->files.answer = {folder + QStringLiteral("/a.md")};
    // The preview is answered with Cancel.
    m_fake->messages.answers = {QMessageBox::Cancel};
    trigger(*window, "mnuImportJournal");
    QCOMPARE(shownTexts(),
             QStringList{QStringLiteral("Import 1 dream from \"%1/a.md\"?").arg(folder)});
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024"}));
    Connection journal(m_journal);
    QCOMPARE(JournalEntries::count(journal), 3);
}

void TestArchiveWindow::closingMakesTheDaysBackup()
{
    auto window = makeWindow();
    // Closing makes the day's copy without showing any message.
    window->close();
    QVERIFY(m_fake->messages.shown.isEmpty());
    // The copy is named from the fake clock's date, not the system's.
    const QString copy = m_folder + QStringLiteral("/backups/Dreams-2025-03-05.dll");
    QCOMPARE(JournalBackups::entryCount(copy), 3);

    // Once a day: a second close the same day leaves the day's copy as it is.
    window.reset();
    m_db.reset();
    TestEnvironment::addEntry(m_journal, 2025, 3, 5, QStringLiteral("later"));
    window = makeWindow();
    window->close();
    // The copy still holds 3 dreams, not 4, and no second copy was made.
    QCOMPARE(JournalBackups::entryCount(copy), 3);
    QCOMPARE(QDir(m_folder + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);
}

void TestArchiveWindow::failedBackupIsToldOnceADayAndTheWindowCloses()
{
    // A plain file at the backups path, so the folder the copies go into cannot be made.
    writeFile(m_folder + QStringLiteral("/backups"), "a file where the folder should be");
    QByteArray before;
    // The window is closed twice on 2025-03-05 and once on 2025-03-06. The warning comes on the
    // first close of each day, two in all.
    for (const QDate& day : {QDate(2025, 3, 5), QDate(2025, 3, 5), QDate(2025, 3, 6)}) {
        m_fake->clock.date = day;
        const auto window = makeWindow();
        if (before.isEmpty())
            before = contentsOf(m_journal); // as the window left it (its search index)
        window->close();
        // The window still closes after the failed backup; QTRY waits until it is hidden.
        QTRY_VERIFY(!window->isVisible());
    }
    QCOMPARE(m_fake->messages.shown.size(), 2); // the first day once, then the next day
    const MessageBoxRequest& told = m_fake->messages.shown.first();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QVERIFY2(told.text.startsWith(QStringLiteral("Velloran could not back up your journal today.")),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(m_folder + QStringLiteral("/backups")), qPrintable(told.text));
    // The databases are closed before the journal is read back from disk.
    m_db.reset();
    QCOMPARE(contentsOf(m_journal), before);
}

// The list shows each copy's day and number of dreams; after the restore the window shows the
// restored journal, and the journal as it was is kept among the copies.
void TestArchiveWindow::restoreThroughTheFileMenu()
{
    {
        // Copies are made directly on March 1 (3 dreams) and March 4 (4 dreams), with one dream
        // added after each, so the journal holds 5.
        Connection journal(m_journal);
        m_fake->clock.date = QDate(2025, 3, 1);
        JournalBackups(m_folder, m_fake->clock).backUpIfDue(journal);
        TestEnvironment::addEntry(m_journal, 2025, 3, 2, QStringLiteral("Spring"));
        m_fake->clock.date = QDate(2025, 3, 4);
        JournalBackups(m_folder, m_fake->clock).backUpIfDue(journal);
        TestEnvironment::addEntry(m_journal, 2025, 3, 5, QStringLiteral("Today"));
    }
    m_fake->clock.date = QDate(2025, 3, 5);
    const auto window = makeWindow();
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024", "2025"}));

    QStringList rows;
    whenShown("frmRestore", [&](QDialog& dialog) {
        auto* list = in<QTreeWidget>(dialog, "lvBackups");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.append(list->topLevelItem(i)->text(0) + u'|' + list->topLevelItem(i)->text(1) +
                        u'|' + list->topLevelItem(i)->text(2));
        // Rows run newest first, so row 1 is the March 1 copy.
        list->setCurrentItem(list->topLevelItem(1));
        QTest::mouseClick(in<QPushButton>(dialog, "cmdRestore"), Qt::LeftButton);
    });
    // Yes confirms the replacement, though No is the question's default.
    m_fake->messages.answers = {QMessageBox::Yes};
    trigger(*window, "mnuRestoreBackup");
    QCOMPARE(rows, (QStringList{"Tuesday, March 4, 2025|4|Daily copy",
                                "Saturday, March 1, 2025|3|Daily copy"}));
    QCOMPARE(shownTexts(),
             QStringList{"Replace your journal (5 dreams) with the copy of Saturday, March 1, "
                         "2025 (3 dreams)?\n\nThe journal as it is now is kept first, as a copy "
                         "you can restore in turn."});
    QCOMPARE(m_fake->messages.shown.first().defaultButton, QMessageBox::No);
    // The 2025 year, added after the March 1 copy, is gone from the tree.
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024"}));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("Restored the copy of Saturday, March 1, 2025 (3 dreams). The "
                            "journal as it was is kept as Dreams-2025-03-05-before-restore.dll."));
    // The journal as it was, 5 dreams, is kept under today's date with the before-restore suffix.
    QCOMPARE(JournalBackups::entryCount(
                 m_folder + QStringLiteral("/backups/Dreams-2025-03-05-before-restore.dll")),
             5);
    // The copy was made before the journal had its search index; the restored journal has one,
    // and the search finds its dreams.
    {
        Connection journal(m_journal);
        QCOMPARE(Cursor(journal, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = "
                                                "'tblDreamsSearch'"))
                     .integer(0),
                 1);
    }
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    auto* results = window->findChild<QListView*>(QStringLiteral("lstSearchResults"));
    QVERIFY(field && results);
    // Typing in the search field finds the restored Snow dream; clearing it hides the results
    // again.
    QTest::keyClicks(field, QStringLiteral("snowed"));
    QTRY_VERIFY(results->isVisible() && results->model()->rowCount() == 1);
    field->clear();
    QTRY_VERIFY(!results->isVisible());

    // The copy kept is listed and can itself be restored.
    whenShown("frmRestore", [&](QDialog& dialog) {
        auto* list = in<QTreeWidget>(dialog, "lvBackups");
        // The kept copy is listed first, marked as the journal before a restore.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("The journal before a restore"));
        list->setCurrentItem(list->topLevelItem(0));
        QTest::mouseClick(in<QPushButton>(dialog, "cmdRestore"), Qt::LeftButton);
    });
    m_fake->messages.answers = {QMessageBox::Yes};
    trigger(*window, "mnuRestoreBackup");
    // Restoring that copy brings the 2025 dreams back.
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024", "2025"}));
}

void TestArchiveWindow::restoreWithoutBackupsSaysWhereTheyGo()
{
    const auto window = makeWindow();
    // With no copies yet, the restore action only tells where and when copies are made.
    trigger(*window, "mnuRestoreBackup");
    QCOMPARE(shownTexts(), QStringList{QStringLiteral("There are no backups yet. Velloran copies "
                                                      "your journal when it closes, once a day, "
                                                      "into \"%1/backups\".")
                                           .arg(m_folder)});
}

void TestArchiveWindow::damagedCopyIsRefusedAndTheJournalKept()
{
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/backups")));
    const QString copy = m_folder + QStringLiteral("/backups/Dreams-2025-03-01.dll");
    // The 16-byte SQLite header string followed by 8000 'x' bytes: a file that starts like a
    // database but cannot be read as one.
    writeFile(copy, QByteArray("SQLite format 3\0", 16) + QByteArray(8000, 'x'));
    const auto window = makeWindow();
    QString listed;
    whenShown("frmRestore", [&](QDialog& dialog) {
        listed = in<QTreeWidget>(dialog, "lvBackups")->topLevelItem(0)->text(1);
        QTest::mouseClick(in<QPushButton>(dialog, "cmdRestore"), Qt::LeftButton);
    });
    m_fake->messages.answers = {QMessageBox::Yes};
    trigger(*window, "mnuRestoreBackup");
    // The list shows the copy as unreadable in its dream-count column.
    QCOMPARE(listed, QStringLiteral("cannot be read"));
    QCOMPARE(m_fake->messages.shown.size(), 2);
    // The refusal is the last of the two messages shown.
    const QString refusal = m_fake->messages.shown.last().text;
    QVERIFY2(refusal.startsWith(QStringLiteral("The journal was not replaced.\n\nThe copy is "
                                               "damaged.")),
             qPrintable(refusal));
    QVERIFY2(refusal.contains(copy), qPrintable(refusal));
    QCOMPARE(treeYears(*window), (QStringList{"2023", "2024"}));
    Connection journal(m_journal);
    QCOMPARE(JournalEntries::count(journal), 3);
    // The damaged file stays the only one in backups: no copy of the journal is kept when the
    // restore is refused.
    QCOMPARE(QDir(m_folder + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);
}

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
