#pragma once

#include "journal/JournalOutline.h"
#include "platform/Platform.h"
#include "widgets/WindowMemory.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class Connection;
class Databases;
class DictionaryCache;
struct Draft;
class DraftWriter;
class DreamDictionary;
class JournalArchive;
class DreamHighlighter;
struct EntryToPrint;
class JournalSearch;
class JournalTree;
class LinkLabel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTextCharFormat;
class QTimer;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class Recordset;
class DatePicker;
class SearchPanel;
class Spelling;
class SymbolDictionary;
class SymbolIndexer;
class SymbolMarks;
class frmRelated;
class frmSymbols;

// The main window: the journal tree on the left, the entry editor on the right, the analysis
// results below it, the links and the menus.
class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its load sequence; the caller shows it.
    frmMain(Databases& databases, Platform platform, QWidget* parent = nullptr);
    ~frmMain() override;
    Q_DISABLE_COPY_MOVE(frmMain)

    // Rebuilds the journal tree, entries within a month by day or by name: the root and its
    // years, whose months and entries are read when a year is first opened or a node under it is
    // asked for. Throws DbError; nodes added before a failure stay.
    void LoadDreamTree(const bool& arrangeByDate);

    // The node with that key, null when there is none; reads the year it belongs to if needed.
    QTreeWidgetItem* nodeByKey(const QString& key);

    // Marks every whole-word occurrence of one keyword in the box, ignoring letter case, and
    // returns how many there were. The box's text and selection stay as they were.
    int FindReplace(QTextEdit& pRTBName, const QString& pstrReplaceThis);
    // Offers the import of an update file over this window, as the File menu does.
    void importUpdateFile(const QString& fileName);
    // How many times the dictionary's matcher was built (the analysis reuses it).
    int matcherBuilds() const;
    // True while the symbol index is being brought up to date on its thread.
    bool symbolIndexBusy() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the editor holds, to tell whether it was changed since it was filled.
    struct EditorContents {
        QString name;
        QString text;
        QDate date;
        bool operator==(const EditorContents&) const = default;
    };
    void buildControls();
    void buildMenus();
    void setTabOrder();
    void connectHandlers();
    void addShortcuts();
    // What the window remembers of its arrangement besides its geometry.
    WindowMemory::Parts memoryParts() const;
    // A short line in the status bar about what the user's last command did.
    void tell(const QString& text);
    // The analysis results belong to the text they were found in: gone with it.
    void clearResults();
    void fitMeaningColumn();
    void showChosenSymbol(QTreeWidgetItem* row);
    // The shown entry as the tree names it ("Name (3-14-2005)"), empty when it is not in the tree.
    QString entryTitle(qint64 id);

    void Form_Load();
    void ShowUpdateReminder();
    void loadTreeReportingFailure();
    bool reportingTreeFailure(const std::function<void()>& load);
    void readYear(QTreeWidgetItem& year);
    void reportError(const QString& text);

    bool ValidateJournalEntry();
    bool ShowJournalEntry(const QString& key);
    void EnableJournalEditor(bool enabled);
    void ClearJournalEditor();

    void tvDreams_NodeClick(QTreeWidgetItem* node);
    void tvDreams_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void tvDreams_Expand(QTreeWidgetItem* node);
    void cmdNewJournal_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdCancel_Click();

    EditorContents editorContents() const;
    bool hasUnsavedChanges() const;
    // Before the editor is emptied or refilled: asks about unsaved changes. True to go on.
    bool maybeSave();
    void onNodeRequested(QTreeWidgetItem* node);
    // Stores the editor as a new entry while composing, or into the shown entry. True when stored.
    bool saveEditor();
    bool storeNewEntry();
    bool storeShownEntry();
    // `withDate`: the picker's date too; without it the stored date stays.
    void writeEditorInto(Recordset& rs, bool withDate);
    // After a row was stored: the recordset and the tree show it, the editor shows it as stored.
    // `symbolsIndexed`: the write indexed its symbols too.
    void showStored(qint64 id, bool symbolsIndexed);
    void requeryJournal();
    void selectAndExpand(QTreeWidgetItem* node);

    void mnuExit1_Click();
    void cmdNav_Click(int index);
    void Command1_Click();
    void mnuImport_Click();
    void mnuAbout_Click();
    void mnuOnline_Click();
    void mnuVisit_Click();
    void mnuUpdate_Click();
    void mnuDonate_Click();
    void cmdReset_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();
    void cmdAnalyze_Click();
    const DreamDictionary* currentDictionary();
    // The dictionary as stored now; as last read when it cannot be read again. Throws DbError
    // when it was never read.
    const DreamDictionary& storedDictionary();
    EntryToPrint entryToPrint() const;
    void cmdPrint_Click();
    void mnuPreview_Click();
    void Check1_Click();
    // Export, import, restore and the backup on closing, over this window.
    JournalArchive archive();
    void mnuExportJournal_Click();
    void mnuImportJournal_Click();
    void mnuRestoreBackup_Click();

    // Searching the journal: its index made where missing, the chosen result shown with its hits
    // marked, the tree back when the search is cleared.
    void prepareSearch();
    void searchResultChosen(qint64 id);
    void searchingChanged(bool searching);
    void markSearchHits();
    void mnuCheckIndex_Click();

    // Spelling: its menu before Help, the marks and corrections in the name box and the dream's
    // text, failures told.
    void addSpelling();

    // Drafts: a moment after each change, what the editor holds unsaved goes to the draft file, so
    // a crash or a power cut loses at most that moment; a draft left behind is offered once the
    // window is first shown.
    void watchForDrafts();
    void editorChanged();
    void keepDraft();
    Draft draftOfEditor() const;
    // The changes were stored or given up: their draft goes.
    void discardDraft();
    void draftFailed(const QString& message);
    void offerDraft();
    void restoreDraft(const Draft& draft);
    // Symbols across the journal: live marks while writing (the View menu switches them) and
    // the symbol index behind the Symbols window and related dreams.
    void buildSymbols();
    // The live marks of the dream's text, made when first asked for.
    DreamHighlighter& highlighter();
    // The dictionary as stored now, read again where it changed; null, with the reason logged,
    // when it cannot be read. For work the user did not ask for, which must not interrupt.
    const DreamDictionary* dictionaryQuietly();
    void refreshSymbolMarks();
    void mnuMarkSymbols_Click(bool checked);
    // The dictionary's symbols as the symbol windows read them, made again when it changed.
    std::shared_ptr<const SymbolDictionary> symbolDictionary();
    void mnuSymbols_Click();
    void mnuRelated_Click();
    // An entry chosen in a symbol window, shown after the unsaved-changes question.
    void symbolDreamChosen(qint64 id);
    // The journal's row written by `write` (which returns its entry's ID) and, once the symbol
    // index is made, the entry's symbols indexed, as one transaction: the save syncs once, and no
    // other connection writes after it. True when the index took the entry; else it waits for
    // the indexer. A failure throws DbError; after the row was written, the recordset is read
    // again first.
    bool writeWithSymbols(const std::function<qint64()>& write);
    // An entry saved or deleted, for the symbol index to follow: the indexer does what the write
    // did not.
    void indexSymbolsOf(qint64 id, bool indexedWithWrite);
    void symbolIndexing(qint64 done, qint64 total);
    void symbolIndexDone(bool complete, bool cancelled, bool changed);

    Databases& m_db;
    Platform m_platform;
    bool ArrangeByDate = true;
    std::unique_ptr<DictionaryCache> m_dictionary;
    // The arrangement the tree was built in, and what it is built from.
    bool m_treeByDate = true;
    JournalOutline m_outline;
    // The stored entry the editor shows, and what it held when shown or last stored.
    std::optional<qint64> m_shownId;
    EditorContents m_shownContents;
    // False while the shown entry's stored date is one the picker cannot show.
    bool m_storedDateShown = true;

    // Answers the search panel's queries.
    std::unique_ptr<JournalSearch> m_search;

    DraftWriter* m_drafts = nullptr; // a child: it finishes its writes when the window goes
    Spelling* m_spelling = nullptr;
    QTimer* m_draftTimer = nullptr; // runs from the first change not yet kept
    bool m_draftKept = false;       // the draft file may hold a draft of this editor
    bool m_draftOffered = false;
    bool m_draftFailureTold = false; // since drafts were last kept without a failure

    // The open-file dialog's set-up for update files, made once at load.
    OpenFileRequest cdlg;

    // Controls keep the object names the window's layout gives them; where that name says
    // nothing, the member is named for its role.
    SearchPanel* searchPanel = nullptr;
    JournalTree* tvDreams = nullptr;
    QLineEdit* txtJournalName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QTextEdit* rtbJournalText = nullptr;
    QPushButton* arrangeToggle = nullptr; // object name "Check1"
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdNewJournal = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;
    QTreeWidget* lvKeywords = nullptr;
    QSplitter* columnSplitter = nullptr; // the tree beside the rest
    QSplitter* resultSplitter = nullptr; // the dream over its results
    QLabel* lblMeaning = nullptr;
    int m_meaningWidth = 0; // the meaning column's width as given at load
    QPushButton* cmdAnalyze = nullptr;
    LinkLabel* homePageLink = nullptr; // object name "Label6"
    QGroupBox* Frame5 = nullptr;
    QPushButton* cmdNav1 = nullptr;      // element 1 of the button array cmdNav
    QPushButton* donateButton = nullptr; // object name "cmdReset"
    QLabel* Label3 = nullptr;
    LinkLabel* coBrandLink = nullptr; // object name "Label4"
    QPushButton* cmdCancel = nullptr;
    DatePicker* ucDTP = nullptr;
    QPushButton* updateDictionaryButton = nullptr; // object name "Command1"
    LinkLabel* downloadLink = nullptr;             // object name "Label5"

    // Owned by the editor; the marks' source by the highlighter.
    DreamHighlighter* m_highlighter = nullptr;
    SymbolMarks* m_symbolMarks = nullptr;
    // The dictionary build the marks were last given.
    int m_marksFromBuild = 0;
    QPushButton* cmdRelated = nullptr;
    // Keeps the symbol index current on its own thread; made before, and outliving, the windows
    // that listen to it.
    std::unique_ptr<SymbolIndexer> m_indexer;
    std::shared_ptr<const SymbolDictionary> m_symbolDictionary;
    int m_symbolDictionaryBuild = 0;
    // Kept when closed, so that it opens again at once when nothing changed meanwhile.
    QPointer<frmSymbols> m_symbolsWindow;
    frmRelated* m_relatedWindow = nullptr;
    // In the status bar while the index is being made: how far, and a button to stop.
    QWidget* symbolProgress = nullptr;
    QProgressBar* prgSymbolIndex = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuPreview = nullptr;
    QAction* mnuArchiveSep = nullptr;
    QAction* mnuExportJournal = nullptr;
    QAction* mnuImportJournal = nullptr;
    QAction* mnuRestoreBackup = nullptr;
    QAction* mnuFileSep = nullptr;
    QAction* mnuExit1 = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuFind = nullptr;
    QAction* mnuCheckIndex = nullptr;
    QMenu* mnuSpelling = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuMarkSymbols = nullptr;
    QAction* mnuSymbols = nullptr;
    QAction* mnuRelated = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuOnline = nullptr;
    QAction* mnuVisit = nullptr;
    QAction* mnuHelpSep1 = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuHelpSep2 = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuDonate = nullptr;
};
