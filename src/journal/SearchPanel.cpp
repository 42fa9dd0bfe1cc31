/*
 * Drives the search field, the count label and the result list. Each key typed restarts a
 * single-shot timer; when it fires, search() parses the field into a SearchQuery, asks the
 * JournalSearch for hits and hands them to the SearchResults model that the list shows. The panel
 * grows into the tree's room only while the query is not empty, and it reports each change of that
 * state through searchingChanged. Choosing a row asks the leave guard first. If the guard refuses,
 * the selection goes back to the row of the entry chosen before, found again by its id, without
 * signalling.
 */
#include "journal/SearchPanel.h"

#include "data/DbError.h"
#include "journal/JournalSearch.h"
#include "journal/SearchResults.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Long enough that a word typed at speed is searched once, short enough to feel immediate.
constexpr int typingPauseMs = 150;

} // namespace

SearchPanel::SearchPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchPanel"));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("txtSearch"));
    m_field->setPlaceholderText(QStringLiteral("Search the journal"));
    m_field->setToolTip(QStringLiteral(
        "Find dreams by the words in them (Ctrl+F). \"Quotes\" find a phrase, -word leaves "
        "out, 2024 or 2024-03 narrows to a year or month."));
    m_field->setClearButtonEnabled(true);
    // Escape and Down are caught in eventFilter before the field itself handles them.
    m_field->installEventFilter(this);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblSearchCount"));
    m_count->setWordWrap(true);
    m_count->hide();

    m_results = new SearchResults(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstSearchResults"));
    m_list->setModel(m_results);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->hide();

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_field);
    rows->addWidget(m_count);
    rows->addWidget(m_list, 1);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(typingPauseMs);
    connect(m_delay, &QTimer::timeout, this, &SearchPanel::search);
    // Every text change restarts the timer, so only the pause after the last key starts a search.
    connect(m_field, &QLineEdit::textChanged, m_delay, qOverload<>(&QTimer::start));
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                choose(current.row(), previous.row());
            });
}

SearchPanel::~SearchPanel() = default;

void SearchPanel::setSearch(const JournalSearch* search, const QString& note)
{
    m_search = search;
    m_note = note;
}

void SearchPanel::setLeaveGuard(std::function<bool()> mayLeave)
{
    m_mayLeave = std::move(mayLeave);
}

void SearchPanel::focusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void SearchPanel::clear()
{
    m_field->clear();
    m_delay->stop();
    search();
}

void SearchPanel::refresh(std::optional<qint64> shown)
{
    // While the tree shows, the query is empty and would find nothing, so there is nothing to
    // refresh.
    if (!m_searching)
        return;
    search();
    // The selection is set quietly: choose() does not run, so the guard is not asked and
    // resultChosen is not emitted. A negative row clears the selection.
    if (shown)
        selectQuietly(m_results->rowOf(*shown));
}

void SearchPanel::search()
{
    m_delay->stop();
    m_query = SearchQuery::parse(m_field->text());
    const bool searching = !m_query.isEmpty();
    if (!searching) {
        m_results->clear();
    } else {
        QString count;
        try {
            std::vector<JournalSearch::Hit> hits =
                m_search ? m_search->find(m_query) : std::vector<JournalSearch::Hit>{};
            const std::size_t found = hits.size();
            m_results->setResults(std::move(hits), m_query, m_search);
            count = found == 0   ? QStringLiteral("No dreams found")
                    : found == 1 ? QStringLiteral("1 dream found")
                                 : QStringLiteral("%1 dreams found").arg(found);
            if (!m_note.isEmpty())
                count += QStringLiteral(" (%1)").arg(m_note);
        } catch (const DbError& error) {
            // Said where the count goes: a box on every key typed would be in the way.
            m_results->clear();
            count = QStringLiteral("The journal could not be searched: %1").arg(error.message());
        }
        m_count->setText(count);
    }
    m_count->setVisible(searching);
    m_list->setVisible(searching);
    // Only the field's height while the tree shows; the tree's room while results show.
    setSizePolicy(QSizePolicy::Preferred, searching ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // The signal fires only on a change, not on every key while the results stay shown.
    if (searching != m_searching) {
        m_searching = searching;
        Q_EMIT searchingChanged(searching);
    }
}

void SearchPanel::selectQuietly(int row)
{
    // Blocking the selection model's signals keeps currentChanged from reaching choose().
    const QSignalBlocker quiet(m_list->selectionModel());
    if (row < 0) {
        m_list->selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_results->index(row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index);
}

void SearchPanel::choose(int row, int previous)
{
    // Changes to the current row made while the guard runs, such as those from a refresh after
    // saving, are ignored. A negative row means the selection was cleared.
    if (m_choosing || row < 0)
        return;
    const qint64 id = m_results->index(row).data(SearchResults::IdRole).toLongLong();
    // -1 stands for "no row was current before"; restoring it clears the selection.
    const qint64 before =
        previous < 0 ? -1 : m_results->index(previous).data(SearchResults::IdRole).toLongLong();
    m_choosing = true;
    // Saving on the way refreshes the results, so rows are found again by their entries.
    const bool leave = !m_mayLeave || m_mayLeave();
    m_choosing = false;
    if (!leave) {
        // Going back to the previous entry's row, not its old index, keeps the right entry
        // selected after a save has reordered or dropped rows.
        selectQuietly(before < 0 ? -1 : m_results->rowOf(before));
        return;
    }
    selectQuietly(m_results->rowOf(id));
    Q_EMIT resultChosen(id);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            clear();
            return true;
        }
        // Down moves into the list only when it has rows. If no row is current, the first one is
        // made current, which through currentChanged runs choose() for it.
        if (key->key() == Qt::Key_Down && m_searching && m_results->rowCount() > 0) {
            m_list->setFocus(Qt::TabFocusReason);
            if (!m_list->currentIndex().isValid())
                m_list->setCurrentIndex(m_results->index(0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
