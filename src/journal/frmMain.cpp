#include "journal/frmMain.h"

#include "archive/DraftStore.h"
#include "archive/DraftWriter.h"
#include "archive/JournalArchive.h"
#include "common/AppInfo.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "data/Transaction.h"
#include "interpretation/DreamDictionary.h"
#include "interpretation/KeywordMatcher.h"
#include "interpretation/frmKeyUpdate.h"
#include "journal/DatePicker.h"
#include "journal/JournalSearch.h"
#include "journal/JournalTree.h"
#include "journal/SearchPanel.h"
#include "journal/frmAbout.h"
#include "spelling/LineEditSpelling.h"
#include "spelling/Spelling.h"
#include "spelling/SpellingMarks.h"
#include "spelling/TextEditCorrections.h"
#include "support/PrintEntry.h"
#include "support/WebLinks.h"
#include "symbols/SymbolDictionary.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolIndexer.h"
#include "symbols/SymbolMarks.h"
#include "symbols/frmRelated.h"
#include "symbols/frmSymbols.h"
#include "widgets/DatabaseAction.h"
#include "widgets/DesignedButton.h"
#include "widgets/DreamHighlighter.h"
#include "widgets/LinkLabel.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowMemory.h"
#include "widgets/WindowSetup.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QStringBuilder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* button(const QString& caption, const char* name, int widthTwips, int heightTwips,
                    QWidget* parent)
{
    return named(new DesignedButton(caption, Twips::size(widthTwips, heightTwips), parent), name);
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

// Only blanks count as blank: a text of line breaks or tabs is kept as written.
bool isBlank(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
}

using TextRanges = std::vector<std::pair<qsizetype, qsizetype>>;

// Drops the lines of the blocks that the (ascending) ranges touch. Every format change in a block
// walks all the lines of the block's last layout, so marking a paragraph of many lines cost the
// number of marks times the number of lines. The blocks are laid out afresh after the change
// anyway; without old lines each change is cheap.
void dropOldLines(QTextDocument& document, const TextRanges& ranges)
{
    qsizetype handled = 0; // the blocks before this position are done
    for (const auto& [start, length] : ranges) {
        const qsizetype end = start + length;
        if (length <= 0 || end <= handled)
            continue; // an empty range changes no text, so its block is not laid out again
        for (QTextBlock block = document.findBlock(static_cast<int>(std::max(start, handled)));
             block.isValid() && block.position() < end; block = block.next()) {
            block.layout()->clearLayout();
            handled = block.position() + block.length();
        }
    }
}

// Switches the mark (bold) on or off over the given ranges of the box, as one step to undo.
void setMarked(QTextEdit& box, const TextRanges& ranges, bool marked)
{
    QTextCharFormat format;
    format.setFontWeight(marked ? QFont::Bold : QFont::Normal);
    dropOldLines(*box.document(), ranges);
    QTextCursor cursor(box.document());
    cursor.beginEditBlock();
    for (const auto& [start, length] : ranges) {
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

// The bold parts of the box's text, as the box shows them, in ascending order. The box takes plain
// text only, so its bold is the analysis's marks as they stand after any later typing.
TextRanges markedRanges(const QTextDocument& document)
{
    TextRanges ranges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontWeight() < QFont::Bold)
                continue;
            if (!ranges.empty() &&
                ranges.back().first + ranges.back().second == fragment.position())
                ranges.back().second += fragment.length();
            else
                ranges.emplace_back(fragment.position(), fragment.length());
        }
    }
    return ranges;
}

} // namespace

frmMain::frmMain(Databases& databases, Platform platform, QWidget* parent)
    : QMainWindow(parent)
    , m_db(databases)
    , m_platform(platform)
    , m_outline(databases.folder() + QStringLiteral("/Dreams.dll"), &databases.lockWait())
{
    setUpWindow(*this, "frmMain", Border::Sizable);
    buildControls();
    buildMenus();
    addSpelling();
    setTabOrder();
    connectHandlers();
    addShortcuts();
    statusBar()->setObjectName(QStringLiteral("statusLine"));

    // The client area between the menu bar and the status line starts at its designed size,
    // centred on the screen.
    const QSize client = Twips::size(11865, 6960);
    resize(client.width(),
           client.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    centreOnScreen(*this);
    // The tree at its designed width, the rest for the editor; the dream twice the height of its
    // results. Laid out first, so the splitters know the room they share.
    layout()->activate();
    centralWidget()->layout()->activate();
    columnSplitter->setSizes({Twips::px(2505), columnSplitter->width() - Twips::px(2505) -
                                                   columnSplitter->handleWidth()});
    const int shared = resultSplitter->height() - resultSplitter->handleWidth();
    resultSplitter->setSizes({shared * 2 / 3, shared - shared * 2 / 3});

    Form_Load();
    prepareSearch();
    watchForDrafts();
    buildSymbols();
    // Then where the user left it, always within the screen.
    WindowMemory(m_platform.settings, QStringLiteral("MainWindow")).restore(*this, memoryParts());
    fitOnScreen(*this);
}

WindowMemory::Parts frmMain::memoryParts() const
{
    return {{columnSplitter, resultSplitter}, {lvKeywords->header()}};
}

frmMain::~frmMain() = default;

int frmMain::matcherBuilds() const
{
    return m_dictionary ? m_dictionary->builds() : 0;
}

bool frmMain::symbolIndexBusy() const
{
    return m_indexer && m_indexer->isBusy();
}

void frmMain::buildControls()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);

    tvDreams = named(new JournalTree(client), "tvDreams");
    tvDreams->setHeaderHidden(true);
    tvDreams->setColumnCount(1);
    tvDreams->setIconSize(QSize(16, 16));
    // Long entry names scroll sideways rather than being cut short.
    tvDreams->header()->setStretchLastSection(false);
    tvDreams->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Its designed width to begin with; the splitter beside it gives it more.
    tvDreams->setMinimumWidth(Twips::px(1200));
    tvDreams->setMinimumHeight(Twips::px(1200));

    txtJournalName = named(new QLineEdit(client), "txtJournalName");
    // The designed size, or taller where the user's font needs it.
    txtJournalName->setFixedSize(Twips::px(2805),
                                 std::max(Twips::px(285), txtJournalName->sizeHint().height()));
    txtJournalName->setEnabled(false);
    Label1 = named(new QLabel(QStringLiteral("Journal Name: "), client), "Label1");
    Label1->setFont(bold(Label1->font()));
    Label1->setFixedWidth(std::max(Twips::px(1665), Label1->sizeHint().width()));
    Label2 = named(new QLabel(QStringLiteral("Journal Date:"), client), "Label2");
    Label2->setFont(bold(Label2->font()));

    rtbJournalText = named(new QTextEdit(client), "rtbJournalText");
    rtbJournalText->setAcceptRichText(false);
    // A dream needs no typed tab: Tab moves on, as everywhere else in the window.
    rtbJournalText->setTabChangesFocus(true);
    // Nothing typed before an entry is begun or shown could be saved.
    rtbJournalText->setEnabled(false);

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
    // The meaning column follows the width the list shows.
    lvKeywords->viewport()->installEventFilter(this);
    // The whole meaning of the chosen symbol, however long.
    lblMeaning = named(new QLabel(client), "lblMeaning");
    lblMeaning->setWordWrap(true);
    lblMeaning->setTextFormat(Qt::PlainText);
    lblMeaning->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdAnalyze = button(QStringLiteral("&Analyze This Dream"), "cmdAnalyze", 4845, 375, client);
    cmdAnalyze->setFont(bold(cmdAnalyze->font()));
    updateDictionaryButton =
        button(QStringLiteral("Update Dream Dictionary"), "Command1", 1995, 375, client);
    cmdRelated = button(QStringLiteral("&Related Dreams"), "cmdRelated", 1995, 375, client);

    ucDTP = named(new DatePicker(m_platform.clock, client), "ucDTP");

    downloadLink = named(
        new LinkLabel(QStringLiteral("Click here to download the latest Dream Keywords Database"),
                      client),
        "Label5");
    downloadLink->setAlignment(Qt::AlignCenter);
    downloadLink->setWordWrap(true);
    // The designed width, narrower on a small screen; as tall as the wrapped caption needs.
    downloadLink->setPreferredWidth(Twips::px(2040));
    downloadLink->setMaximumWidth(Twips::px(2040));
    downloadLink->setMinimumWidth(Twips::px(900));
    downloadLink->setMinimumHeight(Twips::px(675));

    homePageLink = named(new LinkLabel(QStringLiteral("Keep your dreams and find their meaning: "
                                                      "visit the Velloran home page"),
                                       client),
                         "Label6");
    homePageLink->setAlignment(Qt::AlignCenter);
    // Promotional lines wrap rather than hold the window wider than a small screen.
    homePageLink->setWordWrap(true);

    Frame5 = named(new QGroupBox(QStringLiteral("Velloran dream journal"), client), "Frame5");
    Label3 = named(new QLabel(QStringLiteral("Velloran is free. If it helps you remember your "
                                             "dreams, please support it."),
                              Frame5),
                   "Label3");
    coBrandLink = named(
        new LinkLabel(QStringLiteral("Give Velloran your own name and logo"), Frame5), "Label4");
    Label3->setWordWrap(true);
    donateButton = button(QStringLiteral("Donate"), "cmdReset", 1092, 312, Frame5);
    cmdNav1 = button(QStringLiteral("Exit"), "cmdNav(1)", 1092, 312, Frame5);

    // Frame5: the promotional line above the Donate and Exit buttons.
    auto* frameLayout = new QGridLayout(Frame5);
    frameLayout->addWidget(Label3, 0, 0);
    frameLayout->addWidget(coBrandLink, 0, 1, 1, 2, Qt::AlignRight);
    frameLayout->addWidget(donateButton, 1, 1);
    frameLayout->addWidget(cmdNav1, 1, 2);
    frameLayout->setColumnStretch(0, 1);
    frameLayout->setContentsMargins(Twips::px(210), Twips::px(60), Twips::px(90), Twips::px(60));
    frameLayout->setVerticalSpacing(0);

    // Left: the search field and the tree over the arrangement toggle, beside the rest across a
    // splitter. While a search is shown, its results take the tree's place.
    columnSplitter = named(new QSplitter(Qt::Horizontal, client), "splColumns");
    columnSplitter->setChildrenCollapsible(false);
    auto* leftSide = new QWidget(columnSplitter);
    auto* left = new QVBoxLayout(leftSide);
    left->setContentsMargins(0, 0, 0, 0);
    searchPanel = new SearchPanel(leftSide);
    left->addWidget(searchPanel, 1);
    left->addWidget(tvDreams, 1);
    left->addWidget(arrangeToggle, 0, Qt::AlignHCenter);

    // Right, top: New Journal, the date and the name, with the download link beside them.
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(cmdNewJournal);
    dateRow->addSpacing(Twips::px(165));
    dateRow->addWidget(Label2);
    dateRow->addWidget(ucDTP);
    dateRow->addStretch(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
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
    for (QPushButton* each : {cmdPrint, cmdCancel, cmdDelete, cmdSave})
        editorButtons->addWidget(each);

    auto* analysisButtons = new QHBoxLayout;
    analysisButtons->addStretch(1);
    analysisButtons->addWidget(updateDictionaryButton);
    analysisButtons->addWidget(cmdRelated);
    analysisButtons->addWidget(cmdAnalyze);

    // The dream over its results, across a splitter.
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
    resultSplitter->setStretchFactor(0, 2);
    resultSplitter->setStretchFactor(1, 1);
    right->addWidget(resultSplitter, 1);
    // A larger window gives the tree a share, so that longer names show.
    columnSplitter->setStretchFactor(0, 1);
    columnSplitter->setStretchFactor(1, 3);

    auto* page = new QVBoxLayout(client);
    page->setContentsMargins(Twips::px(30), 0, Twips::px(30), Twips::px(30));
    page->setSpacing(Twips::px(60));
    page->addWidget(homePageLink);
    page->addWidget(columnSplitter, 1);
    page->addWidget(Frame5);
}

void frmMain::buildMenus()
{
    mnuFile = named(menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
    mnuImport = named(mnuFile->addAction(QStringLiteral("&Update Dream Dictionary")), "mnuImport");
    mnuPreview = named(mnuFile->addAction(QStringLiteral("Print Pre&view...")), "mnuPreview");
    mnuArchiveSep = named(mnuFile->addSeparator(), "mnuArchiveSep");
    mnuExportJournal =
        named(mnuFile->addAction(QStringLiteral("E&xport Journal...")), "mnuExportJournal");
    mnuImportJournal =
        named(mnuFile->addAction(QStringLiteral("&Import Journal...")), "mnuImportJournal");
    mnuRestoreBackup =
        named(mnuFile->addAction(QStringLiteral("&Restore From Backup...")), "mnuRestoreBackup");
    mnuFileSep = named(mnuFile->addSeparator(), "mnuFileSep");
    mnuExit1 = named(mnuFile->addAction(QStringLiteral("&Exit")), "mnuExit1");

    mnuSearch = named(menuBar()->addMenu(QStringLiteral("&Search")), "mnuSearch");
    mnuFind = named(mnuSearch->addAction(QStringLiteral("&Find in Journal")), "mnuFind");
    mnuCheckIndex =
        named(mnuSearch->addAction(QStringLiteral("Check Search &Index")), "mnuCheckIndex");

    mnuHelp = named(menuBar()->addMenu(QStringLiteral("&Help")), "mnuHelp");
    mnuOnline = named(mnuHelp->addAction(QStringLiteral("&Online Help")), "mnuOnline");
    mnuVisit = named(mnuHelp->addAction(QStringLiteral("&Visit Us Online")), "mnuVisit");
    mnuHelpSep1 = named(mnuHelp->addSeparator(), "mnuHelpSep1");
    mnuUpdate =
        named(mnuHelp->addAction(QStringLiteral("Check for Software &Update")), "mnuUpdate");
    mnuHelpSep2 = named(mnuHelp->addSeparator(), "mnuHelpSep2");
    mnuAbout = named(mnuHelp->addAction(QStringLiteral("&About Software")), "mnuAbout");

    // A command on the menu bar itself, without a submenu.
    mnuDonate = named(menuBar()->addAction(QStringLiteral("Donate")), "mnuDonate");
}

void frmMain::setTabOrder()
{
    const QList<QWidget*> order{tvDreams, txtJournalName, rtbJournalText, arrangeToggle, cmdPrint,
                                cmdNewJournal, cmdSave, cmdDelete, lvKeywords, cmdAnalyze, cmdNav1,
                                donateButton, cmdCancel, ucDTP, updateDictionaryButton,
                                // Added after the designed order, which they leave as it was.
                                searchPanel, cmdRelated};
    // A control made of several (the date picker) takes its stops in their own order.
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
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void frmMain::connectHandlers()
{
    connect(mnuExit1, &QAction::triggered, this, &frmMain::mnuExit1_Click);
    connect(cmdNav1, &QPushButton::clicked, this, [this] { cmdNav_Click(1); });
    connect(updateDictionaryButton, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(mnuImport, &QAction::triggered, this, &frmMain::mnuImport_Click);
    connect(mnuPreview, &QAction::triggered, this, &frmMain::mnuPreview_Click);
    connect(mnuExportJournal, &QAction::triggered, this, &frmMain::mnuExportJournal_Click);
    connect(mnuImportJournal, &QAction::triggered, this, &frmMain::mnuImportJournal_Click);
    connect(mnuRestoreBackup, &QAction::triggered, this, &frmMain::mnuRestoreBackup_Click);
    connect(mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(mnuOnline, &QAction::triggered, this, &frmMain::mnuOnline_Click);
    connect(mnuVisit, &QAction::triggered, this, &frmMain::mnuVisit_Click);
    connect(mnuUpdate, &QAction::triggered, this, &frmMain::mnuUpdate_Click);
    connect(mnuDonate, &QAction::triggered, this, &frmMain::mnuDonate_Click);
    connect(donateButton, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(coBrandLink, &LinkLabel::clicked, this, &frmMain::Label4_Click);
    connect(downloadLink, &LinkLabel::clicked, this, &frmMain::Label5_Click);
    connect(homePageLink, &LinkLabel::clicked, this, &frmMain::Label6_Click);
    connect(arrangeToggle, &QPushButton::clicked, this, &frmMain::Check1_Click);

    connect(tvDreams, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { tvDreams_NodeClick(node); });
    connect(tvDreams, &JournalTree::nodeReachedByKey, this, &frmMain::tvDreams_NodeClick);
    connect(tvDreams, &JournalTree::nodeRequested, this, &frmMain::onNodeRequested);
    connect(tvDreams, &QTreeWidget::itemExpanded, this, &frmMain::tvDreams_Expand);
    connect(tvDreams, &JournalTree::keyReleased, this, &frmMain::tvDreams_KeyUp);
    tvDreams->setLeaveGuard([this] { return hasUnsavedChanges(); });
    connect(cmdAnalyze, &QPushButton::clicked, this, &frmMain::cmdAnalyze_Click);
    connect(lvKeywords, &QTreeWidget::currentItemChanged, this, &frmMain::showChosenSymbol);
    connect(cmdPrint, &QPushButton::clicked, this, &frmMain::cmdPrint_Click);
    connect(cmdNewJournal, &QPushButton::clicked, this, &frmMain::cmdNewJournal_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMain::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmMain::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMain::cmdCancel_Click);

    connect(mnuFind, &QAction::triggered, searchPanel, &SearchPanel::focusField);
    connect(mnuCheckIndex, &QAction::triggered, this, &frmMain::mnuCheckIndex_Click);
    connect(searchPanel, &SearchPanel::resultChosen, this, &frmMain::searchResultChosen);
    connect(searchPanel, &SearchPanel::searchingChanged, this, &frmMain::searchingChanged);
    searchPanel->setLeaveGuard([this] { return maybeSave(); });
}

// Standard keys beside the designed access keys, which stay as they are. Menu commands show
// their keys in the menu; a button's key shows in its tooltip and presses it only while it is
// enabled.
void frmMain::addShortcuts()
{
    mnuImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuExit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuOnline->setShortcut(QKeySequence(Qt::Key_F1));
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    updateDictionaryButton->setToolTip(QStringLiteral("Update the dream dictionary (Ctrl+I)"));

    const auto pressWith = [this](QPushButton* pressed, const QList<QKeySequence>& keys,
                                  const QString& what) {
        auto* action = new QAction(what, this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, pressed, [pressed] { pressed->click(); });
        addAction(action);
        pressed->setToolTip(
            QStringLiteral("%1 (%2)").arg(what, keys.first().toString(QKeySequence::NativeText)));
    };
    pressWith(cmdNewJournal, {QKeySequence(Qt::CTRL | Qt::Key_N)},
              QStringLiteral("Start a new journal entry"));
    pressWith(cmdSave, {QKeySequence(Qt::CTRL | Qt::Key_S)},
              QStringLiteral("Save or update this entry"));
    pressWith(cmdPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)}, QStringLiteral("Print this entry"));
    pressWith(cmdAnalyze,
              {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
              QStringLiteral("Analyze this dream"));

    // The date in one key from anywhere: the picker hands its focus to the month list.
    auto* toDate = new QAction(QStringLiteral("Go to the journal date"), this);
    toDate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(toDate, &QAction::triggered, this,
            [this] { ucDTP->setFocus(Qt::ShortcutFocusReason); });
    addAction(toDate);
    // The name and text boxes would take Ctrl+D as "delete a character" on this desktop.
    txtJournalName->installEventFilter(this);
    rtbJournalText->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The editor is enabled as an entry is shown or begun: the marks take the dictionary then.
    if (watched == rtbJournalText && event->type() == QEvent::EnabledChange &&
        rtbJournalText->isEnabled())
        refreshSymbolMarks();
    if (watched == lvKeywords->viewport() && event->type() == QEvent::Resize)
        fitMeaningColumn();
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_D))
            return true; // not taken by the box, so the window's shortcut runs
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::tell(const QString& text)
{
    statusBar()->showMessage(text, 10000);
}

void frmMain::clearResults()
{
    lvKeywords->clear();
    lblMeaning->clear();
}

// The meaning column takes what the list's width leaves, never less than it was given at load.
void frmMain::fitMeaningColumn()
{
    const int left = lvKeywords->viewport()->width() - lvKeywords->columnWidth(0);
    if (left > m_meaningWidth)
        lvKeywords->setColumnWidth(1, left);
    else if (m_meaningWidth > 0)
        lvKeywords->setColumnWidth(1, m_meaningWidth);
}

// A chosen symbol: its whole meaning under the list, and the dream shown where it first occurs.
void frmMain::showChosenSymbol(QTreeWidgetItem* row)
{
    if (!row) {
        lblMeaning->clear();
        return;
    }
    lblMeaning->setText(row->text(0) + QStringLiteral(": ") + row->text(1));
    const KeywordMatcher matcher(QStringList{row->text(0)});
    const std::vector<KeywordMatch> found = matcher.findAll(rtbJournalText->toPlainText());
    if (found.empty())
        return;
    QTextCursor cursor(rtbJournalText->document());
    cursor.setPosition(int(found.front().start));
    cursor.setPosition(int(found.front().start + found.front().length), QTextCursor::KeepAnchor);
    rtbJournalText->setTextCursor(cursor);
    rtbJournalText->ensureCursorVisible();
}

QString frmMain::entryTitle(qint64 id)
{
    const QTreeWidgetItem* node = nodeByKey(QLatin1Char('~') + QString::number(id));
    return node ? node->text(0) : QString();
}

void frmMain::Form_Load()
{
    ShowUpdateReminder();
    ArrangeByDate = true;
    loadTreeReportingFailure();
    // Plus, not minus: the meaning column runs a little past the list's right edge.
    lvKeywords->setColumnWidth(1, Twips::px(9135) - lvKeywords->columnWidth(0) + Twips::px(350));
    m_meaningWidth = lvKeywords->columnWidth(1);
    cdlg = OpenFileRequest{QString(), QStringLiteral("Dream Keywords Update Files (*.udj)"), true};
}

// Runs before the window is shown, so its question has no window to sit over.
void frmMain::ShowUpdateReminder()
{
    WebLinks::ShowUpdateReminder(m_platform);
}

void frmMain::reportError(const QString& text)
{
    m_platform.messages.show(this, MessageBoxRequest{text, AppInfo::applicationTitle(),
                                                     QMessageBox::Warning, QMessageBox::Ok,
                                                     QMessageBox::Ok});
}

// A journal that cannot be read still leaves a usable window, with the reason shown.
bool frmMain::reportingTreeFailure(const std::function<void()>& load)
{
    try {
        load();
        return true;
    } catch (const DbError& error) {
        reportError(QStringLiteral("The journal could not be shown completely.\n\n%1")
                        .arg(error.message()));
        return false;
    }
}

void frmMain::loadTreeReportingFailure()
{
    reportingTreeFailure([this] { LoadDreamTree(ArrangeByDate); });
}

// Keys name their place ("_2008", "_2008_3"), so a node is found by walking down to it; an
// entry's month is looked up in the journal. A year not read yet is read on the way.
QTreeWidgetItem* frmMain::nodeByKey(const QString& key)
{
    QTreeWidgetItem* root = tvDreams->root();
    if (!root || key == JournalTree::keyOf(root))
        return root;
    QTreeWidgetItem* node = nullptr;
    reportingTreeFailure([&] {
        QString monthKey = key;
        if (key.startsWith(QLatin1Char('~'))) {
            const auto place = m_outline.placeOf(key.mid(1).toLongLong());
            if (!place)
                return;
            monthKey = QLatin1Char('_') % QString::number(place->year) % QLatin1Char('_') %
                       QString::number(place->month);
        } else if (!key.startsWith(QLatin1Char('_'))) {
            return;
        }
        QTreeWidgetItem* year =
            JournalTree::childByKey(root, monthKey.section(QLatin1Char('_'), 0, 1));
        if (!year || JournalTree::keyOf(year) == key) {
            node = year;
            return;
        }
        readYear(*year);
        QTreeWidgetItem* month = JournalTree::childByKey(year, monthKey);
        node = !month || monthKey == key ? month : JournalTree::childByKey(month, key);
    });
    return node;
}

// Rebuilds the tree down to its years, collapsed; a year's months and entries are read when it
// is first opened, or when one of their nodes is asked for, so a long journal costs what is
// looked at, not what it holds.
void frmMain::LoadDreamTree(const bool& arrangeByDate)
{
    tvDreams->showYears({}); // a failure below leaves just the root
    m_treeByDate = arrangeByDate;
    m_outline.reopen(); // each rebuild reads the file afresh
    tvDreams->showYears(m_outline.years());
}

// A read that fails leaves the year as it was, to be read when next opened.
void frmMain::readYear(QTreeWidgetItem& year)
{
    if (!JournalTree::isUnread(year))
        return;
    const qint64 number = JournalTree::keyOf(&year).mid(1).toLongLong();
    tvDreams->fillYear(year,
                       m_outline.months(number, m_treeByDate ? JournalOutline::Order::ByDay
                                                             : JournalOutline::Order::ByName));
}

void frmMain::tvDreams_Expand(QTreeWidgetItem* node)
{
    if (!JournalTree::isUnread(*node))
        return;
    const DatabaseAction action(m_db);
    const bool read = reportingTreeFailure([this, node] { readYear(*node); });
    if (!read)
        node->setExpanded(false); // so that opening it again tries again
}

void frmMain::Check1_Click()
{
    const DatabaseAction action(m_db);
    ArrangeByDate = !arrangeToggle->isChecked();
    // The node the user was at stays chosen and in view in the new arrangement.
    const QString current = JournalTree::keyOf(tvDreams->currentItem());
    const bool rebuilt = reportingTreeFailure([this] { LoadDreamTree(ArrangeByDate); });
    if (QTreeWidgetItem* node = !rebuilt || current.isEmpty() ? nullptr : nodeByKey(current)) {
        for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tvDreams->setCurrentItem(node);
        tvDreams->scrollToItem(node);
    }
    arrangeToggle->setText(arrangeToggle->isChecked() ? QStringLiteral("Arrange by Date")
                                                      : QStringLiteral("Arrange by Name"));
}

bool frmMain::ValidateJournalEntry()
{
    const auto refuse = [this](const QString& text, QWidget* control) {
        m_platform.messages.show(this, MessageBoxRequest{text, AppInfo::applicationTitle(),
                                                         QMessageBox::Warning, QMessageBox::Ok,
                                                         QMessageBox::Ok});
        control->setFocus(); // a disabled control does not take it: the focus stays
        return false;
    };
    if (isBlank(txtJournalName->text()))
        return refuse(QStringLiteral("Journal Name cannot be blank."), txtJournalName);
    if (isBlank(rtbJournalText->toPlainText()))
        return refuse(QStringLiteral("Journal Entry cannot be blank."), rtbJournalText);
    return true;
}

bool frmMain::ShowJournalEntry(const QString& key)
{
    const qint64 id = key.mid(1).toLongLong();
    Recordset& rs = m_db.rsDreams();
    bool shown = false;
    try {
        // What the journal holds now: another program may have written it since the last read.
        rs.requery();
        rs.setFilter({QStringLiteral("ID"), id});
        if (rs.eof())
            throw DbError(QStringLiteral("The entry is no longer in the journal."));
        clearResults();
        rtbJournalText->setExtraSelections({}); // the search's marks belong to the old text
        txtJournalName->setEnabled(true);
        txtJournalName->setText(rs.field(u"JournalName").toString());
        // A name longer than the box shows from its start, as it reads.
        txtJournalName->setCursorPosition(0);
        rtbJournalText->setEnabled(true);
        rtbJournalText->setPlainText(rs.field(u"JournalText").toString());
        ucDTP->setEnabled(true);
        const int year = rs.field(u"Year").toInt();
        const int month = rs.field(u"Month").toInt();
        const int day = rs.field(u"Day").toInt();
        const QDate date(year, month, day);
        m_storedDateShown = ucDTP->setValue(date);
        if (!m_storedDateShown) {
            // A day that does not exist (30 February) has no long form: named as in the tree.
            const QString named = date.isValid()
                                      ? QLocale().toString(date, QLocale::LongFormat)
                                      : QStringLiteral("%1-%2-%3").arg(month).arg(day).arg(year);
            reportError(QStringLiteral("The date of this entry (%1) cannot be shown: dates run "
                                       "from 1 January 1980 to 31 December 2099.")
                            .arg(named));
        }
        m_shownId = id;
        m_shownContents = editorContents();
        shown = true;
    } catch (const DbError& error) {
        reportError(
            QStringLiteral("The journal entry could not be shown.\n\n%1").arg(error.message()));
    }
    rs.clearFilter();
    return shown;
}

void frmMain::EnableJournalEditor(bool enabled)
{
    txtJournalName->setEnabled(enabled);
    rtbJournalText->setEnabled(enabled);
    ucDTP->setEnabled(enabled);
}

void frmMain::ClearJournalEditor()
{
    rtbJournalText->setEnabled(false);
    txtJournalName->clear();
    rtbJournalText->clear();
    rtbJournalText->setExtraSelections({});
    clearResults();
    // Today lies in the picker's range on any working clock; otherwise the date stays as it was.
    if (!ucDTP->setValue(m_platform.clock.today()))
        qWarning("Today's date is outside the date picker's range");
    m_shownId.reset();
}

void frmMain::tvDreams_NodeClick(QTreeWidgetItem* node)
{
    const DatabaseAction action(m_db);
    const QString key = JournalTree::keyOf(node);
    if (key.contains(QLatin1Char('~')) && ShowJournalEntry(key)) {
        cmdSave->setEnabled(true);
        cmdSave->setText(QStringLiteral("Upd&ate"));
        cmdDelete->setEnabled(true);
        // Showing a stored entry ends composing, so "Update" never stores a copy of it.
        cmdNewJournal->setEnabled(true);
        return;
    }
    ClearJournalEditor();
    cmdSave->setEnabled(false);
    EnableJournalEditor(false);
    cmdDelete->setEnabled(false);
}

void frmMain::tvDreams_KeyUp(int keyCode, Qt::KeyboardModifiers /*shift*/)
{
    // Pressing the button from code does nothing while it is disabled.
    if (keyCode == Qt::Key_Delete)
        cmdDelete->click();
}

void frmMain::cmdNewJournal_Click()
{
    if (!maybeSave())
        return;
    tvDreams->selectionModel()->clear();
    EnableJournalEditor(true);
    cmdNewJournal->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdSave->setText(QStringLiteral("S&ave"));
    cmdSave->setEnabled(true);
    cmdCancel->setEnabled(true);
    ClearJournalEditor();
    rtbJournalText->setEnabled(true);
    txtJournalName->setFocus();
}

void frmMain::cmdSave_Click()
{
    saveEditor();
}

bool frmMain::saveEditor()
{
    if (!ValidateJournalEntry())
        return false;
    const DatabaseAction action(m_db);
    if (!cmdNewJournal->isEnabled())
        return storeNewEntry();
    if (m_shownId)
        return storeShownEntry();
    return false;
}

void frmMain::writeEditorInto(Recordset& rs, bool withDate)
{
    rs.setField(u"JournalName", txtJournalName->text());
    rs.setField(u"JournalText", rtbJournalText->toPlainText());
    if (!withDate)
        return;
    const QDate date = ucDTP->Value();
    rs.setField(u"Year", date.year());
    rs.setField(u"Month", date.month());
    rs.setField(u"Day", date.day());
}

// A failed write changes nothing the user sees: the editor, the buttons and the tree stay.
bool frmMain::storeNewEntry()
{
    Recordset& rs = m_db.rsDreams();
    qint64 id = 0;
    bool symbolsIndexed = false;
    try {
        rs.addNew();
        writeEditorInto(rs, true);
        symbolsIndexed = writeWithSymbols([&] {
            rs.update();
            id = rs.field(u"id").toLongLong();
            return id;
        });
    } catch (const DbError& error) {
        rs.cancelUpdate(); // drops the unsaved row without reading
        reportError(
            QStringLiteral("The journal entry could not be saved.\n\n%1").arg(error.message()));
        return false;
    }
    showStored(id, symbolsIndexed);
    tell(QStringLiteral("Saved %1.").arg(entryTitle(id)));
    return true;
}

bool frmMain::storeShownEntry()
{
    Recordset& rs = m_db.rsDreams();
    const qint64 id = *m_shownId;
    // A stored date the picker could not show stays as stored unless the user picked another.
    const bool withDate = m_storedDateShown || ucDTP->Value() != m_shownContents.date;
    bool symbolsIndexed = false;
    try {
        rs.requery();
        rs.setFilter({QStringLiteral("ID"), id});
        if (rs.eof())
            throw DbError(QStringLiteral("The entry is no longer in the journal."));
        writeEditorInto(rs, withDate);
        symbolsIndexed = writeWithSymbols([&] {
            rs.update();
            return id;
        });
    } catch (const DbError& error) {
        rs.clearFilter();
        reportError(
            QStringLiteral("The journal entry could not be saved.\n\n%1").arg(error.message()));
        return false;
    }
    rs.clearFilter();
    m_storedDateShown = m_storedDateShown || withDate;
    showStored(id, symbolsIndexed);
    tell(QStringLiteral("Updated %1.").arg(entryTitle(id)));
    return true;
}

void frmMain::showStored(qint64 id, bool symbolsIndexed)
{
    requeryJournal();
    loadTreeReportingFailure();
    if (QTreeWidgetItem* node = nodeByKey(QLatin1Char('~') + QString::number(id)))
        selectAndExpand(node);
    cmdNewJournal->setEnabled(true);
    cmdDelete->setEnabled(true);
    cmdSave->setText(QStringLiteral("Upd&ate"));
    m_shownId = id;
    m_shownContents = editorContents();
    searchPanel->refresh(id);
    discardDraft();
    indexSymbolsOf(id, symbolsIndexed);
}

void frmMain::requeryJournal()
{
    try {
        m_db.rsDreams().requery();
    } catch (const DbError& error) {
        reportError(
            QStringLiteral("The journal could not be read again.\n\n%1").arg(error.message()));
    }
}

void frmMain::selectAndExpand(QTreeWidgetItem* node)
{
    tvDreams->setCurrentItem(node);
    node->setExpanded(true);
    tvDreams->scrollToItem(node);
}

void frmMain::cmdDelete_Click()
{
    const QList<QTreeWidgetItem*> selected = tvDreams->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* node = selected.first();
    const QString key = JournalTree::keyOf(node);
    if (!key.contains(QLatin1Char('~')))
        return;
    const QString title = node->text(0);
    const QString monthKey = JournalTree::keyOf(node->parent());
    const QString yearKey =
        node->parent() ? JournalTree::keyOf(node->parent()->parent()) : QString();

    const QMessageBox::StandardButton answer = m_platform.messages.show(
        this,
        MessageBoxRequest{QStringLiteral("Are you sure you want to delete this journal entry ?"),
                          AppInfo::applicationTitle(), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
    if (answer != QMessageBox::Yes)
        return;

    const DatabaseAction action(m_db);
    Recordset& rs = m_db.rsDreams();
    const qint64 id = key.mid(1).toLongLong();
    bool symbolsIndexed = false;
    try {
        rs.requery();
        rs.setFilter({QStringLiteral("ID"), id});
        if (rs.eof())
            throw DbError(QStringLiteral("The entry is no longer in the journal."));
        symbolsIndexed = writeWithSymbols([&] {
            rs.remove();
            return id;
        });
    } catch (const DbError& error) {
        rs.clearFilter();
        reportError(
            QStringLiteral("The journal entry could not be deleted.\n\n%1").arg(error.message()));
        return;
    }
    rs.clearFilter();
    indexSymbolsOf(id, symbolsIndexed);
    requeryJournal();
    EnableJournalEditor(false);
    ClearJournalEditor();
    discardDraft(); // whatever was changed in the entry went with it
    loadTreeReportingFailure();
    QTreeWidgetItem* position = nodeByKey(monthKey);
    if (!position)
        position = nodeByKey(yearKey);
    if (!position)
        position = tvDreams->topLevelItem(0);
    if (position)
        selectAndExpand(position);
    searchPanel->refresh(std::nullopt);
    tell(QStringLiteral("Deleted %1.").arg(title));
}

void frmMain::cmdCancel_Click()
{
    cmdNewJournal->setEnabled(true);
    cmdDelete->setEnabled(false);
    ClearJournalEditor();
    cmdSave->setEnabled(false);
    EnableJournalEditor(false);
    tvDreams->selectionModel()->clear();
    cmdCancel->setEnabled(false);
    discardDraft();
}

frmMain::EditorContents frmMain::editorContents() const
{
    return {txtJournalName->text(), rtbJournalText->toPlainText(), ucDTP->Value()};
}

bool frmMain::hasUnsavedChanges() const
{
    if (!cmdNewJournal->isEnabled())
        return !txtJournalName->text().isEmpty() || !rtbJournalText->toPlainText().isEmpty();
    return m_shownId && editorContents() != m_shownContents;
}

bool frmMain::maybeSave()
{
    if (!hasUnsavedChanges())
        return true;
    const QMessageBox::StandardButton answer = m_platform.messages.show(
        this, MessageBoxRequest{QStringLiteral("Save changes to this journal entry?"),
                                AppInfo::applicationTitle(), QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes});
    if (answer == QMessageBox::Yes)
        return saveEditor();
    if (answer == QMessageBox::No)
        discardDraft();
    return answer == QMessageBox::No;
}

// A move in the tree that waited for the question: carried out by key, since saving rebuilds
// the tree and the node asked for is then a new item.
void frmMain::onNodeRequested(QTreeWidgetItem* node)
{
    const QString key = JournalTree::keyOf(node);
    if (!maybeSave())
        return;
    const DatabaseAction action(m_db);
    QTreeWidgetItem* target = nodeByKey(key);
    if (!target)
        return;
    tvDreams->setCurrentItem(target);
    tvDreams->scrollToItem(target);
    tvDreams_NodeClick(target);
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The desktop's frame is known now: the whole window, frame included, stays on the screen.
    if (!event->spontaneous())
        fitOnScreen(*this);
    // Asked once the window stands, so the question has the journal behind it.
    if (!m_draftOffered) {
        m_draftOffered = true;
        QMetaObject::invokeMethod(this, &frmMain::offerDraft, Qt::QueuedConnection);
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    WindowMemory(m_platform.settings, QStringLiteral("MainWindow")).save(*this, memoryParts());
    if (m_symbolsWindow)
        m_symbolsWindow->close(); // remembers where it was left
    archive().backUpOnClose();
    event->accept();
}

void frmMain::mnuExit1_Click()
{
    close();
}

void frmMain::cmdNav_Click(int /*index*/)
{
    close();
}

void frmMain::Command1_Click()
{
    mnuImport_Click();
}

void frmMain::mnuImport_Click()
{
    // Several files chosen at once are offered one after another.
    const QStringList files = m_platform.files.getOpenFileNames(this, cdlg);
    for (const QString& file : files)
        importUpdateFile(file);
}

void frmMain::importUpdateFile(const QString& fileName)
{
    frmKeyUpdate::importFile(m_db, m_platform, fileName, this, [this](int added) {
        tell(added == 1 ? QStringLiteral("Added 1 keyword to the dream dictionary.")
                        : QStringLiteral("Added %1 keywords to the dream dictionary.").arg(added));
        if (rtbJournalText->isEnabled())
            refreshSymbolMarks(); // the new keywords are marked at once
        // Where the journal has a symbol index, the new keywords are looked for in it.
        m_indexer->catchUp(false);
    });
}

int frmMain::FindReplace(QTextEdit& pRTBName, const QString& pstrReplaceThis)
{
    const KeywordMatcher matcher(QStringList{pstrReplaceThis});
    const std::vector<KeywordMatch> matches = matcher.findAll(pRTBName.toPlainText());
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    ranges.reserve(matches.size());
    for (const KeywordMatch& match : matches)
        ranges.emplace_back(match.start, match.length);
    // Marking goes through a cursor of its own: the box's selection is not moved.
    setMarked(pRTBName, ranges, true);
    return static_cast<int>(matches.size());
}

// Marks every dictionary keyword found in the dream and lists each matching record once, in
// dictionary order. One matcher over the whole dictionary reads the text once; it is built
// again only when the dictionary changed.
void frmMain::cmdAnalyze_Click()
{
    const DatabaseAction action(m_db);
    const DreamDictionary* const current = currentDictionary();
    if (!current)
        return; // the results of an earlier analysis stay, as does the text
    const DreamDictionary& dictionary = *current;

    // A long dream takes a while, most of it for laying the marked text out again, which Qt does
    // in one go. The dialog appears once the steps so far predict more than a second in all; each
    // value is where a step usually ends as a share of the whole.
    QProgressDialog progress(QStringLiteral("Analyzing this dream…"), QString(), 0, 100, this);
    progress.setObjectName(QStringLiteral("prgAnalysis"));
    progress.setWindowTitle(AppInfo::windowCaption());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    progress.setValue(0);

    clearResults();
    const QString text = rtbJournalText->toPlainText();
    const DreamDictionary::Analysis found = dictionary.analyse(text);
    progress.setValue(4);

    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(found.records.size()));
    for (const int record : found.records) {
        auto* row = new QTreeWidgetItem(
            QStringList{dictionary.keyword(record), dictionary.description(record)});
        // The meaning runs past the column's edge; the whole of it shows on hovering.
        row->setToolTip(1, dictionary.description(record));
        rows.append(row);
    }
    lvKeywords->addTopLevelItems(rows);
    // A dialog that has just appeared is drawn here, before the long step: a shown modal
    // progress dialog lets events run on each new value. Nothing below reads the dictionary.
    progress.setValue(5);

    // The marks of an earlier analysis go first; all formatting is one edit block.
    QTextCursor cursor(rtbJournalText->document());
    cursor.beginEditBlock();
    setMarked(*rtbJournalText, {{0, text.size()}}, false);
    setMarked(*rtbJournalText, found.marks, true);
    cursor.endEditBlock();
    progress.setValue(85);

    // The whole text is left selected.
    QTextCursor all(rtbJournalText->document());
    all.select(QTextCursor::Document);
    rtbJournalText->setTextCursor(all);
    progress.setValue(100);
    const std::size_t symbols = found.records.size();
    tell(symbols == 0   ? QStringLiteral("No symbols found in this dream.")
         : symbols == 1 ? QStringLiteral("Found 1 symbol in this dream.")
                        : QStringLiteral("Found %1 symbols in this dream.").arg(symbols));
}

// The dictionary as stored now. When it cannot be read again, the analysis goes on with it as last
// read, without a message; when it was never read, the user is told why and null returned.
const DreamDictionary* frmMain::currentDictionary()
{
    try {
        return &storedDictionary();
    } catch (const DbError& error) {
        reportError(QStringLiteral("The dream could not be analysed.\n\n%1").arg(error.message()));
        return nullptr;
    }
}

const DreamDictionary& frmMain::storedDictionary()
{
    Recordset& rsKeywords = m_db.rsKeywords();
    try {
        rsKeywords.requery();
    } catch (const DbError& error) {
        if (rsKeywords.loadCount() == 0)
            throw;
        qWarning("The dictionary could not be read again: %s", error.what());
    }
    if (!m_dictionary)
        m_dictionary = std::make_unique<DictionaryCache>(rsKeywords);
    return m_dictionary->current();
}

// What the window shows of the entry, as it is to be printed: the text with the marks the box
// shows and, after an analysis, the keywords found.
EntryToPrint frmMain::entryToPrint() const
{
    EntryToPrint entry{txtJournalName->text(),
                       ucDTP->Value(),
                       rtbJournalText->toPlainText(),
                       {},
                       markedRanges(*rtbJournalText->document())};
    for (int i = 0; i < lvKeywords->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvKeywords->topLevelItem(i);
        entry.keywords.append({row->text(0), row->text(1)});
    }
    return entry;
}

// Prints what the window shows. A cancelled or failed print says nothing.
void frmMain::cmdPrint_Click()
{
    // The page size defaults to the one of the user's locale.
    QPrinter printer(QPrinter::HighResolution);
    if (!printEntry(this, m_platform.printing, printer, entryToPrint()))
        return;
    tell(QStringLiteral("Printed to %1.")
             .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                     : printer.outputFileName()));
}

void frmMain::mnuPreview_Click()
{
    previewEntry(this, m_platform.printing, entryToPrint());
}

JournalArchive frmMain::archive()
{
    return JournalArchive(m_db, m_platform, this, [this](const QString& text) { tell(text); });
}

void frmMain::mnuExportJournal_Click()
{
    archive().exportJournal();
}

// The tree and a search in progress show the dreams added; the editor keeps what it shows.
void frmMain::mnuImportJournal_Click()
{
    if (!archive().importJournal())
        return;
    requeryJournal();
    loadTreeReportingFailure();
    searchPanel->refresh(m_shownId);
}

// The entry the editor showed may not be in the restored journal: nothing is shown after it. A
// copy made before the journal had its search index gets one now.
void frmMain::mnuRestoreBackup_Click()
{
    if (!maybeSave() || !archive().restoreFromBackup())
        return;
    cmdCancel_Click();
    requeryJournal();
    loadTreeReportingFailure();
    prepareSearch();
    searchPanel->refresh(std::nullopt);
}

// Makes the journal's search index where it is missing (an existing journal, the first time),
// showing progress when that takes a while. Where it cannot be made, the journal is searched by
// reading it, and the search says so.
void frmMain::prepareSearch()
{
    Connection& journal = m_db.cnDreams();
    JournalSearch::Method method = JournalSearch::fullTextAvailable(journal)
                                       ? JournalSearch::Method::Index
                                       : JournalSearch::Method::Scan;
    QString note = method == JournalSearch::Method::Scan
                       ? QStringLiteral("searched without an index: this SQLite has no FTS5")
                       : QString();
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    try {
        const DatabaseAction action(m_db);
        JournalSearch::prepare(journal, method, [&](qint64 done, qint64 total) {
            if (!progress && clock.elapsed() > 500) {
                progress = std::make_unique<QProgressDialog>(
                    QStringLiteral("Preparing the journal for searching…"), QString(), 0, 100,
                    this);
                progress->setWindowTitle(AppInfo::windowCaption());
                progress->setMinimumDuration(0);
            }
            if (progress)
                progress->setValue(total > 0 ? int(done * 100 / total) : 100);
        });
    } catch (const DbError& error) {
        qWarning("The search index could not be made: %s", qPrintable(error.message()));
        method = JournalSearch::Method::Scan;
        note = QStringLiteral("searched without an index: %1").arg(error.message());
    }
    m_search = std::make_unique<JournalSearch>(journal, method);
    searchPanel->setSearch(m_search.get(), note);
}

void frmMain::searchResultChosen(qint64 id)
{
    QTreeWidgetItem* node = nodeByKey(QLatin1Char('~') + QString::number(id));
    if (!node) {
        reportError(QStringLiteral("The journal entry could not be shown.\n\nThe entry is no "
                                   "longer in the journal."));
        searchPanel->refresh(m_shownId);
        return;
    }
    // The tree, hidden behind the results, follows: it shows this entry when it comes back.
    tvDreams->setCurrentItem(node);
    tvDreams_NodeClick(node);
    if (m_shownId == id)
        markSearchHits();
}

// The search's hits in the shown text, marked apart from the analysis's bold: a background that
// is no part of the text, so it is never stored or printed, and goes with the search.
void frmMain::markSearchHits()
{
    QTextCharFormat hit;
    hit.setBackground(QColor(0xff, 0xd5, 0x4f));
    hit.setForeground(QColor(Qt::black));
    QList<QTextEdit::ExtraSelection> marks;
    const SearchQuery::Ranges hits = searchPanel->query().hitsIn(rtbJournalText->toPlainText());
    for (const auto& [start, length] : hits) {
        QTextCursor cursor(rtbJournalText->document());
        cursor.setPosition(int(start));
        cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
        marks.append({cursor, hit});
    }
    rtbJournalText->setExtraSelections(marks);
    if (!hits.empty()) {
        QTextCursor first(rtbJournalText->document());
        first.setPosition(int(hits.front().first));
        rtbJournalText->setTextCursor(first);
        rtbJournalText->ensureCursorVisible();
    }
}

void frmMain::searchingChanged(bool searching)
{
    tvDreams->setVisible(!searching);
    if (searching)
        return;
    rtbJournalText->setExtraSelections({});
    if (QTreeWidgetItem* node = tvDreams->currentItem()) {
        for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        tvDreams->scrollToItem(node);
    }
    if (searchPanel->isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget())
        tvDreams->setFocus(Qt::OtherFocusReason);
}

void frmMain::mnuCheckIndex_Click()
{
    if (m_search->method() == JournalSearch::Method::Scan) {
        m_platform.messages.show(
            this, MessageBoxRequest{QStringLiteral("The journal has no search index here: it is "
                                                   "searched by reading every entry."),
                                    AppInfo::applicationTitle(), QMessageBox::Information,
                                    QMessageBox::Ok, QMessageBox::Ok});
        return;
    }
    QString text;
    try {
        const DatabaseAction action(m_db);
        if (JournalSearch::indexIsSound(m_db.cnDreams())) {
            text = QStringLiteral("The search index is sound.");
        } else {
            JournalSearch::rebuild(m_db.cnDreams());
            text = QStringLiteral("The search index was damaged. It has been made again from the "
                                  "journal's entries.");
        }
    } catch (const DbError& error) {
        reportError(
            QStringLiteral("The search index could not be checked.\n\n%1").arg(error.message()));
        return;
    }
    searchPanel->refresh(m_shownId);
    m_platform.messages.show(this, MessageBoxRequest{text, AppInfo::applicationTitle(),
                                                     QMessageBox::Information, QMessageBox::Ok,
                                                     QMessageBox::Ok});
}

namespace {

const QString markSymbolsSetting = QStringLiteral("MarkSymbolsWhileWriting");

} // namespace

DreamHighlighter& frmMain::highlighter()
{
    // Made by whichever of the symbols and the spelling is built first; the other adds to it.
    if (!m_highlighter)
        m_highlighter = new DreamHighlighter(*rtbJournalText);
    return *m_highlighter;
}

void frmMain::buildSymbols()
{
    m_symbolMarks = &highlighter().addSource(std::make_unique<SymbolMarks>());
    const QVariant marking = m_platform.settings.value(markSymbolsSetting);
    m_symbolMarks->setEnabled(!marking.isValid() || marking.toBool());

    // Between the Search and Help menus.
    mnuView = named(new QMenu(QStringLiteral("&View"), this), "mnuView");
    // After Search, before the Spelling menu where there is one, then Help.
    menuBar()->insertMenu(mnuSpelling ? mnuSpelling->menuAction() : mnuHelp->menuAction(), mnuView);
    mnuMarkSymbols =
        named(mnuView->addAction(QStringLiteral("&Mark Symbols While Writing")), "mnuMarkSymbols");
    mnuMarkSymbols->setCheckable(true);
    mnuMarkSymbols->setChecked(m_symbolMarks->isEnabled());
    connect(mnuMarkSymbols, &QAction::toggled, this, &frmMain::mnuMarkSymbols_Click);
    named(mnuView->addSeparator(), "mnuViewSep");
    mnuSymbols = named(mnuView->addAction(QStringLiteral("&Symbols")), "mnuSymbols");
    mnuSymbols->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(mnuSymbols, &QAction::triggered, this, &frmMain::mnuSymbols_Click);
    mnuRelated = named(mnuView->addAction(QStringLiteral("&Related Dreams")), "mnuRelated");
    mnuRelated->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(mnuRelated, &QAction::triggered, this, &frmMain::mnuRelated_Click);
    connect(cmdRelated, &QPushButton::clicked, this, &frmMain::mnuRelated_Click);
    cmdRelated->setToolTip(QStringLiteral("Dreams sharing the most of this dream's symbols (%1)")
                               .arg(mnuRelated->shortcut().toString(QKeySequence::NativeText)));

    m_indexer = std::make_unique<SymbolIndexer>(m_db.cnDreams().path(), m_db.cnKeywords().path());
    connect(m_indexer.get(), &SymbolIndexer::progressed, this, &frmMain::symbolIndexing);
    connect(m_indexer.get(), &SymbolIndexer::finished, this, &frmMain::symbolIndexDone);
    connect(m_indexer.get(), &SymbolIndexer::failed, this, [this](const QString& message) {
        statusBar()->removeWidget(symbolProgress);
        tell(QStringLiteral("The symbol index could not be brought up to date: %1").arg(message));
    });

    symbolProgress = named(new QWidget(statusBar()), "symbolProgress");
    auto* progressRow = new QHBoxLayout(symbolProgress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(new QLabel(QStringLiteral("Indexing symbols"), symbolProgress));
    prgSymbolIndex = named(new QProgressBar(symbolProgress), "prgSymbolIndex");
    prgSymbolIndex->setRange(0, 100);
    prgSymbolIndex->setMaximumWidth(Twips::px(2000));
    progressRow->addWidget(prgSymbolIndex);
    auto* cancel = named(new QToolButton(symbolProgress), "cmdCancelSymbolIndex");
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setAutoRaise(true);
    // No taller than a line of the status bar.
    const int line = statusBar()->fontMetrics().height();
    prgSymbolIndex->setMaximumHeight(line);
    cancel->setMaximumHeight(line + 2);
    cancel->setToolTip(QStringLiteral("Stop indexing; it goes on when the symbols are next "
                                      "asked for"));
    progressRow->addWidget(cancel);
    connect(cancel, &QToolButton::clicked, m_indexer.get(), &SymbolIndexer::cancel);
    // In the status bar only while indexing, so that the window keeps its designed size.
    symbolProgress->hide();
}

std::shared_ptr<const SymbolDictionary> frmMain::symbolDictionary()
{
    const DreamDictionary* dictionary = dictionaryQuietly();
    if (!dictionary)
        return nullptr;
    if (!m_symbolDictionary || m_dictionary->builds() != m_symbolDictionaryBuild) {
        m_symbolDictionary = std::make_shared<const SymbolDictionary>(*dictionary);
        m_symbolDictionaryBuild = m_dictionary->builds();
    }
    return m_symbolDictionary;
}

void frmMain::mnuSymbols_Click()
{
    if (!m_symbolsWindow) {
        m_symbolsWindow = new frmSymbols(
            m_db, m_platform, *m_indexer, [this] { return symbolDictionary(); }, this);
        connect(m_symbolsWindow, &frmSymbols::dreamActivated, this, &frmMain::symbolDreamChosen);
    }
    m_symbolsWindow->show();
    m_symbolsWindow->raise();
    m_symbolsWindow->activateWindow();
}

void frmMain::mnuRelated_Click()
{
    if (!rtbJournalText->isEnabled()) {
        m_platform.messages.show(
            this, MessageBoxRequest{QStringLiteral("Show or write a dream first: its related "
                                                   "dreams are those sharing its symbols."),
                                    AppInfo::applicationTitle(), QMessageBox::Information,
                                    QMessageBox::Ok, QMessageBox::Ok});
        return;
    }
    if (!m_relatedWindow) {
        m_relatedWindow = new frmRelated(
            m_db, *m_indexer, [this] { return symbolDictionary(); }, this);
        connect(m_relatedWindow, &frmRelated::dreamActivated, this, &frmMain::symbolDreamChosen);
    }
    const QString name = txtJournalName->text().trimmed();
    m_relatedWindow->showFor(name.isEmpty() ? QStringLiteral("this dream") : name,
                             rtbJournalText->toPlainText(), m_shownId);
}

void frmMain::symbolDreamChosen(qint64 id)
{
    raise();
    activateWindow();
    if (!maybeSave())
        return;
    const DatabaseAction action(m_db);
    QTreeWidgetItem* node = nodeByKey(QLatin1Char('~') + QString::number(id));
    if (!node) {
        reportError(QStringLiteral("The journal entry could not be shown.\n\nThe entry is no "
                                   "longer in the journal."));
        return;
    }
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tvDreams->setCurrentItem(node);
    tvDreams->scrollToItem(node);
    tvDreams_NodeClick(node);
}

bool frmMain::writeWithSymbols(const std::function<qint64()>& write)
{
    AtomicTransaction transaction(m_db.cnDreams());
    bool written = false;
    try {
        const qint64 id = write();
        written = true;
        std::shared_ptr<const SymbolDictionary> dictionary; // kept while it is used
        const auto vocabulary = [&]() -> const SymbolVocabulary* {
            dictionary = symbolDictionary();
            return dictionary ? &dictionary->vocabulary() : nullptr;
        };
        const bool indexed = SymbolIndex::indexWithinTransaction(m_db.cnDreams(), vocabulary, {id});
        transaction.commit();
        return indexed;
    } catch (const DbError&) {
        if (written)
            requeryJournal(); // the row the recordset holds now was not stored after all
        throw;
    }
}

void frmMain::indexSymbolsOf(qint64 id, bool indexedWithWrite)
{
    if (!indexedWithWrite) {
        m_indexer->indexEntries({id});
        return;
    }
    // The indexer is not needed: an open Symbols window reads what the write indexed.
    if (m_symbolsWindow && m_symbolsWindow->isVisible())
        m_symbolsWindow->refresh();
}

void frmMain::symbolIndexing(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total)
        return;
    prgSymbolIndex->setValue(int(done * 100 / total));
    if (symbolProgress->isHidden()) {
        statusBar()->addPermanentWidget(symbolProgress);
        symbolProgress->show();
    }
}

void frmMain::symbolIndexDone(bool /*complete*/, bool cancelled, bool /*changed*/)
{
    if (symbolProgress->isHidden())
        return;
    statusBar()->removeWidget(symbolProgress);
    tell(cancelled ? QStringLiteral("Indexing symbols was stopped; it goes on when the symbols "
                                    "are next asked for.")
                   : QStringLiteral("The symbol index is up to date."));
}

const DreamDictionary* frmMain::dictionaryQuietly()
{
    try {
        return &storedDictionary();
    } catch (const DbError& error) {
        qWarning("The dictionary could not be read: %s", error.what());
        return nullptr;
    }
}

// Gives the marks the dictionary where it changed since they had it, and marks the text again.
void frmMain::refreshSymbolMarks()
{
    if (!m_symbolMarks->isEnabled())
        return;
    const DatabaseAction action(m_db);
    const DreamDictionary* dictionary = dictionaryQuietly();
    if (!dictionary ||
        (m_symbolMarks->hasDictionary() && m_dictionary->builds() == m_marksFromBuild))
        return;
    m_symbolMarks->setDictionary(*dictionary);
    m_marksFromBuild = m_dictionary->builds();
    m_highlighter->refresh();
}

void frmMain::mnuMarkSymbols_Click(bool checked)
{
    m_platform.settings.setValue(markSymbolsSetting, checked);
    m_symbolMarks->setEnabled(checked);
    if (checked && rtbJournalText->isEnabled())
        refreshSymbolMarks();
    m_highlighter->refresh();
}

void frmMain::mnuOnline_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenHelpPage();
}

void frmMain::mnuVisit_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenHomePage();
}

void frmMain::mnuUpdate_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenDownloadPage();
}

void frmMain::mnuDonate_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenDonationPage();
}

void frmMain::cmdReset_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenDonationPage();
}

void frmMain::Label4_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenCoBrandPage();
}

void frmMain::Label5_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenDownloadPage();
}

void frmMain::Label6_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenHomePage();
}

void frmMain::mnuAbout_Click()
{
    frmAbout about(m_platform, this);
    about.exec();
}

void frmMain::addSpelling()
{
    m_spelling = named(new Spelling(m_platform.settings, Spelling::defaultPersonalWordsPath(),
                                    SpellDictionaries::defaultFolders(), this),
                       "spelling");
    mnuSpelling = m_spelling->makeMenu(this);
    menuBar()->insertMenu(mnuHelp->menuAction(), mnuSpelling);
    // Children of the boxes, which own them.
    new LineEditSpelling(*txtJournalName, *m_spelling);
    new TextEditCorrections(*rtbJournalText, *m_spelling);
    highlighter().addSource(std::make_unique<SpellingMarks>(*m_spelling));
    connect(m_spelling, &Spelling::changed, this, [this] { highlighter().refresh(); });
    connect(m_spelling, &Spelling::failed, this, &frmMain::reportError);
}

void frmMain::watchForDrafts()
{
    m_drafts = named(new DraftWriter(m_db.folder(), this), "draftWriter");
    connect(m_drafts, &DraftWriter::failed, this, &frmMain::draftFailed);
    connect(m_drafts, &DraftWriter::succeeded, this, [this] { m_draftFailureTold = false; });
    // Not restarted by later keys: typing without a pause is kept every second all the same.
    m_draftTimer = new QTimer(this);
    m_draftTimer->setSingleShot(true);
    m_draftTimer->setInterval(1000);
    connect(m_draftTimer, &QTimer::timeout, this, &frmMain::keepDraft);
    connect(txtJournalName, &QLineEdit::textChanged, this, &frmMain::editorChanged);
    connect(rtbJournalText, &QTextEdit::textChanged, this, &frmMain::editorChanged);
    connect(ucDTP, &DatePicker::DateChanged, this, &frmMain::editorChanged);
}

void frmMain::editorChanged()
{
    if (!m_draftTimer->isActive())
        m_draftTimer->start();
}

// Typing back to what is stored leaves nothing to keep.
void frmMain::keepDraft()
{
    if (hasUnsavedChanges()) {
        m_drafts->save(draftOfEditor());
        m_draftKept = true;
    } else if (m_draftKept) {
        m_drafts->discard();
        m_draftKept = false;
    }
}

Draft frmMain::draftOfEditor() const
{
    Draft draft{std::nullopt, txtJournalName->text(), rtbJournalText->toPlainText(), ucDTP->Value(),
                true};
    if (cmdNewJournal->isEnabled() && m_shownId) {
        draft.entryId = *m_shownId;
        draft.dateChanged = draft.date != m_shownContents.date;
    }
    return draft;
}

void frmMain::discardDraft()
{
    m_draftTimer->stop();
    if (!m_draftKept)
        return;
    m_drafts->discard();
    m_draftKept = false;
}

// Typing goes on undisturbed: the failure is logged each time and told once in the status line,
// until drafts are kept again.
void frmMain::draftFailed(const QString& message)
{
    qWarning("The draft could not be kept: %s", qUtf8Printable(message));
    if (m_draftFailureTold)
        return;
    m_draftFailureTold = true;
    statusBar()->showMessage(
        QStringLiteral("What you type cannot be kept as a draft until it is saved. %1")
            .arg(message));
}

void frmMain::offerDraft()
{
    if (!QFileInfo::exists(DraftStore::pathIn(m_db.folder())))
        return;
    std::optional<Draft> draft;
    try {
        draft = DraftStore(m_db.folder()).load();
    } catch (const DbError& error) {
        reportError(QStringLiteral("The draft of a dream that was not saved could not be read. It "
                                   "is left as it is.\n\n%1")
                        .arg(error.message()));
        return;
    }
    if (!draft)
        return;
    const QMessageBox::StandardButton answer = m_platform.messages.show(
        this, MessageBoxRequest{
                  QStringLiteral("Velloran was closed before this dream was saved. Restore it?"),
                  AppInfo::applicationTitle(),
                  QMessageBox::Question,
                  QMessageBox::Yes | QMessageBox::Discard,
                  QMessageBox::Yes,
                  {{QMessageBox::Yes, QStringLiteral("&Restore")},
                   {QMessageBox::Discard, QStringLiteral("&Discard")}}});
    if (answer == QMessageBox::Yes) {
        restoreDraft(*draft);
        return;
    }
    m_drafts->discard();
    m_draftKept = false;
}

// The draft goes back into the editor unsaved, over the stored entry it changed where that is
// still in the journal, else as a new entry.
void frmMain::restoreDraft(const Draft& draft)
{
    bool overStored = false;
    if (draft.entryId) {
        if (QTreeWidgetItem* node = nodeByKey(QLatin1Char('~') + QString::number(*draft.entryId))) {
            for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
                parent->setExpanded(true);
            tvDreams->setCurrentItem(node);
            tvDreams->scrollToItem(node);
            tvDreams_NodeClick(node);
            overStored = m_shownId == draft.entryId;
        }
    }
    if (!overStored)
        cmdNewJournal_Click(); // asks nothing: the editor holds nothing unsaved yet
    txtJournalName->setText(draft.name);
    txtJournalName->setCursorPosition(0);
    rtbJournalText->setPlainText(draft.text);
    if ((!overStored || draft.dateChanged) && !ucDTP->setValue(draft.date))
        qWarning("The draft's date %s cannot be shown; the picker keeps its own",
                 qUtf8Printable(draft.date.toString(Qt::ISODate)));
    m_draftKept = true;
    // Where the user left off.
    rtbJournalText->moveCursor(QTextCursor::End);
    rtbJournalText->setFocus(Qt::OtherFocusReason);
    if (draft.entryId && !overStored)
        tell(QStringLiteral("The entry this draft changed is no longer in the journal: the draft "
                            "is restored as a new entry."));
}
