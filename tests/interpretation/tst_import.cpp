/*
 * Qt Test suite for importing update files into the keyword dictionary: the frmKeyUpdate window on
 * its own, the main window's import command, and update files passed at start-up or handed over by
 * a second start. Each test gets a fresh environment whose dictionary holds exactly cat and dog.
 * window() opens Databases only when first needed, and it builds the import window over it and the
 * fake platform. Tests must call ProcessUpdateData before looking at the list. dictionary()
 * rereads the keyword file through its own connection, so checks see what was really written,
 * while FakePlatform records message boxes and file-dialog requests and supplies the files a
 * dialog returns.
 */
#include "app/GuiStartup.h"
#include "app/SingleInstance.h"
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "interpretation/frmKeyUpdate.h"
#include "journal/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

#include <memory>

namespace {

using Rows = TestEnvironment::Rows;

// Each item as "text|check|mark", in list order.
QStringList items(QTreeWidget* list)
{
    // Column 0 is the keyword and its check box. Column 2 is hidden; the tests expect "0" there
    // for a keyword new to the dictionary, "1" for one already in it, and nothing when the
    // dictionary is empty. So "Owl|x|0" reads as new and checked.
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        result.append(
            item->text(0) + QLatin1Char('|') +
            (item->checkState(0) == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-")) +
            QLatin1Char('|') + item->text(2));
    }
    return result;
}

} // namespace

// Importing update files: the import window, the menu command, and update files given at
// start-up or handed over by a later start.
class TestImport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsNewKeywordsFirstAndChecked();
    void resizingGivesTheListTheRoom_data();
    void resizingGivesTheListTheRoom();
    void selectedKeywordsWholeMeaningShows();
    void importWithNothingCheckedWritesNothing();
    void importAddsOnlyNewCheckedKeywords();
    void emptyDictionaryStartsUnchecked();
    void sameKeywordTwiceAddsOneRow();
    void keywordsThatShowNothingAreNeverOffered_data();
    void keywordsThatShowNothingAreNeverOffered();
    void accentTypedEitherWayIsKnown_data();
    void accentTypedEitherWayIsKnown();
    void failureStopsAndKeepsWhatWasAdded();
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void importCostsNoReadPerKeyword();
    void menuImportsSeveralFilesInTurnAndAnalysisSeesThem();
    void startWithUpdateFileShowsOnlyTheImportWindow();
    void fileHandedOverOpensImportOverMainWindow();

private:
    std::unique_ptr<frmKeyUpdate> window(const QString& file);
    QStringList dictionary() const;
    QString updateFile(const Rows& rows, const QString& name = QStringLiteral("update.udj"));
    void openDatabases();

    // Owns the temporary directory and database copies; rebuilt by init and released by cleanup.
    std::unique_ptr<TestEnvironment> m_env;
    // Created lazily by openDatabases, either directly or through window(); null until then in
    // each test.
    std::unique_ptr<Databases> m_db;
    // A member, so it outlives single tests; init clears what it recorded.
    FakePlatform m_fake;
    // Path of the keyword database file, which tests edit and read directly with SQL.
    QString m_dictionary;
};

void TestImport::init()
{
    // A new environment per test, so writes, triggers and deleted rows from one test never reach
    // the next.
    m_env = std::make_unique<TestEnvironment>();
    m_dictionary = m_env->freshDatabases() + QStringLiteral("/keywords.dll");
    // Emptying the table before inserting leaves exactly two rows, cat and dog, whatever the
    // copied file held; the counts of 2, 3 and 4 checked below rest on this.
    TestEnvironment::exec(m_dictionary, QStringLiteral("DELETE FROM tblKeywords"));
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES "
                                         "('cat', 'old cat'), ('dog', 'old dog')"));
    // The fake keeps its records across tests, so they are cleared here or an earlier test's
    // messages would satisfy later checks.
    m_fake.messages.shown.clear();
    m_fake.files.asked.clear();
}

void TestImport::cleanup()
{
    // Databases is released before the environment, because it works on files inside the
    // environment's directory.
    m_db.reset();
    m_env.reset();
}

void TestImport::openDatabases()
{
    m_db = std::make_unique<Databases>(m_env->path() + QStringLiteral("/data"));
}

QString TestImport::updateFile(const Rows& rows, const QString& name)
{
    // Update files go in the environment's root, not beside the dictionary; the name can be
    // changed to test paths with blanks.
    const QString path = m_env->path() + QLatin1Char('/') + name;
    TestEnvironment::writeUpdateFile(path, rows);
    return path;
}

std::unique_ptr<frmKeyUpdate> TestImport::window(const QString& file)
{
    // Opened only on first need, so edits a test makes to the dictionary beforehand, such as
    // emptying it or adding a trigger, are in place before Databases opens it.
    if (!m_db)
        openDatabases();
    auto result = std::make_unique<frmKeyUpdate>(*m_db, m_fake.platform());
    result->setFileName(file);
    return result;
}

QStringList TestImport::dictionary() const
{
    QStringList result;
    QString path = m_dictionary;
    // A separate connection on each call, so the result shows what is in the file, not what m_db
    // has cached.
    const auto cn = OpenDatabase(path);
    // Rows come in the order keywordsSql gives, which the expected lists below take as
    // alphabetical, e.g. cat, dog, owl.
    const auto rs = OpenRecordset(*cn, Databases::keywordsSql);
    for (; !rs->eof(); rs->moveNext())
        result.append(rs->field(u"Keyword").toString() + QLatin1Char('=') +
                      rs->field(u"Description").toString());
    return result;
}

void TestImport::listsNewKeywordsFirstAndChecked()
{
    // Owl is new and CAT matches cat regardless of letter case. So the list shows Owl checked
    // first, then the known CAT and dog unchecked, each group in alphabetical order.
    const auto w = window(updateFile({{QStringLiteral("dog"), QStringLiteral("new dog")},
                                      {QStringLiteral("Owl"), QStringLiteral("wise")},
                                      {QStringLiteral("CAT"), QStringLiteral("new cat")}}));
    QVERIFY(w->ProcessUpdateData());
    QCOMPARE(w->objectName(), QStringLiteral("frmKeyUpdate"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Velloran v1.10"));
    // The window opens at its designed size of 331 by 293, which resizingGivesTheListTheRoom
    // measures growth against.
    QCOMPARE(w->size(), QSize(331, 293));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblInfo"))->text(),
             QStringLiteral("3 updates(s) found"));
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(items(list), (QStringList{QStringLiteral("Owl|x|0"), QStringLiteral("CAT|-|1"),
                                       QStringLiteral("dog|-|1")}));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("wise"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Keyword"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Description"));
    QVERIFY(list->isColumnHidden(2));
    QCOMPARE(list->columnWidth(0), 96);
    auto* import = w->findChild<QPushButton*>(QStringLiteral("cmdImport"));
    QCOMPARE(import->text(), QStringLiteral("&Import"));
    QVERIFY(import->font().bold());
    QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->text(),
             QStringLiteral("&Cancel"));
    QVERIFY(w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")));
    QVERIFY(w->findChild<QLabel*>(QStringLiteral("lblProgressbar"))->text().isEmpty());
    QVERIFY(m_fake.messages.shown.isEmpty());
}

void TestImport::resizingGivesTheListTheRoom_data()
{
    // The size the test asks the window to take.
    QTest::addColumn<QSize>("asked");
    // The keyword column: "designed" width, "wider" than that, or the long keyword "whole".
    QTest::addColumn<QString>("keywords");

    QTest::newRow("larger") << QSize(700, 560) << QStringLiteral("whole");
    QTest::newRow("wider only") << QSize(500, 293) << QStringLiteral("wider");
    QTest::newRow("somewhat smaller") << QSize(300, 260) << QStringLiteral("designed");
    // As small as it goes: the window stops at its least size.
    QTest::newRow("smallest") << QSize(1, 1) << QStringLiteral("designed");
}

// Resizes the window and checks that the list absorbs all the growth, the buttons stay anchored to
// the bottom-right corner, and the two visible columns fill the list's viewport.
void TestImport::resizingGivesTheListTheRoom()
{
    QFETCH(QSize, asked);
    QFETCH(QString, keywords);

    // A keyword longer than the designed keyword column, so a wide enough window shows whether the
    // column grows to fit it.
    const QString longKeyword = QStringLiteral("kaleidoscope of colours");
    const auto w = window(updateFile(
        {{QStringLiteral("owl"), QStringLiteral("wise")}, {longKeyword, QStringLiteral("turns")}}));
    QVERIFY(w->ProcessUpdateData());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QSize designed(331, 293);
    QCOMPARE(w->size(), designed);
    // The minimum must be below the designed size, or the "somewhat smaller" and "smallest" rows
    // could not shrink the window at all.
    QVERIFY2(w->minimumWidth() < designed.width() && w->minimumHeight() < designed.height(),
             "the window cannot be made any smaller");
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    auto* import = w->findChild<QPushButton*>(QStringLiteral("cmdImport"));
    const QSize listBefore = list->size();
    // Distance from the window's bottom-right corner to the Import button's, which must stay the
    // same after resizing.
    const QPoint importFromCorner = w->rect().bottomRight() - import->geometry().bottomRight();

    w->resize(asked);
    // The window cannot go below its minimum, so for the 1 by 1 row the expected size is the
    // minimum size itself.
    const QSize expected = asked.expandedTo(w->minimumSize());
    QTRY_COMPARE(w->size(), expected);
    // The list grows by exactly what the window grows; for 700 by 560 that is 369 wider and 267
    // taller than before.
    QTRY_COMPARE(list->size(), listBefore + (expected - designed));
    // The buttons keep their corner; the description takes what the keyword column leaves.
    QCOMPARE(w->rect().bottomRight() - import->geometry().bottomRight(), importFromCorner);
    QTRY_COMPARE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    const int width = list->columnWidth(0);
    // Sizing the column to its contents measures the width the long keyword needs. The width is
    // restored afterwards so the measurement does not disturb the layout checks that follow.
    list->resizeColumnToContents(0);
    const int whole = list->columnWidth(0);
    // A large window shows the whole keyword. A window only wider gives the column more than its
    // 96 but less than the whole. Any smaller window keeps the designed 96.
    if (keywords == QStringLiteral("whole"))
        QCOMPARE(width, whole);
    else if (keywords == QStringLiteral("wider"))
        QVERIFY(width > 96 && width < whole);
    else
        QCOMPARE(width, 96);
    list->setColumnWidth(0, width);

    // Every control keeps a place of its own inside the window, however small.
    const QStringList names{QStringLiteral("lblInfo"),        QStringLiteral("ProgressBar1"),
                            QStringLiteral("lblProgressbar"), QStringLiteral("ListView1"),
                            QStringLiteral("txtMeaning"),     QStringLiteral("cmdCancel"),
                            QStringLiteral("cmdImport")};
    QList<QRect> places;
    // Each control must be found, have a non-empty place inside the window, be at least as wide as
    // its minimum size hint, and overlap none of the controls checked before it.
    for (const QString& name : names) {
        const auto* control = w->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        const QRect place = control->geometry();
        QVERIFY2(!place.isEmpty() && w->rect().contains(place), qPrintable(name));
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(name));
        for (const QRect& other : places)
            QVERIFY2(!place.intersects(other), qPrintable(name + QStringLiteral(" overlaps")));
        places.append(place);
    }
}

void TestImport::selectedKeywordsWholeMeaningShows()
{
    QString longMeaning;
    // Sixty words plus "end." make a meaning far wider than the text box, so it must wrap.
    for (int n = 1; n <= 60; ++n)
        longMeaning += QStringLiteral("word%1 ").arg(n);
    longMeaning += QStringLiteral("end.");
    const auto w = window(updateFile(
        {{QStringLiteral("ant"), QStringLiteral("busy")}, {QStringLiteral("owl"), longMeaning}}));
    QVERIFY(w->ProcessUpdateData());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    auto* meaning = w->findChild<QPlainTextEdit*>(QStringLiteral("txtMeaning"));
    QVERIFY(meaning);

    // The list sorts ant before owl, so item 1 is owl with the long meaning.
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(meaning->toPlainText(), longMeaning);
    // Wrapped, never cut at the edge: more lines than one, and no sideways scrolling.
    QVERIFY(meaning->document()->lineCount() > 1);
    QCOMPARE(meaning->horizontalScrollBar()->maximum(), 0);
    QVERIFY(meaning->isReadOnly());

    // The keyboard moves the selection, and the meaning follows.
    list->setFocus();
    // Up moves from owl to ant; the box shows "busy" only if selection changes from the keyboard
    // update it too.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(meaning->toPlainText(), QStringLiteral("busy"));
    // It is read, not a stop on the way to the buttons.
    QVERIFY(!(meaning->focusPolicy() & Qt::TabFocus));
}

void TestImport::importWithNothingCheckedWritesNothing()
{
    const auto w = window(updateFile({{QStringLiteral("owl"), QStringLiteral("wise")}}));
    QVERIFY(w->ProcessUpdateData());
    w->show();
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // The only row is unchecked, so Import has nothing to write.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // Even with nothing checked the success message appears once. The window stays open, the
    // progress bar stays at 0 and the dictionary keeps its two rows.
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QCOMPARE(m_fake.messages.shown.first().text,
             QStringLiteral("Dream Meanings Updated Successfully."));
    QCOMPARE(m_fake.messages.shown.first().icon, QMessageBox::Information);
    QVERIFY(w->isVisible());
    QCOMPARE(w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 0);
    QCOMPARE(dictionary().size(), 2);
}

void TestImport::importAddsOnlyNewCheckedKeywords()
{
    const auto w = window(updateFile({{QStringLiteral("cat"), QStringLiteral("new cat")},
                                      {QStringLiteral("owl"), QStringLiteral("wise")},
                                      {QStringLiteral("ant"), QStringLiteral("busy")},
                                      {QStringLiteral("dog"), QStringLiteral("new dog")}}));
    QVERIFY(w->ProcessUpdateData());
    w->show();
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // New ant and owl come first, checked; known cat and dog follow, unchecked.
    QCOMPARE(items(list), (QStringList{QStringLiteral("ant|x|0"), QStringLiteral("owl|x|0"),
                                       QStringLiteral("cat|-|1"), QStringLiteral("dog|-|1")}));
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked); // not ant
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);   // cat, already there
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);

    // Only owl is added; cat, checked by hand, keeps its old description, because a known keyword
    // is never overwritten.
    QCOMPARE(dictionary(),
             (QStringList{QStringLiteral("cat=old cat"), QStringLiteral("dog=old dog"),
                          QStringLiteral("owl=wise")}));
    // The label counts the two checked items, owl and cat, though only one row was written.
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblProgressbar"))->text(),
             QStringLiteral("2 keyword(s)s imported"));
    auto* progress = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    // The bar's maximum is the four rows in the file, not the checked ones, and the bar ends full.
    QCOMPARE(progress->maximum(), 4);
    QCOMPARE(progress->value(), 4);
    QCOMPARE(m_fake.messages.shown.last().text,
             QStringLiteral("Dream Meanings Updated Successfully."));
    // After a successful import with something written, the window closes as accepted, unlike the
    // empty import above.
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // The program's dictionary holds the new keyword at once.
    QCOMPARE(m_db->rsKeywords().recordCount(), 3);
}

void TestImport::emptyDictionaryStartsUnchecked()
{
    // With an empty dictionary nothing counts as known. The hidden column stays blank and no row
    // starts checked.
    TestEnvironment::exec(m_dictionary, QStringLiteral("DELETE FROM tblKeywords"));
    const auto w = window(updateFile({{QStringLiteral("owl"), QStringLiteral("wise")},
                                      {QStringLiteral("ant"), QStringLiteral("busy")}}));
    QVERIFY(w->ProcessUpdateData());
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(items(list), (QStringList{QStringLiteral("ant|-|"), QStringLiteral("owl|-|")}));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // Checked by hand, both rows are written.
    QCOMPARE(dictionary(), (QStringList{QStringLiteral("ant=busy"), QStringLiteral("owl=wise")}));
}

void TestImport::sameKeywordTwiceAddsOneRow()
{
    // Both spellings are new, so both appear checked.
    const auto w = window(updateFile({{QStringLiteral("owl"), QStringLiteral("first")},
                                      {QStringLiteral("Owl"), QStringLiteral("second")}}));
    QVERIFY(w->ProcessUpdateData());
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(items(list).filter(QStringLiteral("|x|0")).size(), 2);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // Only one owl row is written, however many times the file lists it; the label still counts
    // both checked items.
    QCOMPARE(dictionary().filter(QStringLiteral("owl"), Qt::CaseInsensitive).size(), 1);
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblProgressbar"))->text(),
             QStringLiteral("2 keyword(s)s imported"));
}

void TestImport::keywordsThatShowNothingAreNeverOffered_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("offered");
    // Builds one keyword per row. Those that show nothing, or that hold a NUL, escape or tab, must
    // not be offered. A visible accented word, a character outside the 16-bit range, and
    // punctuation must be.
    const QChar nul(0);
    QTest::newRow("blanks") << QStringLiteral("  ") << false;
    QTest::newRow("NUL") << QString(nul) << false;
    QTest::newRow("x and NUL") << QStringLiteral("x") + nul << false;
    QTest::newRow("escape and letters") << QStringLiteral("\x1b[31mred") << false;
    QTest::newRow("tab between words") << QStringLiteral("black\tcat") << false;
    QTest::newRow("zero-width space") << QStringLiteral("\u200b") << false;
    QTest::newRow("no-break space") << QStringLiteral("\u00a0") << false;
    QTest::newRow("accented word") << QStringLiteral("\u00e9clair") << true;
    QTest::newRow("symbol beyond 16 bits") << QStringLiteral("\U0001F40D") << true;
    QTest::newRow("punctuation") << QStringLiteral("?") << true;
}

// The dictionary knows "caf\u00e9" (accent and letter one character); the update spells it the
// other way, and in capitals.
void TestImport::accentTypedEitherWayIsKnown_data()
{
    // The spelling put straight into the dictionary.
    QTest::addColumn<QString>("known");
    // The spelling in the update file, which differs by accent form and letter case.
    QTest::addColumn<QString>("offered");
    QTest::newRow("composed known, decomposed offered")
        << QStringLiteral("caf\u00e9") << QStringLiteral("CAFE\u0301");
    QTest::newRow("decomposed known, composed offered")
        << QStringLiteral("cafe\u0301") << QStringLiteral("Caf\u00e9");
}

void TestImport::accentTypedEitherWayIsKnown()
{
    QFETCH(QString, known);
    QFETCH(QString, offered);
    // Inserted with its own spelling, so the check below sees that the stored row keeps it.
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES "
                                         "('%1', 'coffee')")
                              .arg(known));
    const auto w = window(updateFile({{offered, QStringLiteral("again")},
                                      {QStringLiteral("cr\u00e8me"), QStringLiteral("new")}}));
    QVERIFY(w->ProcessUpdateData());
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    // The known keyword is listed unchecked with mark 1, though neither its accent form nor its
    // case matches the stored row; crème is new and checked.
    QCOMPARE(items(list),
             (QStringList{QStringLiteral("cr\u00e8me|x|0"), offered + QStringLiteral("|-|1")}));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // The new keyword is stored as spelled; the known one is not added again.
    QVERIFY(dictionary().contains(known + QStringLiteral("=coffee")));
    QVERIFY(dictionary().contains(QStringLiteral("cr\u00e8me=new")));
    // Cat, dog, the known word and crème: four rows, so the offered spelling was not added as a
    // second entry.
    QCOMPARE(dictionary().size(), 4);
}

// A keyword that shows nothing, or holds a control character, would list as nothing or as
// another keyword and can never be found in a dream: never offered, never imported.
void TestImport::keywordsThatShowNothingAreNeverOffered()
{
    QFETCH(QString, keyword);
    QFETCH(bool, offered);
    // A one-row file, so the list's first item is the keyword under test.
    const auto w = window(updateFile({{keyword, QStringLiteral("odd")}}));
    QVERIFY(w->ProcessUpdateData());
    auto* list = w->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    QTreeWidgetItem* item = list->topLevelItem(0);
    QCOMPARE(item->text(0), keyword);
    // Offered keywords are new and so start checked; the others start unchecked.
    QCOMPARE(item->checkState(0), offered ? Qt::Checked : Qt::Unchecked);
    // Checked by hand, it is still not imported.
    item->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // Three rows if it was imported, otherwise the two seeded ones.
    QCOMPARE(dictionary().size(), offered ? 3 : 2);
}

void TestImport::failureStopsAndKeepsWhatWasAdded()
{
    // The trigger aborts only the insert of emu with the message "no room left", making a write
    // fail partway through the file.
    TestEnvironment::exec(m_dictionary,
                          QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON tblKeywords "
                                         "WHEN NEW.Keyword = 'emu' "
                                         "BEGIN SELECT RAISE(ABORT, 'no room left'); END"));
    const auto w = window(updateFile({{QStringLiteral("ant"), QStringLiteral("a")},
                                      {QStringLiteral("bee"), QStringLiteral("b")},
                                      {QStringLiteral("emu"), QStringLiteral("e")},
                                      {QStringLiteral("yak"), QStringLiteral("y")}}));
    QVERIFY(w->ProcessUpdateData());
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // Rows go in order ant, bee, emu, yak. ant and bee are kept, emu fails and yak is never tried,
    // so nothing written before the failure is undone.
    QCOMPARE(dictionary(),
             (QStringList{QStringLiteral("ant=a"), QStringLiteral("bee=b"),
                          QStringLiteral("cat=old cat"), QStringLiteral("dog=old dog")}));
    // The warning names how many keywords were added before the failure and carries the database's
    // own error text.
    const MessageBoxRequest& reported = m_fake.messages.shown.last();
    QVERIFY2(reported.text.contains(QStringLiteral("after adding 2 keyword(s)")),
             qPrintable(reported.text));
    QVERIFY2(reported.text.contains(QStringLiteral("no room left")), qPrintable(reported.text));
    QCOMPARE(reported.icon, QMessageBox::Warning);
    // Four rows: the seeded two plus ant and bee.
    QCOMPARE(m_db->rsKeywords().recordCount(), 4); // the program sees what was kept
}

void TestImport::unreadableFileIsReported_data()
{
    // Selects which broken file the test builds at the path.
    QTest::addColumn<QString>("kind");
    // Whether the path is passed inside double quotes, as a command line may give it.
    QTest::addColumn<bool>("quoted");
    QTest::newRow("not a database") << QStringLiteral("words") << false;
    QTest::newRow("no rows") << QStringLiteral("empty") << false;
    QTest::newRow("no rows, quoted path") << QStringLiteral("empty") << true;
    QTest::newRow("truncated") << QStringLiteral("truncated") << false;
    QTest::newRow("no keyword table") << QStringLiteral("other table") << false;
    QTest::newRow("no Description column") << QStringLiteral("no description") << false;
    QTest::newRow("missing file") << QStringLiteral("missing") << false;
}

void TestImport::unreadableFileIsReported()
{
    QFETCH(QString, kind);
    QFETCH(bool, quoted);
    // A blank in the file name checks that the reported path is the whole path.
    const QString path = m_env->path() + QStringLiteral("/bad update.udj");
    if (kind == QStringLiteral("words")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Plain text, not a database.
        file.write("just some words\n");
    } else if (kind == QStringLiteral("empty")) {
        // A valid update file with no rows also counts as unreadable.
        updateFile({}, QStringLiteral("bad update.udj"));
    } else if (kind == QStringLiteral("truncated")) {
        Rows rows;
        // Five hundred rows with 100-character descriptions make the file large enough that
        // cutting it in half loses data pages, not just slack.
        for (int i = 0; i < 500; ++i)
            rows.append({QStringLiteral("word%1").arg(i), QString(100, QLatin1Char('m'))});
        updateFile(rows, QStringLiteral("bad update.udj"));
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
    } else if (kind != QStringLiteral("missing")) {
        // Either a database whose keyword table has another name, or one whose tblKeywords lacks
        // the Description column.
        const QString columns = kind == QStringLiteral("other table")
                                    ? QStringLiteral("tblOther (Keyword TEXT, Description TEXT)")
                                    : QStringLiteral("tblKeywords (Keyword TEXT)");
        // A unique connection name, so this temporary connection cannot clash with any other
        // registered connection.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE ") + columns));
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The dictionary's bytes before the attempt, to prove a failed read leaves it untouched.
    QFile dictionaryFile(m_dictionary);
    QVERIFY(dictionaryFile.open(QIODevice::ReadOnly));
    const QByteArray before = dictionaryFile.readAll();
    dictionaryFile.close();

    // When quoted, the quotes must be stripped. The message is still expected to contain the plain
    // path.
    const auto w = window(quoted ? QLatin1Char('"') + path + QLatin1Char('"') : path);
    // Every kind must fail here, before the list is shown, with exactly one message.
    QVERIFY(!w->ProcessUpdateData());
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QVERIFY2(m_fake.messages.shown.first().text.contains(path),
             qPrintable(m_fake.messages.shown.first().text));
    QCOMPARE(m_fake.messages.shown.first().title, QStringLiteral("Velloran"));
    // The file is closed before its bytes are compared with those saved earlier.
    m_db.reset(); // closes the dictionary before reading its bytes
    QVERIFY(dictionaryFile.open(QIODevice::ReadOnly));
    QCOMPARE(dictionaryFile.readAll(), before);
}

void TestImport::importCostsNoReadPerKeyword()
{
    Rows rows;
    // Two thousand distinct new keywords, plus a repeat of word7, which must not add a second row:
    // 2000 plus cat and dog gives 2002.
    for (int i = 0; i < 2000; ++i)
        rows.append({QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i)});
    rows.append({QStringLiteral("word7"), QStringLiteral("again")});
    const auto w = window(updateFile(rows));
    QVERIFY(w->ProcessUpdateData());
    // Counts how often the program's keyword recordset reloads, to bound the reloads the import
    // causes.
    const int loadsBefore = m_db->rsKeywords().loadCount();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    QCOMPARE(dictionary().size(), 2002);
    // Read again once after all the rows were added, not once per keyword.
    QVERIFY(m_db->rsKeywords().loadCount() - loadsBefore <= 2);
    QCOMPARE(m_db->rsKeywords().recordCount(), 2002);
}

void TestImport::menuImportsSeveralFilesInTurnAndAnalysisSeesThem()
{
    openDatabases();
    // The main window over the same Databases, so its keyword recordset and analysis see what the
    // imports write.
    frmMain main(*m_db, m_fake.platform());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The fake file dialog returns both files at once, as if the user picked several.
    m_fake.files.answer = {
        updateFile({{QStringLiteral("owl"), QStringLiteral("wise")}}, QStringLiteral("a.udj")),
        updateFile({{QStringLiteral("bat"), QStringLiteral("night")}}, QStringLiteral("b.udj"))};
    QStringList shown;
    // Presses Import in each import window as it comes up, modal over the main window.
    QTimer presser;
    // trigger() does not return while the modal import windows run, so a timer polls every 10 ms.
    // Each window is recognised by its first keyword and pressed only once, even if the timer
    // fires while it is still open.
    connect(&presser, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QStringLiteral("frmKeyUpdate") && modal->isVisible() &&
            !shown.contains(modal->findChild<QTreeWidget*>()->topLevelItem(0)->text(0))) {
            // Each import window is modal over the main window, not free-standing.
            QCOMPARE(modal->parentWidget(), &main);
            shown.append(modal->findChild<QTreeWidget*>()->topLevelItem(0)->text(0));
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdImport")),
                              Qt::LeftButton);
        }
    });
    presser.start(10);
    main.findChild<QAction*>(QStringLiteral("mnuImport"))->trigger();
    presser.stop();

    QCOMPARE(shown, (QStringList{QStringLiteral("owl"), QStringLiteral("bat")}));
    // One dialog for both files: it filters on the update extension and allows picking several.
    QCOMPARE(m_fake.files.asked.size(), 1);
    QVERIFY(m_fake.files.asked.first().filter.contains(QStringLiteral("*.udj")));
    QVERIFY(m_fake.files.asked.first().allowMany);
    // owl from a.udj and bat from b.udj, each in its own window, on top of cat and dog.
    QCOMPARE(dictionary().size(), 4);
    QCOMPARE(main.statusBar()->currentMessage(),
             QStringLiteral("Added 1 keyword to the dream dictionary."));

    // The "Update Dream Dictionary" button runs the same command; cancelling does nothing.
    m_fake.files.answer.clear();
    QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(m_fake.files.asked.size(), 2);

    // Analysis runs on a text naming owl and bat, so both freshly imported keywords must be found.
    main.findChild<QTextEdit*>(QStringLiteral("rtbJournalText"))
        ->setPlainText(QStringLiteral("An owl and a bat at night"));
    QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("cmdAnalyze")), Qt::LeftButton);
    auto* found = main.findChild<QTreeWidget*>(QStringLiteral("lvKeywords"));
    QCOMPARE(found->topLevelItemCount(), 2);
    // bat is listed first although owl comes first in the text.
    QCOMPARE(found->topLevelItem(0)->text(0), QStringLiteral("bat"));
}

void TestImport::startWithUpdateFileShowsOnlyTheImportWindow()
{
    const QString path = updateFile({{QStringLiteral("owl"), QStringLiteral("wise")}},
                                    QStringLiteral("my dreams.udj"));
    const QString program = m_env->path() + QStringLiteral("/data");
    // This start holds the single-instance lock, as a first start would.
    SingleInstance instance(m_env->path(), QStringLiteral("import-test"));
    QVERIFY(instance.tryLock());
    GuiStartupHost host(m_fake.platform(), instance, false, program,
                        program + QStringLiteral("/velloran"));
    // The quoted path containing a blank is passed as the command line.
    StartResult result = StartApplication(host, QLatin1Char('"') + path + QLatin1Char('"'));
    QCOMPARE(result.outcome, StartOutcome::ImportWindowShown);
    // Started with an update file, the program shows only the import window, with no main window
    // behind it.
    QVERIFY(!host.mainWindow());
    QPointer<QWidget> shown;
    // The window has no parent, so it is found among the top-level widgets by its object name.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QStringLiteral("frmKeyUpdate"))
            shown = window;
    }
    QVERIFY(shown);
    QVERIFY(!shown->parentWidget());
    QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cmdImport")), Qt::LeftButton);
    // The QPointer turns null once the window is deleted; QTRY_VERIFY waits for that after Import
    // is pressed.
    QTRY_VERIFY(!shown); // closed and gone
    QCOMPARE(dictionary().size(), 3);
}

void TestImport::fileHandedOverOpensImportOverMainWindow()
{
    const QString path = updateFile({{QStringLiteral("owl"), QStringLiteral("wise")}});
    const QString program = m_env->path() + QStringLiteral("/data");
    SingleInstance first(m_env->path(), QStringLiteral("import-test"));
    QVERIFY(first.tryLock());
    GuiStartupHost host(m_fake.platform(), first, false, program,
                        program + QStringLiteral("/velloran"));
    // Listening before the main window starts, so the second start below has a primary to send to.
    host.listen();
    StartResult result = StartApplication(host, QString());
    QCOMPARE(result.outcome, StartOutcome::MainWindowShown);

    bool sawImport = false;
    QTimer canceller;
    // Cancel is pressed on the import window as soon as it comes up; sawImport records whether it
    // was modal over the main window.
    connect(&canceller, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QStringLiteral("frmKeyUpdate")) {
            sawImport = modal->parentWidget() == host.mainWindow();
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        }
    });
    canceller.start(10);
    SingleInstance second(m_env->path(), QStringLiteral("import-test"));
    // The lock is already held, so this start must hand its file to the first instead of opening
    // its own window.
    QVERIFY(!second.tryLock());
    QVERIFY(second.sendToPrimary(SingleInstance::requestFor(path)));
    QTRY_VERIFY(sawImport);
    canceller.stop();
    QCOMPARE(dictionary().size(), 2); // cancelled: nothing written
    // Closing the main window ends the primary's session before the environment is torn down.
    host.mainWindow()->close();
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
