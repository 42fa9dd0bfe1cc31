/*
 * Window listing every dictionary symbol found in the journal: a filterable, sortable table, and
 * for the chosen symbol its meaning, the dreams holding it, and the dreams related to the one
 * picked among those. A second tab charts the top symbols per month, built and drawn only when
 * that tab is looked at. refresh reads the statistics and records the dictionary, the journal's
 * change stamp and the day, which showEvent compares before reading again. Indexer signals set an
 * indexing note and refresh when the index changed; tellNote joins the failure, count and indexing
 * notes into one label.
 */
#include "symbols/frmSymbols.h"

#include "common/AppInfo.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "symbols/DreamList.h"
#include "symbols/RelatedDreams.h"
#include "symbols/SymbolChart.h"
#include "symbols/SymbolDictionary.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolIndexer.h"
#include "symbols/SymbolStatistics.h"
#include "symbols/SymbolTableModel.h"
#include "symbols/TrendDelegate.h"
#include "widgets/DatabaseAction.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowMemory.h"
#include "widgets/WindowSetup.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The settings name under which closeEvent saves, and the constructor restores, the splitter and
// column widths.
const QString memoryName = QStringLiteral("SymbolsWindow");

// A bold label heading each part of the details pane.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmSymbols::frmSymbols(Databases& databases, Platform platform, SymbolIndexer& indexer,
                       DictionarySource dictionary, QWidget* parent)
    : QWidget(parent)
    , m_db(databases)
    , m_platform(platform)
    , m_indexer(indexer)
    , m_dictionarySource(std::move(dictionary))
{
    setUpWindow(*this, "frmSymbols", Border::Sizable);
    setWindowTitle(QStringLiteral("Symbols - %1").arg(AppInfo::windowCaption()));
    buildControls();
    resize(Twips::size(13500, 8400));
    centreOnScreen(*this);
    // Restores the splitter and header saved by closeEvent under the same name.
    WindowMemory(m_platform.settings, memoryName)
        .restore(*this, {{splSymbols}, {tblSymbols->horizontalHeader()}});

    connect(&m_indexer, &SymbolIndexer::progressed, this, &frmSymbols::indexing);
    connect(&m_indexer, &SymbolIndexer::finished, this, &frmSymbols::indexed);
    connect(&m_indexer, &SymbolIndexer::failed, this, [this](const QString& message) {
        m_indexNote =
            QStringLiteral("The symbol index could not be brought up to date: %1").arg(message);
        tellNote();
    });
}

frmSymbols::~frmSymbols() = default;

void frmSymbols::buildControls()
{
    txtSymbolFilter = named(new QLineEdit(this), "txtSymbolFilter");
    txtSymbolFilter->setPlaceholderText(QStringLiteral("Filter symbols"));
    txtSymbolFilter->setClearButtonEnabled(true);
    lblSymbolsNote = named(new QLabel(this), "lblSymbolsNote");
    lblSymbolsNote->setWordWrap(true);
    lblSymbolsNote->setTextFormat(Qt::PlainText);

    tabSymbols = named(new QTabWidget(this), "tabSymbols");
    splSymbols = named(new QSplitter(Qt::Horizontal, tabSymbols), "splSymbols");
    splSymbols->setChildrenCollapsible(false);

    // Both models are owned by the window. The view sees only the proxy, so its indexes must be
    // mapped to the source before reading m_model's rows.
    m_model = new SymbolTableModel(this);
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_model);
    // Sorting uses SortRole, so counts and yyyymmdd dates sort as numbers; filtering matches the
    // shown keyword in any letter case.
    m_filtered->setSortRole(SymbolTableModel::SortRole);
    m_filtered->setFilterKeyColumn(SymbolTableModel::Symbol);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    tblSymbols = named(new QTableView(splSymbols), "tblSymbols");
    tblSymbols->setModel(m_filtered);
    tblSymbols->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    tblSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSymbols->setWordWrap(false);
    tblSymbols->verticalHeader()->hide();
    tblSymbols->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Only the trend column is drawn by the delegate, which the table owns.
    tblSymbols->setItemDelegateForColumn(SymbolTableModel::Trend, new TrendDelegate(tblSymbols));
    tblSymbols->horizontalHeader()->setStretchLastSection(false);
    tblSymbols->horizontalHeader()->setSectionResizeMode(SymbolTableModel::Symbol,
                                                         QHeaderView::Stretch);
    // Sorted by a click on a column's header. The statistics come most dreams first, so that
    // order needs no sorting: a long list opens at once.
    QHeaderView* header = tblSymbols->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(SymbolTableModel::Dreams, Qt::DescendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // sort(-1) gives back the source order, which is already most dreams first with
                // ties in vocabulary order; any other column sorts by its SortRole value.
                if (column == SymbolTableModel::Dreams && order == Qt::DescendingOrder)
                    m_filtered->sort(-1);
                else
                    m_filtered->sort(column, order);
            });

    auto* details = new QWidget(splSymbols);
    auto* detailRows = new QVBoxLayout(details);
    detailRows->setContentsMargins(0, 0, 0, 0);
    lblSymbolMeaning = named(new QLabel(details), "lblSymbolMeaning");
    lblSymbolMeaning->setWordWrap(true);
    lblSymbolMeaning->setTextFormat(Qt::PlainText);
    lblSymbolMeaning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSymbolMeaning->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lvSymbolDreams = named(new DreamList({QStringLiteral("Times")}, details), "lvSymbolDreams");
    lvRelatedDreams = named(new DreamList({QStringLiteral("Shares")}, details), "lvRelatedDreams");
    detailRows->addWidget(heading(QStringLiteral("Meaning"), details));
    detailRows->addWidget(lblSymbolMeaning);
    detailRows->addWidget(heading(QStringLiteral("Dreams with this symbol"), details));
    detailRows->addWidget(lvSymbolDreams, 2);
    detailRows->addWidget(heading(QStringLiteral("Related to the chosen dream"), details));
    detailRows->addWidget(lvRelatedDreams, 1);
    splSymbols->setStretchFactor(0, 3);
    splSymbols->setStretchFactor(1, 2);
    tabSymbols->addTab(splSymbols, QStringLiteral("&Symbols"));
    // The chart is made when first looked at: opening the window does not wait for Qt Charts.
    m_chartPage = new QWidget(tabSymbols);
    auto* chartRows = new QVBoxLayout(m_chartPage);
    chartRows->setContentsMargins(0, 0, 0, 0);
    tabSymbols->addTab(m_chartPage, QStringLiteral("Over &Time"));

    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");

    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    filterLabel->setBuddy(txtSymbolFilter);
    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(txtSymbolFilter, 1);
    top->addWidget(lblSymbolsNote, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(tabSymbols, 1);
    page->addLayout(bottom);

    // The filter text is matched as a fixed string, not a pattern.
    connect(txtSymbolFilter, &QLineEdit::textChanged, m_filtered,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(tblSymbols->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmSymbols::symbolChosen);
    // Also run when the rows are replaced, so the details are cleared or rebuilt after a refresh
    // or a re-sort of the proxy.
    connect(m_filtered, &QAbstractItemModel::modelReset, this, &frmSymbols::symbolChosen);
    connect(lvSymbolDreams, &QTreeWidget::currentItemChanged, this, &frmSymbols::dreamChosen);
    connect(lvSymbolDreams, &DreamList::dreamActivated, this, &frmSymbols::dreamActivated);
    connect(lvRelatedDreams, &DreamList::dreamActivated, this, &frmSymbols::dreamActivated);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Drawn when looked at: opening the window on its list does not wait for the chart.
    connect(tabSymbols, &QTabWidget::currentChanged, this, [this] {
        // Drawn only if something changed since the last drawing.
        if (m_chartStale && tabSymbols->currentWidget() == m_chartPage)
            drawChart();
    });
}

void frmSymbols::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows from the window system, such as a restore from minimised, neither re-read nor start
    // indexing.
    if (event->spontaneous())
        return;
    const DatabaseAction action(m_db);
    // Opened again with nothing changed, the lists are as they were.
    if (!m_failure.isEmpty() || m_dictionarySource() != m_dictionary ||
        !(m_db.cnDreams().changeStamp() == m_readStamp) || m_platform.clock.today() != m_readDay)
        refresh();
    // Made on first use, and brought up to date with what was written since.
    m_indexer.catchUp();
}

void frmSymbols::closeEvent(QCloseEvent* event)
{
    WindowMemory(m_platform.settings, memoryName)
        .save(*this, {{splSymbols}, {tblSymbols->horizontalHeader()}});
    event->accept();
}

QString frmSymbols::chosenKey() const
{
    const QModelIndex current = tblSymbols->currentIndex();
    // The key, not the row, is remembered, since rows change with every refresh, sort and filter.
    return current.isValid() ? current.data(SymbolTableModel::KeyRole).toString() : QString();
}

void frmSymbols::choose(const QString& key)
{
    // Looked up in the table's own rows: asking the view for each row's key costs a long list
    // more than reading it.
    const int row = key.isEmpty() ? -1 : m_model->rowOf(key);
    // mapFromSource gives an invalid index for a row the filter hides, which falls through to the
    // first row.
    if (const QModelIndex index = m_filtered->mapFromSource(
            row < 0 ? QModelIndex() : m_model->index(row, SymbolTableModel::Symbol));
        index.isValid()) {
        tblSymbols->setCurrentIndex(index);
        tblSymbols->scrollTo(index);
        return;
    }
    // The symbol chosen before is gone, or none was: the first is shown.
    if (m_filtered->rowCount() > 0)
        tblSymbols->setCurrentIndex(m_filtered->index(0, SymbolTableModel::Symbol));
}

void frmSymbols::refresh()
{
    // Taken before the model reset below loses the current index.
    const QString chosen = chosenKey();
    const DatabaseAction action(m_db);
    m_failure.clear();
    m_countNote.clear();
    std::vector<SymbolStatistics::Symbol> symbols;
    m_dictionary = m_dictionarySource();
    // Stamps are taken before the read, so a write made during it leaves a differing stamp for the
    // next showEvent.
    m_readStamp = m_db.cnDreams().changeStamp();
    m_readDay = m_platform.clock.today();
    if (!m_dictionary) {
        m_failure = QStringLiteral("The dream dictionary could not be read.");
    } else {
        try {
            // Without an index the table stays empty and the note counts no symbols.
            if (SymbolIndex::exists(m_db.cnDreams()))
                symbols = SymbolStatistics(m_db.cnDreams())
                              .symbols(m_dictionary->vocabulary(), m_platform.clock.today());
        } catch (const DbError& error) {
            m_failure = QStringLiteral("The symbols could not be read.\n%1").arg(error.message());
        }
    }
    const std::size_t count = symbols.size();
    // The model is reset on failure too, emptying the table; today makes the trend end with the
    // current month.
    m_model->setSymbols(std::move(symbols), m_dictionary, m_platform.clock.today());
    if (m_failure.isEmpty())
        m_countNote = count == 1 ? QStringLiteral("1 symbol of the dictionary is in the journal.")
                                 : QStringLiteral("%L1 symbols of the dictionary are in the "
                                                  "journal.")
                                       .arg(count);
    choose(chosen);
    tellNote();
    // Marked stale so the chart tab redraws when next looked at, unless it is the tab shown now.
    m_chartStale = true;
    if (tabSymbols->currentWidget() == m_chartPage)
        drawChart();
}

// The chart over the months picked; at first, the last twelve months of the journal.
void frmSymbols::drawChart()
{
    // Made on first drawing; a change of range in the chart draws it again.
    if (!m_chart) {
        m_chart = named(new SymbolChart(m_chartPage), "pnlSymbolChart");
        m_chartPage->layout()->addWidget(m_chart);
        connect(m_chart, &SymbolChart::rangeChanged, this, &frmSymbols::drawChart);
    }
    m_chartStale = false;
    // The chart shows the window's failure instead of old data.
    if (!m_failure.isEmpty() || !m_dictionary) {
        m_chart->showNothing(m_failure);
        return;
    }
    const DatabaseAction action(m_db);
    try {
        const SymbolStatistics statistics(m_db.cnDreams());
        // The range is set once from the journal's last month back eleven months, but not before
        // its first month: a journal of four months shows just those four. An empty journal uses
        // today and leaves the range unset, to be tried again next drawing.
        if (!m_chartRangeSet) {
            const auto months = statistics.journalMonths();
            const QDate last = months ? months->second : m_platform.clock.today();
            const QDate first = last.addMonths(1 - SymbolStatistics::trendMonths);
            m_chart->setRange(months ? std::max(first, months->first) : first, last);
            m_chartRangeSet = months.has_value();
        }
        // Checked after the range is set, so the chart has its months even while the index is
        // made.
        if (!SymbolIndex::exists(m_db.cnDreams())) {
            m_chart->showNothing(QStringLiteral("The journal is being indexed."));
            return;
        }
        m_chart->show(statistics.monthlyTop(m_dictionary->vocabulary(), m_chart->firstMonth(),
                                            m_chart->lastMonth()),
                      *m_dictionary);
    } catch (const DbError& error) {
        m_chart->showNothing(QStringLiteral("The symbols could not be read."));
        // Recorded as the window's failure as well, so the next showEvent reads everything again.
        m_failure = QStringLiteral("The symbols could not be read.\n%1").arg(error.message());
        tellNote();
    }
}

void frmSymbols::tellNote()
{
    QStringList parts;
    // The failure is told first, then the count, then indexing.
    for (const QString& part : {m_failure, m_countNote, m_indexNote}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    lblSymbolsNote->setText(parts.join(QLatin1Char(' ')));
}

void frmSymbols::indexing(qint64 done, qint64 total)
{
    // Progress without a total, or at its end, is left to indexed for the final note.
    if (total <= 0 || done >= total)
        return;
    m_indexNote = QStringLiteral("Indexing the journal (%1 %); the lists follow when it is done.")
                      .arg(done * 100 / total);
    tellNote();
}

void frmSymbols::indexed(bool complete, bool cancelled, bool changed)
{
    // A cancelled run is told as such even when it reports itself complete.
    m_indexNote = cancelled  ? QStringLiteral("Indexing was cancelled: the lists may be "
                                               "incomplete until it is done.")
                  : complete ? QString()
                             : QStringLiteral("Some dreams are not indexed yet.");
    // Only a run that changed the index re-reads the lists, and only in a visible window.
    if (changed && isVisible())
        refresh();
    else
        tellNote();
}

void frmSymbols::symbolChosen()
{
    // The details are cleared first, so no choice or a failed read leaves them empty.
    lvSymbolDreams->clear();
    lvRelatedDreams->clear();
    lblSymbolMeaning->clear();
    const QModelIndex current = tblSymbols->currentIndex();
    if (!current.isValid() || !m_dictionary)
        return;
    const SymbolStatistics::Symbol& symbol =
        m_model->symbolAt(m_filtered->mapToSource(current).row());
    lblSymbolMeaning->setText(m_dictionary->keyword(symbol.symbol) + QStringLiteral(": ") +
                              m_dictionary->meaning(symbol.symbol));
    const DatabaseAction action(m_db);
    try {
        for (const SymbolStatistics::Dream& dream :
             SymbolStatistics(m_db.cnDreams())
                 .dreamsWith(m_dictionary->vocabulary().key(symbol.symbol)))
            lvSymbolDreams->addDream(dream.id, dream.date, dream.name,
                                     {QString::number(dream.occurrences)});
    } catch (const DbError& error) {
        m_failure = QStringLiteral("The dreams could not be read.\n%1").arg(error.message());
        tellNote();
    }
}

void frmSymbols::dreamChosen()
{
    lvRelatedDreams->clear();
    // An id of 0 is taken as no dream chosen.
    const qint64 id = lvSymbolDreams->idAt(lvSymbolDreams->currentItem());
    if (id == 0 || !m_dictionary)
        return;
    const SymbolVocabulary& vocabulary = m_dictionary->vocabulary();
    const DatabaseAction action(m_db);
    try {
        // Unlike the related-dreams dialog, the chosen dream's symbols come from the index, not
        // its text, and its own id keeps it out of the related list.
        const auto symbols = SymbolStatistics(m_db.cnDreams()).symbolsOf(id, vocabulary);
        for (const RelatedDreams::Dream& dream :
             RelatedDreams::find(m_db.cnDreams(), vocabulary, symbols, id)) {
            QStringList shared;
            for (const int symbol : dream.shared)
                shared.append(m_dictionary->keyword(symbol));
            lvRelatedDreams->addDream(dream.id, dream.date, dream.name,
                                      {shared.join(QStringLiteral(", "))});
        }
    } catch (const DbError& error) {
        m_failure =
            QStringLiteral("The related dreams could not be read.\n%1").arg(error.message());
        tellNote();
    }
}
