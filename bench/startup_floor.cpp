// The floor of the start-up benchmark: the main window with the same controls, texts, menus,
// pictures and arrangement as the program's, shown the way the program shows it, but without
// the program's work around it: no database opened (the tree holds just its root), nothing
// registered with the desktop, no running instance looked for, no settings read. It prints when
// it was first painted and ends, as the program does with VELLORAN_TIME_FIRST_PAINT set.
//
// The window is a copy of frmMain's construction (buildControls, buildMenus, setTabOrder and the
// first sizing in its constructor and Form_Load): frmMain builds its controls together with its
// databases and cannot be made without them. Keep this in step with frmMain.

#include "app/FirstPaint.h"
#include "journal/DatePicker.h"
#include "journal/JournalTree.h"
#include "journal/SearchPanel.h"
#include "widgets/Artwork.h"
#include "widgets/DesignedButton.h"
#include "widgets/DreamHighlighter.h"
#include "widgets/LinkLabel.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowMemory.h"
#include "widgets/WindowSetup.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Stands in for the program's main window in start-up timing, so that the program's own start-up
// can be set against a window of the same weight. `button` and `bold` are small helpers for
// `buildControls`. `FloorWindow`'s constructor first builds the controls, menus and tab order,
// then sizes the window and its two splitters, and finally fills in what `Form_Load` shows when no
// journal is present. Its event filter keeps the results' Meaning column sized while the window is
// used. `main` shows the window, and `AfterFirstPaint` prints the time and quits once the first
// paint has happened.
QPushButton* button(const QString& caption, const char* name, int widthTwips, int heightTwips,
                    QWidget* parent)
{
    return named(new DesignedButton(caption, Twips::size(widthTwips, heightTwips), parent), name);
}

// Takes the font by value, so the caller's font is left as it was and a bold copy comes back for
// `setFont`.
QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

class FloorWindow final : public QMainWindow {
public:
    // The order matters: controls must exist before the tab order can chain them and before any
    // sizing. The layout is activated only after `resize`, so the splitters report their real
    // sizes before they are split.
    FloorWindow()
    {
        setUpWindow(*this, "frmMain", Border::Sizable);
        buildControls();
        buildMenus();
        setTabOrder();
        statusBar()->setObjectName(QStringLiteral("statusLine"));

        // The twip size covers only the client area. `resize` sizes the whole main window, so the
        // menu bar's and status bar's hinted heights are added on top.
        const QSize client = Twips::size(11865, 6960);
        resize(client.width(),
               client.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
        centreOnScreen(*this);
        // Without this, the splitters would still have their unlaid-out sizes, and the `width()`
        // and `height()` read below would give the wrong shares.
        layout()->activate();
        // The left column gets 2505 twips. The right column gets the rest, minus the handle: with
        // width W, handle h and left part L, the right part is W − L − h.
        columnSplitter->setSizes({Twips::px(2505), columnSplitter->width() - Twips::px(2505) -
                                                       columnSplitter->handleWidth()});
        // Integer division leaves any remainder in the lower pane. For example, a height of 600
        // with a 6 px handle gives a shared 594, split 396 and 198; a shared 595 gives 396 and
        // 199.
        const int shared = resultSplitter->height() - resultSplitter->handleWidth();
        resultSplitter->setSizes({shared * 2 / 3, shared - shared * 2 / 3});

        // What Form_Load shows without the journal: the tree's root, the results' columns.
        tvDreams->showYears({});
        // Column 0 was set to 1440 twips in `buildControls`, so this works out to px(9135) −
        // px(1440) + px(350). The two columns together then span 9135 twips plus 350.
        lvKeywords->setColumnWidth(1,
                                   Twips::px(9135) - lvKeywords->columnWidth(0) + Twips::px(350));
        // Kept as the Meaning column's least width for `eventFilter`. Until this line it is 0.
        m_meaningWidth = lvKeywords->columnWidth(1);
        fitOnScreen(*this);
    }

protected:
    // When the keyword list's viewport is resized, the Meaning column fills what column 0 leaves,
    // but never shrinks below `m_meaningWidth`. For example, with a viewport of 700 and column 0
    // at 100, left is 600; if `m_meaningWidth` is 500, the column becomes 600. If the viewport
    // then shrinks to 400, left is 300, and the column goes back to 500. While `m_meaningWidth` is
    // still 0 during construction, only a positive leftover is applied.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == lvKeywords->viewport() && event->type() == QEvent::Resize) {
            const int left = lvKeywords->viewport()->width() - lvKeywords->columnWidth(0);
            if (left > m_meaningWidth)
                lvKeywords->setColumnWidth(1, left);
            else if (m_meaningWidth > 0)
                lvKeywords->setColumnWidth(1, m_meaningWidth);
        }
        // No event is consumed here; every event is passed on to the base class.
        return QMainWindow::eventFilter(watched, event);
    }

private:
    // Each widget is created with `client` as its parent, and the layouts built at the end place
    // it. A Qt layout reparents the widgets it is given, so `tvDreams` and the others end up
    // inside the splitter sides.
    void buildControls()
    {
        auto* client = new QWidget(this);
        setCentralWidget(client);

        tvDreams = named(new JournalTree(client), "tvDreams");
        tvDreams->setHeaderHidden(true);
        tvDreams->setColumnCount(1);
        tvDreams->setIconSize(QSize(16, 16));
        tvDreams->header()->setStretchLastSection(false);
        tvDreams->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tvDreams->setMinimumWidth(Twips::px(1200));
        tvDreams->setMinimumHeight(Twips::px(1200));

        txtJournalName = named(new QLineEdit(client), "txtJournalName");
        // The width is fixed at 2805 twips, and the height is 285 twips or the field's own hint,
        // whichever is larger, so a large font is not clipped.
        txtJournalName->setFixedSize(Twips::px(2805),
                                     std::max(Twips::px(285), txtJournalName->sizeHint().height()));
        txtJournalName->setEnabled(false);
        auto* label1 = named(new QLabel(QStringLiteral("Journal Name: "), client), "Label1");
        label1->setFont(bold(label1->font()));
        // It is never narrower than its bold text, even if that text needs more than 1665 twips.
        label1->setFixedWidth(std::max(Twips::px(1665), label1->sizeHint().width()));
        auto* label2 = named(new QLabel(QStringLiteral("Journal Date:"), client), "Label2");
        label2->setFont(bold(label2->font()));

        rtbJournalText = named(new QTextEdit(client), "rtbJournalText");
        rtbJournalText->setAcceptRichText(false);
        rtbJournalText->setTabChangesFocus(true);
        rtbJournalText->setEnabled(false);
        // The live marks, with nothing to mark until a dictionary is read.
        new DreamHighlighter(*rtbJournalText);

        // This is a checkable push button, not a check box, despite its object name.
        arrangeToggle = button(QStringLiteral("Arrange by Name"), "Check1", 1815, 375, client);
        arrangeToggle->setCheckable(true);

        cmdPrint = button(QStringLiteral("&Print"), "cmdPrint", 1995, 375, client);
        cmdNewJournal =
            button(QStringLiteral("Start &New Journal"), "cmdNewJournal", 1995, 375, client);
        cmdSave = button(QStringLiteral("S&ave/Update Journal"), "cmdSave", 1995, 375, client);
        cmdSave->setEnabled(false);
        cmdDelete = button(QStringLiteral("&Delete Journal"), "cmdDelete", 1995, 375, client);
        cmdDelete->setEnabled(false);
        cmdCancel = button(QStringLiteral("&Cancel"), "cmdCancel", 1995, 375, client);
        cmdCancel->setEnabled(false);

        lvKeywords = named(new QTreeWidget(client), "lvKeywords");
        lvKeywords->setRootIsDecorated(false);
        lvKeywords->setHeaderLabels({QStringLiteral("Keywords"), QStringLiteral("Meaning")});
        lvKeywords->header()->setStretchLastSection(false);
        lvKeywords->setColumnWidth(0, Twips::px(1440));
        lvKeywords->setColumnWidth(1, Twips::px(2880));
        lvKeywords->setMinimumHeight(Twips::px(750));
        // The filter is installed before `m_meaningWidth` is set. Resizes during construction
        // therefore see it as 0.
        lvKeywords->viewport()->installEventFilter(this);
        auto* lblMeaning = named(new QLabel(client), "lblMeaning");
        lblMeaning->setWordWrap(true);
        lblMeaning->setTextFormat(Qt::PlainText);
        lblMeaning->setTextInteractionFlags(Qt::TextSelectableByMouse);

        cmdAnalyze = button(QStringLiteral("&Analyze This Dream"), "cmdAnalyze", 4845, 375, client);
        cmdAnalyze->setFont(bold(cmdAnalyze->font()));
        updateDictionaryButton =
            button(QStringLiteral("Update Dream Dictionary"), "Command1", 1995, 375, client);
        cmdRelated = button(QStringLiteral("&Related Dreams"), "cmdRelated", 1995, 375, client);

        // It starts at the date on which the floor is run.
        ucDTP = named(new DatePicker(QDate::currentDate(), client), "ucDTP");

        auto* downloadLink =
            named(new LinkLabel(
                      QStringLiteral("Click here to download the latest Dream Keywords Database"),
                      client),
                  "Label5");
        downloadLink->setAlignment(Qt::AlignCenter);
        downloadLink->setWordWrap(true);
        downloadLink->setPreferredWidth(Twips::px(2040));
        downloadLink->setMaximumWidth(Twips::px(2040));
        downloadLink->setMinimumWidth(Twips::px(900));
        downloadLink->setMinimumHeight(Twips::px(675));

        auto* homePageLink = named(new LinkLabel(QStringLiteral("Keep your dreams and find their "
                                                                "meaning: visit the Velloran "
                                                                "home page"),
                                                 client),
                                   "Label6");
        homePageLink->setAlignment(Qt::AlignCenter);
        homePageLink->setWordWrap(true);

        auto* frame5 =
            named(new QGroupBox(QStringLiteral("Velloran dream journal"), client), "Frame5");
        auto* label3 = named(new QLabel(QStringLiteral("Velloran is free. If it helps you "
                                                       "remember your dreams, please support it."),
                                        frame5),
                             "Label3");
        auto* coBrandLink =
            named(new LinkLabel(QStringLiteral("Give Velloran your own name and logo"), frame5),
                  "Label4");
        label3->setWordWrap(true);
        donateButton = button(QStringLiteral("Donate"), "cmdReset", 1092, 312, frame5);
        cmdNav1 = button(QStringLiteral("Exit"), "cmdNav(1)", 1092, 312, frame5);

        // Label3 takes the stretching column 0. The link spans columns 1 and 2 on the right, above
        // the two buttons in row 1.
        auto* frameLayout = new QGridLayout(frame5);
        frameLayout->addWidget(label3, 0, 0);
        frameLayout->addWidget(coBrandLink, 0, 1, 1, 2, Qt::AlignRight);
        frameLayout->addWidget(donateButton, 1, 1);
        frameLayout->addWidget(cmdNav1, 1, 2);
        frameLayout->setColumnStretch(0, 1);
        frameLayout->setContentsMargins(Twips::px(210), Twips::px(60), Twips::px(90),
                                        Twips::px(60));
        frameLayout->setVerticalSpacing(0);

        // Neither column can be collapsed to zero by dragging the handle.
        columnSplitter = named(new QSplitter(Qt::Horizontal, client), "splColumns");
        columnSplitter->setChildrenCollapsible(false);
        auto* leftSide = new QWidget(columnSplitter);
        auto* left = new QVBoxLayout(leftSide);
        left->setContentsMargins(0, 0, 0, 0);
        searchPanel = new SearchPanel(leftSide);
        // The search panel and the tree share the left side's spare height equally. The toggle
        // keeps its hinted height and is centred.
        left->addWidget(searchPanel, 1);
        left->addWidget(tvDreams, 1);
        left->addWidget(arrangeToggle, 0, Qt::AlignHCenter);

        auto* dateRow = new QHBoxLayout;
        dateRow->addWidget(cmdNewJournal);
        dateRow->addSpacing(Twips::px(165));
        dateRow->addWidget(label2);
        dateRow->addWidget(ucDTP);
        dateRow->addStretch(1);
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(label1);
        nameRow->addWidget(txtJournalName);
        nameRow->addStretch(1);
        auto* headRows = new QVBoxLayout;
        headRows->addLayout(dateRow);
        headRows->addLayout(nameRow);
        auto* head = new QHBoxLayout;
        head->addLayout(headRows, 1);
        head->addWidget(downloadLink, 0, Qt::AlignTop);

        auto* editorButtons = new QHBoxLayout;
        editorButtons->addStretch(1);
        // After the stretch, the buttons sit flush right in the order Print, Cancel, Delete, Save.
        for (QPushButton* each : {cmdPrint, cmdCancel, cmdDelete, cmdSave})
            editorButtons->addWidget(each);

        auto* analysisButtons = new QHBoxLayout;
        analysisButtons->addStretch(1);
        analysisButtons->addWidget(updateDictionaryButton);
        analysisButtons->addWidget(cmdRelated);
        analysisButtons->addWidget(cmdAnalyze);

        auto* rightSide = new QWidget(columnSplitter);
        auto* right = new QVBoxLayout(rightSide);
        right->setContentsMargins(0, 0, 0, 0);
        right->addLayout(head);
        resultSplitter = named(new QSplitter(Qt::Vertical, rightSide), "splResults");
        resultSplitter->setChildrenCollapsible(false);
        auto* dream = new QWidget(resultSplitter);
        auto* dreamRows = new QVBoxLayout(dream);
        dreamRows->setContentsMargins(0, 0, 0, 0);
        dreamRows->addWidget(rtbJournalText, 1);
        dreamRows->addLayout(editorButtons);
        auto* results = new QWidget(resultSplitter);
        auto* resultRows = new QVBoxLayout(results);
        resultRows->setContentsMargins(0, 0, 0, 0);
        resultRows->addWidget(lvKeywords, 1);
        resultRows->addWidget(lblMeaning);
        resultRows->addLayout(analysisButtons);
        // These factors share only later changes of height, 2:1. The first split comes from
        // `setSizes` in the constructor.
        resultSplitter->setStretchFactor(0, 2);
        resultSplitter->setStretchFactor(1, 1);
        right->addWidget(resultSplitter, 1);
        // When the window widens, the left column keeps its width and all of the growth goes to
        // the right.
        columnSplitter->setStretchFactor(0, 0);
        columnSplitter->setStretchFactor(1, 1);

        // The home-page link is on top, the columns take all spare height, and the support frame
        // is at the bottom.
        auto* page = new QVBoxLayout(client);
        page->setContentsMargins(Twips::px(30), 0, Twips::px(30), Twips::px(30));
        page->setSpacing(Twips::px(60));
        page->addWidget(homePageLink);
        page->addWidget(columnSplitter, 1);
        page->addWidget(frame5);
    }

    // Only the menus' structure is built here: captions, object names, the checked state and the
    // shortcuts. No action is connected to anything.
    void buildMenus()
    {
        QMenu* file = named(menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
        named(file->addAction(QStringLiteral("&Update Dream Dictionary")), "mnuImport");
        named(file->addAction(QStringLiteral("Print Pre&view...")), "mnuPreview");
        named(file->addSeparator(), "mnuArchiveSep");
        named(file->addAction(QStringLiteral("E&xport Journal...")), "mnuExportJournal");
        named(file->addAction(QStringLiteral("&Import Journal...")), "mnuImportJournal");
        named(file->addAction(QStringLiteral("&Restore From Backup...")), "mnuRestoreBackup");
        named(file->addSeparator(), "mnuFileSep");
        named(file->addAction(QStringLiteral("&Exit")), "mnuExit1");
        QMenu* search = named(menuBar()->addMenu(QStringLiteral("&Search")), "mnuSearch");
        named(search->addAction(QStringLiteral("&Find in Journal")), "mnuFind");
        named(search->addAction(QStringLiteral("Check Search &Index")), "mnuCheckIndex");
        QMenu* view = named(menuBar()->addMenu(QStringLiteral("&View")), "mnuView");
        QAction* markSymbols =
            named(view->addAction(QStringLiteral("&Mark Symbols While Writing")), "mnuMarkSymbols");
        markSymbols->setCheckable(true);
        markSymbols->setChecked(true);
        named(view->addSeparator(), "mnuViewSep");
        named(view->addAction(QStringLiteral("&Symbols")), "mnuSymbols")
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        named(view->addAction(QStringLiteral("&Related Dreams")), "mnuRelated")
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        QMenu* spelling = named(menuBar()->addMenu(QStringLiteral("Spe&lling")), "mnuSpelling");
        named(spelling->addAction(QStringLiteral("&Check Spelling as You Type")),
              "mnuCheckSpelling");
        named(spelling->addMenu(QStringLiteral("&Language")), "mnuSpellingLanguage");
        QMenu* help = named(menuBar()->addMenu(QStringLiteral("&Help")), "mnuHelp");
        named(help->addAction(QStringLiteral("&Online Help")), "mnuOnline");
        named(help->addAction(QStringLiteral("&Visit Us Online")), "mnuVisit");
        named(help->addSeparator(), "mnuHelpSep1");
        named(help->addAction(QStringLiteral("Check for Software &Update")), "mnuUpdate");
        named(help->addSeparator(), "mnuHelpSep2");
        named(help->addAction(QStringLiteral("&About Software")), "mnuAbout");
        named(menuBar()->addAction(QStringLiteral("Donate")), "mnuDonate");
    }

    // For each widget in the list, the widget itself becomes a tab stop if it takes tab focus.
    // Otherwise its direct children that take tab focus become stops. Deeper descendants are not
    // searched.
    void setTabOrder()
    {
        const QList<QWidget*> order{
            tvDreams,      txtJournalName, rtbJournalText, arrangeToggle, cmdPrint,
            cmdNewJournal, cmdSave,        cmdDelete,      lvKeywords,    cmdAnalyze,
            cmdNav1,       donateButton,   cmdCancel,      ucDTP,         updateDictionaryButton,
            searchPanel,   cmdRelated};
        QList<QWidget*> stops;
        for (QWidget* widget : order) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                stops.append(widget);
                continue;
            }
            for (QWidget* part : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (part->focusPolicy() & Qt::TabFocus)
                    stops.append(part);
            }
        }
        // The call is qualified because this member hides the static `QWidget::setTabOrder`. Each
        // stop is chained to the next; with fewer than two stops, nothing changes.
        for (qsizetype i = 1; i < stops.size(); ++i)
            QWidget::setTabOrder(stops[i - 1], stops[i]);
    }

    // All of these are null until `buildControls` sets them. The constructor's sizing and
    // `eventFilter` use them without checking.
    JournalTree* tvDreams = nullptr;
    QLineEdit* txtJournalName = nullptr;
    QTextEdit* rtbJournalText = nullptr;
    QPushButton* arrangeToggle = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdNewJournal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTreeWidget* lvKeywords = nullptr;
    int m_meaningWidth = 0;
    QPushButton* cmdAnalyze = nullptr;
    QPushButton* updateDictionaryButton = nullptr;
    QPushButton* cmdRelated = nullptr;
    SearchPanel* searchPanel = nullptr;
    DatePicker* ucDTP = nullptr;
    QPushButton* donateButton = nullptr;
    QPushButton* cmdNav1 = nullptr;
    QSplitter* columnSplitter = nullptr;
    QSplitter* resultSplitter = nullptr;
};

} // namespace

// The icon is set before the window is built, so the window picks it up.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(Artwork::programIcon());
    FloorWindow window;
    window.show();
    // `show()` does not paint at once; the paint is delivered by `exec()`. So the watcher is in
    // place before the first paint happens, and `printTimeAndQuit` then ends the loop.
    AfterFirstPaint timed(window, printTimeAndQuit);
    return QApplication::exec();
}
