/*
 * Checks the main window as it is built over a fresh data folder: caption, size, controls, menus,
 * tab order, remembered geometry, palette and links, and then the journal tree. makeWindow()
 * creates the databases over the environment's data folder and a window on them. FakePlatform
 * stands in for message boxes, settings, opened links and print dialogs, so the tests read what
 * the fake recorded instead of facing real dialogs. The helpers in the anonymous namespace turn
 * widgets, trees and actions into strings, so whole views can be compared as lists. The tree tests
 * rely on a year being read only when it is opened or when one of its keys is asked for, which is
 * why treeLines opens and closes each year unless told not to.
 */
#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"
#include "support/PrintEntry.h"
#include "support/WebLinks.h"
#include "widgets/Artwork.h"
#include "widgets/LinkLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Finds a descendant by object name and warns with that name when none exists, so a null in a
// later check can be traced to the missing control.
template <class T = QWidget>
T* child(QObject* parent, const char* name)
{
    T* found = parent->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("No %s", name);
    return found;
}

// Returns the caption of a button, label or line edit, or the title of a group box, and an empty
// string for any other widget.
QString textOf(QObject* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        return line->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    return QString();
}

// The tree as text: one line per node, indented by level, "+" marking an expanded node. Unless
// told otherwise, each year is opened and closed again first, so that its months are read.
QStringList treeLines(QTreeWidget* tree, bool openYears = true)
{
    // Opening a year makes it read its months; closing it again restores the view the user had, so
    // only the contents change.
    for (int i = 0; openYears && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        for (int j = 0; j < root->childCount(); ++j) {
            QTreeWidgetItem* year = root->child(j);
            const bool expanded = year->isExpanded();
            year->setExpanded(true);
            year->setExpanded(expanded);
        }
    }
    QStringList lines;
    // Depth-first, so a node's line comes before its children's, indented two spaces per level; an
    // entry three levels down reads like "      ~1 Flying (3-5-2008)".
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines.append(QString(depth * 2, QLatin1Char(' ')) +
                     (item->isExpanded() ? QStringLiteral("+") : QString()) +
                     JournalTree::keyOf(item) + QLatin1Char(' ') + item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// Each action becomes objectName|text, with - for a separator; a menu on the bar without an object
// name gives, for example, |&File.
QStringList actionNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* action : actions)
        names.append(action->objectName() + QLatin1Char('|') +
                     (action->isSeparator() ? QStringLiteral("-") : action->text()));
    return names;
}

} // namespace

class TestFrmMain final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowCaptionSizeAndFlags();
    void controlsAtFirstView_data();
    void controlsAtFirstView();
    void menus();
    void tabOrder();
    void firstViewOfTreeAndEditor();
    void resultListColumns();
    void windowRemembersWhereItWasLeft();
    void windowFitsASmallScreen();
    void darkPaletteStaysReadable();
    void closingEndsTheWindow_data();
    void closingEndsTheWindow();
    void aboutBox();
    void programIconSizes_data();
    void programIconSizes();
    void unreadableJournalIsReportedAndWindowOpens();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void aboutBoxLinksOpenTheirPages();
    void printAsksWithTheDesignedSettings();

    void treeShowsYearsMonthsAndEntries();
    void yearsAreReadWhenOpened();
    void yearThatCannotBeReadIsTriedAgain();
    void expandingEverythingReadsEveryYear();
    void treeArrangement();
    void treeToggleKeepsEditor();

private:
    std::unique_ptr<frmMain> makeWindow();

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<Databases> m_db;
    QString m_journal;
    // Records message boxes, settings, opened URLs and print dialogs in place of the real
    // platform.
    FakePlatform m_fake;
};

void TestFrmMain::initTestCase()
{
    // A fixed US English locale keeps captions and the month-day-year dates in the tree the same
    // on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestFrmMain::init()
{
    m_env = std::make_unique<TestEnvironment>();
    const QString folder = m_env->freshDatabases();
    m_journal = folder + QStringLiteral("/Dreams.dll");
    // The fake outlives single tests, so the boxes it recorded are emptied for each one.
    m_fake.messages.shown.clear();
    m_fake.settings.values.clear(); // every test starts as a first start
}

void TestFrmMain::cleanup()
{
    // Each test's window lives in a local pointer and is gone before this runs, so only the
    // databases and the environment are left.
    m_db.reset();
    m_env.reset();
}

std::unique_ptr<frmMain> TestFrmMain::makeWindow()
{
    // Each call replaces m_db, so a test that makes two windows lets the first one go before
    // making the second.
    m_db = std::make_unique<Databases>(m_env->path() + QStringLiteral("/data"));
    return std::make_unique<frmMain>(*m_db, m_fake.platform());
}

void TestFrmMain::windowCaptionSizeAndFlags()
{
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->objectName(), QStringLiteral("frmMain"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Velloran v1.10"));
    // The central widget is compared rather than the frame, so the check does not depend on the
    // window manager's decorations.
    QCOMPARE(window->centralWidget()->size(), QSize(791, 464));
    QCOMPARE(child(window.get(), "tvDreams")->width(), 167);
    QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!window->windowIcon().isNull());

    // Built with layouts: the tree, the journal text and the result list grow with the window.
    auto* tree = child(window.get(), "tvDreams");
    auto* text = child(window.get(), "rtbJournalText");
    auto* list = child(window.get(), "lvKeywords");
    const QSize textBefore = text->size();
    const QSize listBefore = list->size();
    // The window grows by 200 by 150 pixels; QTRY waits for the layouts to follow the resize.
    window->resize(window->width() + 200, window->height() + 150);
    QTRY_VERIFY(text->width() > textBefore.width() && text->height() > textBefore.height());
    QVERIFY(list->width() > listBefore.width());
    QVERIFY(tree->width() > 167);
}

void TestFrmMain::controlsAtFirstView_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    // One row per control: its object name, exact class, caption (empty where the wording is not
    // checked literally) and whether it starts enabled.
    const auto row = [](const char* name, const char* className, const QString& text,
                        bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << text
                            << enabled;
    };
    row("tvDreams", "JournalTree", QString(), true);
    // The editors and Save, Delete and Cancel start disabled, because nothing is open for editing
    // at first view.
    row("txtJournalName", "QLineEdit", QString(), false);
    row("Label1", "QLabel", QStringLiteral("Journal Name: "), true);
    row("Label2", "QLabel", QStringLiteral("Journal Date:"), true);
    row("rtbJournalText", "QTextEdit", QString(), false);
    row("Check1", "QPushButton", QStringLiteral("Arrange by Name"), true);
    row("cmdPrint", "QPushButton", QStringLiteral("&Print"), true);
    row("cmdNewJournal", "QPushButton", QStringLiteral("Start &New Journal"), true);
    row("cmdSave", "QPushButton", QStringLiteral("S&ave/Update Journal"), false);
    row("cmdDelete", "QPushButton", QStringLiteral("&Delete Journal"), false);
    row("lvKeywords", "QTreeWidget", QString(), true);
    row("cmdAnalyze", "QPushButton", QStringLiteral("&Analyze This Dream"), true);
    row("Label6", "LinkLabel", QString(), true);
    row("Frame5", "QGroupBox", QString(), true);
    row("cmdNav(1)", "QPushButton", QStringLiteral("Exit"), true);
    row("cmdReset", "QPushButton", QStringLiteral("Donate"), true);
    row("Label3", "QLabel", QString(), true);
    row("Label4", "LinkLabel", QString(), true);
    row("cmdCancel", "QPushButton", QStringLiteral("&Cancel"), false);
    row("ucDTP", "DatePicker", QString(), true);
    row("Command1", "QPushButton", QStringLiteral("Update Dream Dictionary"), true);
    row("Label5", "LinkLabel",
        QStringLiteral("Click here to download the latest Dream Keywords Database"), true);
}

void TestFrmMain::controlsAtFirstView()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    const auto window = makeWindow();
    auto* widget = window->findChild<QWidget*>(name);
    QVERIFY(widget);
    // The exact class name is compared, so a different class in place of the designed one fails.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    if (!text.isEmpty())
        QCOMPARE(textOf(widget), text);
    else if (className == QStringLiteral("LinkLabel") || className == QStringLiteral("QGroupBox") ||
             name == QStringLiteral("Label3"))
        QVERIFY2(!textOf(widget).isEmpty(), "promotional text missing"); // our own wording
    QCOMPARE(widget->isEnabled(), enabled);
}

void TestFrmMain::menus()
{
    const auto window = makeWindow();
    // Only the Donate item on the bar has an object name; the five menus are listed by their
    // titles alone.
    QCOMPARE(actionNames(window->menuBar()->actions()),
             (QStringList{QStringLiteral("|&File"), QStringLiteral("|&Search"),
                          QStringLiteral("|&View"), QStringLiteral("|Spe&lling"),
                          QStringLiteral("|&Help"), QStringLiteral("mnuDonate|Donate")}));
    auto* file = child<QMenu>(window.get(), "mnuFile");
    auto* help = child<QMenu>(window.get(), "mnuHelp");
    QVERIFY(file && help);
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(help->title(), QStringLiteral("&Help"));
    QCOMPARE(actionNames(file->actions()),
             (QStringList{QStringLiteral("mnuImport|&Update Dream Dictionary"),
                          QStringLiteral("mnuPreview|Print Pre&view..."),
                          QStringLiteral("mnuArchiveSep|-"),
                          QStringLiteral("mnuExportJournal|E&xport Journal..."),
                          QStringLiteral("mnuImportJournal|&Import Journal..."),
                          QStringLiteral("mnuRestoreBackup|&Restore From Backup..."),
                          QStringLiteral("mnuFileSep|-"), QStringLiteral("mnuExit1|&Exit")}));
    // Added beside the designed menus.
    QCOMPARE(actionNames(child<QMenu>(window.get(), "mnuSearch")->actions()),
             (QStringList{QStringLiteral("mnuFind|&Find in Journal"),
                          QStringLiteral("mnuCheckIndex|Check Search &Index")}));
    QCOMPARE(actionNames(child<QMenu>(window.get(), "mnuSpelling")->actions()),
             (QStringList{QStringLiteral("mnuCheckSpelling|&Check Spelling as You Type"),
                          QStringLiteral("|&Language")}));
    QCOMPARE(actionNames(child<QMenu>(window.get(), "mnuView")->actions()),
             (QStringList{QStringLiteral("mnuMarkSymbols|&Mark Symbols While Writing"),
                          QStringLiteral("mnuViewSep|-"), QStringLiteral("mnuSymbols|&Symbols"),
                          QStringLiteral("mnuRelated|&Related Dreams")}));
    QCOMPARE(
        actionNames(help->actions()),
        (QStringList{QStringLiteral("mnuOnline|&Online Help"),
                     QStringLiteral("mnuVisit|&Visit Us Online"), QStringLiteral("mnuHelpSep1|-"),
                     QStringLiteral("mnuUpdate|Check for Software &Update"),
                     QStringLiteral("mnuHelpSep2|-"), QStringLiteral("mnuAbout|&About Software")}));
    // Donate is a plain action on the bar, not a menu.
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("mnuDonate"))->menu());
}

void TestFrmMain::tabOrder()
{
    const auto window = makeWindow();
    const QStringList expected{QStringLiteral("tvDreams"),       QStringLiteral("txtJournalName"),
                               QStringLiteral("rtbJournalText"), QStringLiteral("Check1"),
                               QStringLiteral("cmdPrint"),       QStringLiteral("cmdNewJournal"),
                               QStringLiteral("cmdSave"),        QStringLiteral("cmdDelete"),
                               QStringLiteral("lvKeywords"),     QStringLiteral("cmdAnalyze"),
                               QStringLiteral("cmdNav(1)"),      QStringLiteral("cmdReset"),
                               QStringLiteral("cmdCancel"),      QStringLiteral("ucDTP"),
                               QStringLiteral("Command1")};
    // Walk the focus chain from the tree and note each listed control (or the date picker, by
    // its lists) in the order reached.
    QStringList reached;
    QWidget* start = child(window.get(), "tvDreams");
    QWidget* widget = start;
    do {
        QString name = widget->objectName();
        // Widgets inside the date picker are counted under ucDTP, the picker's own name.
        if (widget->parentWidget() &&
            widget->parentWidget()->objectName() == QStringLiteral("ucDTP"))
            name = QStringLiteral("ucDTP");
        // Only the first visit to each listed name counts, so unlisted widgets and repeats do not
        // affect the order.
        if (expected.contains(name) && !reached.contains(name))
            reached.append(name);
        widget = widget->nextInFocusChain();
    } while (widget && widget != start);
    QCOMPARE(reached, expected);
}

void TestFrmMain::firstViewOfTreeAndEditor()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    const auto window = makeWindow();
    auto* tree = child<QTreeWidget>(window.get(), "tvDreams");
    // Only the root is open; treeLines reads 2008 first, so its month and entry appear. Dates show
    // month first, so 3-5-2008 is 5 March.
    QCOMPARE(treeLines(tree),
             (QStringList{QStringLiteral("+MyDreams My Dreams"), QStringLiteral("  _2008 2008"),
                          QStringLiteral("    _2008_3 March"),
                          QStringLiteral("      ~1 Flying (3-5-2008)")}));
    // At first view nothing is selected, the tree is arranged by date and both editors are empty.
    QVERIFY(tree->selectedItems().isEmpty());
    auto* check = child<QPushButton>(window.get(), "Check1");
    QVERIFY(check->isCheckable() && !check->isChecked());
    QVERIFY(child<QLineEdit>(window.get(), "txtJournalName")->text().isEmpty());
    QVERIFY(child<QTextEdit>(window.get(), "rtbJournalText")->toPlainText().isEmpty());
    // Opening over a readable journal raises no box.
    QVERIFY(m_fake.messages.shown.isEmpty());
}

void TestFrmMain::resultListColumns()
{
    const auto window = makeWindow();
    auto* list = child<QTreeWidget>(window.get(), "lvKeywords");
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Keywords"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Meaning"));
    // 96 pixels for Keywords; Meaning then works out to 609 - 96 + 23 = 536, where 350 twips at 15
    // twips per pixel rounds to 23.
    QCOMPARE(list->columnWidth(0), 96);
    // The list's designed width less the first column, plus (not minus) 350 twips.
    QCOMPARE(list->columnWidth(1), 609 - 96 + 23);
    // The result list starts empty.
    QCOMPARE(list->topLevelItemCount(), 0);
}

void TestFrmMain::windowRemembersWhereItWasLeft()
{
    // Sizes are read back after setSizes, because the splitter may adjust the requested 260/480
    // and 150/250.
    QList<int> columnSizes;
    QList<int> resultSizes;
    {
        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The window size, both splitters and the first result column are all changed, and the
        // next window must restore them all.
        window->resize(760, 560);
        auto* columns = child<QSplitter>(window.get(), "splColumns");
        auto* results = child<QSplitter>(window.get(), "splResults");
        QVERIFY(columns && results);
        columns->setSizes({260, 480});
        results->setSizes({150, 250});
        columnSizes = columns->sizes();
        resultSizes = results->sizes();
        child<QTreeWidget>(window.get(), "lvKeywords")->header()->resizeSection(0, 140);
        QVERIFY(window->close());
    }
    // A second window over the same fake settings must come back as the first one was left.
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(760, 560));
    QCOMPARE(child<QSplitter>(window.get(), "splColumns")->sizes(), columnSizes);
    QCOMPARE(child<QSplitter>(window.get(), "splResults")->sizes(), resultSizes);
    QVERIFY(columnSizes.first() > 200); // not the designed tree width
    QCOMPARE(child<QTreeWidget>(window.get(), "lvKeywords")->columnWidth(0), 140);
}

// A window left larger than the screen it opens on, or partly beside it, comes back whole.
void TestFrmMain::windowFitsASmallScreen()
{
    {
        const auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Places the window partly above and left of the screen and larger than most screens.
        window->setGeometry(-300, -200, 2600, 1900);
        QVERIFY(window->close());
    }
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // availableGeometry leaves out panels and task bars, so the whole frame must fit inside it.
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    // Every control can still be shown at scale factor 2 on a 1280x900 screen.
    const QSize least = window->minimumSizeHint();
    // 640x450 is 1280x900 halved for scale factor 2.
    QVERIFY2(least.width() <= 640 && least.height() <= 450,
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
}

// Every text of the window, links included, takes its colour from the desktop's palette.
void TestFrmMain::darkPaletteStaysReadable()
{
    const QPalette before = QApplication::palette();
    QPalette dark;
    const QColor light(0xe0, 0xe0, 0xe0);
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(0x30, 0x30, 0x30));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, light);
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    QApplication::setPalette(dark);
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto contrast = [](const QColor& a, const QColor& b) {
        return std::abs(a.lightness() - b.lightness());
    };
    // Only visible, named widgets are checked, each by its own foreground role against its own
    // background role.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->objectName().isEmpty())
            continue;
        const QPalette& colours = widget->palette();
        const QColor text = colours.color(widget->foregroundRole());
        const QColor ground = colours.color(widget->backgroundRole());
        QVERIFY2(contrast(text, ground) > 100, qPrintable(widget->objectName()));
    }
    // The application palette is put back for the tests that follow.
    QApplication::setPalette(before);
}

void TestFrmMain::closingEndsTheWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("menu Exit") << QStringLiteral("mnuExit1");
    QTest::newRow("Exit button") << QStringLiteral("cmdNav(1)");
    // An empty how closes through close(), as the close box does.
    QTest::newRow("close box") << QString();
}

void TestFrmMain::closingEndsTheWindow()
{
    QFETCH(QString, how);
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (how == QStringLiteral("mnuExit1"))
        window->findChild<QAction*>(how)->trigger();
    else if (!how.isEmpty())
        QTest::mouseClick(window->findChild<QPushButton*>(how), Qt::LeftButton);
    else
        window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(m_fake.messages.shown.isEmpty()); // nothing asked
}

void TestFrmMain::aboutBox()
{
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QStringList seen;
    bool modal = false;
    // The about box is modal, so trigger() below blocks in its event loop; this zero-delay timer
    // runs inside that loop to inspect the box and then click OK.
    QTimer::singleShot(0, this, [&] {
        QWidget* about = QApplication::activeModalWidget();
        QVERIFY(about);
        // The box must be modal and parented to the main window.
        modal = about->isModal() && about->parentWidget() == window.get();
        seen << about->objectName() << about->windowTitle();
        seen << about->palette().color(QPalette::Window).name()
             << about->palette().color(QPalette::WindowText).name();
        // Each designed control of the box must be present by name.
        for (const char* name : {"picIcon", "Label2", "Label1", "Line1", "lblHomePage",
                                 "lblCoBrand", "Label3", "cmdOK"})
            QVERIFY2(about->findChild<QWidget*>(QLatin1String(name)), name);
        seen << textOf(about->findChild<QWidget*>(QStringLiteral("Label2")));
        auto* ok = about->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        seen << ok->text() << (ok->isDefault() ? QStringLiteral("default") : QString());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Returns only after the OK click above has closed the box.
    window->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    QVERIFY(modal);
    QCOMPARE(seen, (QStringList{QStringLiteral("frmAbout"), QStringLiteral("Velloran v1.10"),
                                QStringLiteral("#000080"), QStringLiteral("#ffffc0"),
                                QStringLiteral("Velloran v1.10"), QStringLiteral("OK"),
                                QStringLiteral("default")}));
    // No modal widget remains once OK has closed the box.
    QVERIFY(!QApplication::activeModalWidget());

    // Esc closes it as well.
    QTimer::singleShot(0, this,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    // Esc from inside the box's loop must end trigger() just as OK did.
    window->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFrmMain::unreadableJournalIsReportedAndWindowOpens()
{
    // The databases are opened while the journal is still intact.
    m_db = std::make_unique<Databases>(m_env->path() + QStringLiteral("/data"));
    // The tree reads the journal through a connection of its own; the file it finds is damaged.
    QVERIFY(QFile::rename(m_journal, m_journal + QStringLiteral(".moved")));
    QFile damaged(m_journal);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    // Built without show(), so the report comes while the window is being constructed.
    const frmMain window(*m_db, m_fake.platform());
    QCOMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& shown = m_fake.messages.shown.first();
    QCOMPARE(shown.title, QStringLiteral("Velloran"));
    QVERIFY2(shown.text.contains(QStringLiteral("Dreams.dll")), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QStringLiteral("not a database")), qPrintable(shown.text));
    // After the failure the tree holds only its expanded root.
    QCOMPARE(treeLines(window.findChild<QTreeWidget*>(QStringLiteral("tvDreams"))),
             QStringList{QStringLiteral("+MyDreams My Dreams")});
}

void TestFrmMain::linksOpenTheirPages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QUrl>("page");
    // The help page is derived from the application's folder, so it is computed here rather than
    // written out.
    const QUrl help = WebLinks::helpPage(QCoreApplication::applicationDirPath());
    QTest::newRow("mnuOnline") << QStringLiteral("mnuOnline") << help;
    QTest::newRow("mnuVisit") << QStringLiteral("mnuVisit") << WebLinks::homePage();
    QTest::newRow("mnuUpdate") << QStringLiteral("mnuUpdate") << WebLinks::downloadPage();
    QTest::newRow("mnuDonate") << QStringLiteral("mnuDonate") << WebLinks::donationPage();
    QTest::newRow("cmdReset") << QStringLiteral("cmdReset") << WebLinks::donationPage();
    QTest::newRow("Label4") << QStringLiteral("Label4") << WebLinks::coBrandPage();
    QTest::newRow("Label5") << QStringLiteral("Label5") << WebLinks::downloadPage();
    QTest::newRow("Label6") << QStringLiteral("Label6") << WebLinks::homePage();
}

void TestFrmMain::linksOpenTheirPages()
{
    QFETCH(QString, control);
    QFETCH(QUrl, page);
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Only the pages opened by this control's click are counted.
    m_fake.urls.opened.clear();
    // Menu items are triggered; buttons and link labels are clicked.
    if (auto* action = window->findChild<QAction*>(control))
        action->trigger();
    else
        QTest::mouseClick(window->findChild<QWidget*>(control), Qt::LeftButton);
    // Exactly one page is opened, and it is the expected one.
    QCOMPARE(m_fake.urls.opened, QList<QUrl>{page});
}

void TestFrmMain::programIconSizes_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("given");
    // The drawn sizes are 16, 32, 48, 64 and 128: 40 falls between 32 and 48 and gets 32, 512 gets
    // the largest, and 8 is scaled down from 16.
    QTest::newRow("a drawn size") << 48 << 48;
    QTest::newRow("between two: the smaller") << 40 << 32;
    QTest::newRow("above the largest") << 512 << 128;
    QTest::newRow("below the smallest: scaled down") << 8 << 8;
}

void TestFrmMain::programIconSizes()
{
    QFETCH(int, asked);
    QFETCH(int, given);
    const QIcon icon = Artwork::programIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48),
                                                  QSize(64, 64), QSize(128, 128)}));
    // A device pixel ratio of 1.0 makes the image's size equal the logical size asked for.
    const QImage picture = icon.pixmap(QSize(asked, asked), 1.0).toImage();
    QCOMPARE(picture.size(), QSize(given, given));
    // Drawn, not empty: the middle of the picture is not transparent.
    QVERIFY(qAlpha(picture.pixel(given / 2, given / 2)) > 0);
}

void TestFrmMain::aboutBoxLinksOpenTheirPages()
{
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    m_fake.urls.opened.clear();
    // Runs inside the about box's modal loop: clicks both links, then closes the box with Esc so
    // trigger() returns.
    QTimer::singleShot(0, this, [] {
        QWidget* about = QApplication::activeModalWidget();
        QTest::mouseClick(about->findChild<LinkLabel*>(QStringLiteral("lblHomePage")),
                          Qt::LeftButton);
        QTest::mouseClick(about->findChild<LinkLabel*>(QStringLiteral("lblCoBrand")),
                          Qt::LeftButton);
        QTest::keyClick(about, Qt::Key_Escape);
    });
    window->findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger();
    // The about box's co-branding link opens the same page as the main window's.
    QCOMPARE(m_fake.urls.opened, (QList<QUrl>{WebLinks::homePage(), WebLinks::coBrandPage()}));
}

void TestFrmMain::printAsksWithTheDesignedSettings()
{
    const auto window = makeWindow();
    m_fake.printing.asked.clear();
    m_fake.printing.answer = false; // the user cancels
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(m_fake.printing.asked.size(), 1);
    const QAbstractPrintDialog::PrintDialogOptions options = m_fake.printing.asked.first();
    // The options depend on whether this machine has any printer, so the expected value is
    // computed the same way.
    QCOMPARE(options, printDialogOptions(!QPrinterInfo::availablePrinters().isEmpty()));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(m_fake.messages.shown.isEmpty()); // cancelling says nothing
}

void TestFrmMain::treeShowsYearsMonthsAndEntries()
{
    // Months are added in the order 11, 9, 10, so they get keys ~1, ~2 and ~3 yet appear in month
    // order; the nameless 2008 entry added last gets ~4, and its line has two spaces before the
    // date.
    for (const int month : {11, 9, 10})
        TestEnvironment::addEntry(m_journal, 2021, month, 1, QStringLiteral("m%1").arg(month));
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QString());
    const auto window = makeWindow();
    QCOMPARE(
        treeLines(child<QTreeWidget>(window.get(), "tvDreams")),
        (QStringList{
            QStringLiteral("+MyDreams My Dreams"), QStringLiteral("  _2008 2008"),
            QStringLiteral("    _2008_3 March"), QStringLiteral("      ~4  (3-5-2008)"),
            QStringLiteral("  _2021 2021"), QStringLiteral("    _2021_9 September"),
            QStringLiteral("      ~2 m9 (9-1-2021)"), QStringLiteral("    _2021_10 October"),
            QStringLiteral("      ~3 m10 (10-1-2021)"), QStringLiteral("    _2021_11 November"),
            QStringLiteral("      ~1 m11 (11-1-2021)")}));
}

void TestFrmMain::yearsAreReadWhenOpened()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    TestEnvironment::addEntry(m_journal, 2008, 4, 1, QStringLiteral("Falling"));
    TestEnvironment::addEntry(m_journal, 2021, 9, 1, QStringLiteral("Sea"));
    const auto window = makeWindow();
    auto* tree = child<QTreeWidget>(window.get(), "tvDreams");
    // The first view: the root and its collapsed years, each offering to open.
    QCOMPARE(treeLines(tree, false),
             (QStringList{QStringLiteral("+MyDreams My Dreams"), QStringLiteral("  _2008 2008"),
                          QStringLiteral("  _2021 2021")}));
    QTreeWidgetItem* year2021 = window->nodeByKey(QStringLiteral("_2021"));
    // An unread year still shows an expand indicator, though it has no children yet.
    QCOMPARE(year2021->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Asking for an entry, or a month, reads only the year it is in.
    QCOMPARE(window->nodeByKey(QStringLiteral("~2"))->text(0),
             QStringLiteral("Falling (4-1-2008)"));
    // However narrow the tree, an entry's whole name shows on hovering.
    QCOMPARE(window->nodeByKey(QStringLiteral("~2"))->toolTip(0),
             QStringLiteral("Falling (4-1-2008)"));
    QCOMPARE(window->nodeByKey(QStringLiteral("_2008_3"))->childCount(), 1);
    // 2021 was never asked for, so it is still unread.
    QCOMPARE(year2021->childCount(), 0);
    // Keys with no matching entry, month or year give null.
    QVERIFY(!window->nodeByKey(QStringLiteral("~99")));
    QVERIFY(!window->nodeByKey(QStringLiteral("_2008_7")));
    QVERIFY(!window->nodeByKey(QStringLiteral("_2030_1")));

    // Opening a year reads it; a year with nothing left in it no longer offers to open.
    TestEnvironment::exec(m_journal, QStringLiteral("DELETE FROM tblDreams WHERE Year = 2021"));
    year2021->setExpanded(true);
    QCOMPARE(year2021->childCount(), 0);
    // Once read empty, the year no longer shows an indicator.
    QCOMPARE(year2021->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QVERIFY(m_fake.messages.shown.isEmpty());
}

void TestFrmMain::expandingEverythingReadsEveryYear()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    TestEnvironment::addEntry(m_journal, 2021, 9, 1, QStringLiteral("Sea"));
    const auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* tree = child<QTreeWidget>(window.get(), "tvDreams");
    // With the root current, * expands the whole tree.
    tree->setCurrentItem(tree->topLevelItem(0));
    // "*" opens the node under the cursor and everything below it.
    QTest::keyClick(tree->viewport(), Qt::Key_Asterisk);
    // Years are not opened first here, so the expansion shown comes from * alone; entries carry +
    // as well.
    QCOMPARE(treeLines(tree, false),
             (QStringList{QStringLiteral("+MyDreams My Dreams"), QStringLiteral("  +_2008 2008"),
                          QStringLiteral("    +_2008_3 March"),
                          QStringLiteral("      +~1 Flying (3-5-2008)"),
                          QStringLiteral("  +_2021 2021"), QStringLiteral("    +_2021_9 September"),
                          QStringLiteral("      +~2 Sea (9-1-2021)")}));
}

void TestFrmMain::yearThatCannotBeReadIsTriedAgain()
{
    TestEnvironment::addEntry(m_journal, 2008, 3, 5, QStringLiteral("Flying"));
    const auto window = makeWindow();
    // Taking the year's node does not read it, so the rename below makes its first read fail.
    QTreeWidgetItem* year = window->nodeByKey(QStringLiteral("_2008"));
    TestEnvironment::exec(m_journal,
                          QStringLiteral("ALTER TABLE tblDreams RENAME TO tblDreamsAway"));
    year->setExpanded(true);
    QCOMPARE(m_fake.messages.shown.size(), 1);
    QVERIFY(m_fake.messages.shown.first().text.startsWith(
        QStringLiteral("The journal could not be shown completely.")));
    // A failed read collapses the year and leaves it empty, so it can be opened again.
    QVERIFY(!year->isExpanded());
    QCOMPARE(year->childCount(), 0);

    TestEnvironment::exec(m_journal,
                          QStringLiteral("ALTER TABLE tblDreamsAway RENAME TO tblDreams"));
    // With the table back, opening again reads the one entry and raises no new box.
    year->setExpanded(true);
    QCOMPARE(year->childCount(), 1);
    QCOMPARE(m_fake.messages.shown.size(), 1);
}

void TestFrmMain::treeArrangement()
{
    // Dates run 3, 2, 1 June while the names are b, A and c, so date order and name order differ.
    TestEnvironment::addEntry(m_journal, 2010, 6, 3, QStringLiteral("b"));
    TestEnvironment::addEntry(m_journal, 2010, 6, 2, QStringLiteral("A"));
    TestEnvironment::addEntry(m_journal, 2010, 6, 1, QStringLiteral("c"));
    const auto window = makeWindow();
    auto* tree = child<QTreeWidget>(window.get(), "tvDreams");
    auto* check = child<QPushButton>(window.get(), "Check1");
    // Collects entry names in tree order: the second space-separated field of each line that
    // starts with ~ once trimmed.
    const auto entries = [tree] {
        QStringList names;
        for (const QString& line : treeLines(tree)) {
            if (line.trimmed().startsWith(QLatin1Char('~')))
                names.append(line.trimmed().section(QLatin1Char(' '), 1, 1));
        }
        return names;
    };
    // By date: c on the 1st, A on the 2nd, b on the 3rd.
    QCOMPARE(entries(),
             (QStringList{QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("b")}));

    // Checking the button switches to name order, and its caption then names the arrangement it
    // would switch back to.
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked());
    QCOMPARE(check->text(), QStringLiteral("Arrange by Date"));
    QCOMPARE(entries(),
             (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));

    // Unchecking returns to date order and the first caption.
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(check->text(), QStringLiteral("Arrange by Name"));
    QCOMPARE(entries(),
             (QStringList{QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("b")}));
}

void TestFrmMain::treeToggleKeepsEditor()
{
    TestEnvironment::addEntry(m_journal, 2010, 6, 3, QStringLiteral("b"));
    const auto window = makeWindow();
    auto* tree = child<QTreeWidget>(window.get(), "tvDreams");
    // Everything is expanded first, so the collapse that comes with the rebuild can be seen.
    tree->expandAll();
    auto* name = child<QLineEdit>(window.get(), "txtJournalName");
    // Text is set directly, without a chosen entry; toggling the arrangement must not clear it.
    name->setText(QStringLiteral("typed"));
    QTest::mouseClick(child<QPushButton>(window.get(), "Check1"), Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("typed"));
    // Rebuilt with only the root expanded.
    const QStringList lines = treeLines(tree);
    // treeLines opens and closes each year, so this counts only the expansion left by the rebuild.
    QCOMPARE(lines.filter(QStringLiteral("+")).size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("+MyDreams")));
}

QTEST_MAIN(TestFrmMain)
#include "tst_frmmain.moc"
