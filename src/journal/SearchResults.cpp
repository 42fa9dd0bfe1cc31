/*
 * Keeps a search's hits as a list model and draws each row in two lines. `setResults` swaps in the
 * hits, the query and the search they came from, all in one model reset. `data` gives the title as
 * the date and the name. It gives the snippet only when a view asks for it: that is the first time
 * the entry's text is read, and the result is cached per row until the next reset. The delegate
 * reads both roles back: it bolds the name in the title and the query's hits in the snippet, each
 * line cut at the row's width.
 */
#include "journal/SearchResults.h"

#include "data/DbError.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

// Lets a Snippet travel inside a QVariant, for SnippetRole and for `value<>()` in the delegate.
Q_DECLARE_METATYPE(SearchQuery::Snippet)

SearchResults::SearchResults(QObject* parent)
    : QAbstractListModel(parent)
{}

void SearchResults::setResults(std::vector<JournalSearch::Hit> hits, SearchQuery query,
                               const JournalSearch* search)
{
    beginResetModel();
    m_hits = std::move(hits);
    m_query = std::move(query);
    m_search = search;
    // The cached snippets are keyed by row, so they belong to the old hits and must go within the
    // same reset.
    m_snippets.clear();
    endResetModel();
}

void SearchResults::clear()
{
    // Without a search, `snippet` reads no text, so any later request gets an empty snippet.
    setResults({}, {}, nullptr);
}

int SearchResults::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

int SearchResults::rowOf(qint64 id) const
{
    // A linear scan; with duplicate ids the first row wins.
    for (std::size_t row = 0; row < m_hits.size(); ++row) {
        if (m_hits[row].id == id)
            return int(row);
    }
    return -1;
}

QString SearchResults::dateText(const JournalSearch::Hit& hit)
{
    // Month-day-year without padding, e.g. 3-7-2024; it never holds two spaces in a row.
    return QStringLiteral("%1-%2-%3").arg(hit.month).arg(hit.day).arg(hit.year);
}

const SearchQuery::Snippet& SearchResults::snippet(int row) const
{
    // The cache is an unordered_map, so a reference handed out earlier stays valid when later rows
    // are added.
    const auto known = m_snippets.find(row);
    if (known != m_snippets.end())
        return known->second;
    QString text;
    if (m_search) {
        try {
            text = m_search->textOf(m_hits[std::size_t(row)].id);
        } catch (const DbError& error) {
            // Drawn without its snippet; the entry itself still opens, or says why not.
            qWarning("A search result's text could not be read: %s", qPrintable(error.message()));
        }
    }
    // An empty text (no search, or a failed read) is cached too, so the read is not retried for
    // that row until the next reset.
    return m_snippets.emplace(row, m_query.snippet(text, 16, 80)).first->second;
}

QVariant SearchResults::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JournalSearch::Hit& hit = m_hits[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // The double space is what paint looks for to find where the name starts.
        return QStringLiteral("%1  %2").arg(dateText(hit), hit.name);
    case Qt::ToolTipRole:
        return QStringLiteral("%1 (%2)").arg(hit.name, dateText(hit));
    case IdRole:
        return hit.id;
    case SnippetRole:
        return QVariant::fromValue(snippet(index.row()));
    default:
        return {};
    }
}

namespace {

// One line of `text` from `origin`, with `bold` ranges in bold, cut at `width`.
void drawLine(QPainter& painter, const QPointF& origin, qreal width, const QString& text,
              const QFont& font, const SearchQuery::Ranges& bold)
{
    // A single unwrapped line, with each bold range as a layout format over the UTF-16 positions
    // of the text.
    QTextLayout layout(text, font);
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, length] : bold) {
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(length);
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    layout.endLayout();
    painter.save();
    // The clip cuts off whatever runs past the width; when no line could be made, the height is 0
    // and nothing shows.
    painter.setClipRect(QRectF(origin, QSizeF(width, line.isValid() ? line.height() : 0)),
                        Qt::IntersectClip);
    layout.draw(&painter, origin);
    painter.restore();
}

} // namespace

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The style then draws only the background, the selection and the focus, with no text over the
    // two lines drawn below.
    item.text.clear(); // drawn below, in two lines
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRectF area = QRectF(option.rect).adjusted(4, 2, -4, -2);
    const QFontMetricsF metrics(option.font);
    const QString title = index.data(Qt::DisplayRole).toString();
    // "3-7-2024  Flying" has its double space at 8, so the bold starts at 10 and runs for size
    // minus 10.
    const qsizetype nameStart = title.indexOf(QLatin1String("  ")) + 2;
    drawLine(*painter, area.topLeft(), area.width(), title, option.font,
             {{nameStart, title.size() - nameStart}});
    const auto snippet = index.data(SearchResults::SnippetRole).value<SearchQuery::Snippet>();
    drawLine(*painter, area.topLeft() + QPointF(0, metrics.lineSpacing()), area.width(),
             snippet.text, option.font, snippet.hits);
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics metrics(option.font);
    // Two lines plus 6 pixels, which covers the 2-pixel inset above and below the text area.
    return {metrics.averageCharWidth() * 20, 2 * metrics.lineSpacing() + 6};
}
