/*
 * Presents symbol statistics as a read-only Qt table, one row per symbol, in the order setSymbols
 * received them. Keywords, meanings and keys come from the shared dictionary held beside the rows;
 * until one is set, data() answers nothing and rowOf finds nothing. Display, sort and tooltip
 * values all come from the same row: the trend column shows and sorts by the total over the trend
 * months, and hands its per-month counts to a delegate through TrendRole. setSymbols swaps rows
 * and dictionary inside a model reset, so views drop every old index.
 */
#include "symbols/SymbolTableModel.h"

#include "symbols/DreamList.h"
#include "symbols/SymbolDictionary.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

void SymbolTableModel::setSymbols(std::vector<SymbolStatistics::Symbol> symbols,
                                  std::shared_ptr<const SymbolDictionary> dictionary,
                                  QDate lastMonth)
{
    beginResetModel();
    m_symbols = std::move(symbols);
    m_dictionary = std::move(dictionary);
    // First day of lastMonth's month, moved back eleven months: for any day in March, the trend
    // starts in April of the year before. trend[0] is that month and trend[11] is lastMonth's, as
    // trendText relies on.
    m_firstTrendMonth =
        QDate(lastMonth.year(), lastMonth.month(), 1).addMonths(1 - SymbolStatistics::trendMonths);
    endResetModel();
}

int SymbolTableModel::rowOf(const QString& key) const
{
    if (!m_dictionary)
        return -1;
    // The key is turned into a symbol number first, then the rows are searched one by one, so the
    // cost grows with the table. The result is -1 with no dictionary, for a key the vocabulary
    // lacks, or for a symbol with no row.
    const std::optional<int> symbol = m_dictionary->vocabulary().find(key);
    if (!symbol)
        return -1;
    const auto found = std::find_if(m_symbols.begin(), m_symbols.end(),
                                    [&](const auto& each) { return each.symbol == *symbol; });
    return found == m_symbols.end() ? -1 : int(found - m_symbols.begin());
}

int SymbolTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_symbols.size());
}

int SymbolTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString SymbolTableModel::trendText(const SymbolStatistics::Symbol& symbol) const
{
    // One tooltip line per trend month, oldest first, with the month named in the current locale.
    // Month i is m_firstTrendMonth plus i months, matching trend[i].
    QStringList months;
    for (int month = 0; month < SymbolStatistics::trendMonths; ++month)
        months.append(QStringLiteral("%1: %2").arg(
            QLocale().toString(m_firstTrendMonth.addMonths(month), QStringLiteral("MMM yyyy")),
            QString::number(symbol.trend[std::size_t(month)])));
    return months.join(QLatin1Char('\n'));
}

QVariant SymbolTableModel::data(const QModelIndex& index, int role) const
{
    // The rowCount check turns away an index kept from before a reset that has fewer rows.
    if (!index.isValid() || index.row() >= rowCount() || !m_dictionary)
        return {};
    const SymbolStatistics::Symbol& symbol = m_symbols[std::size_t(index.row())];
    // The total over the trend months, shared by the trend column's display and sort values.
    const qint64 lastYear = std::accumulate(symbol.trend.begin(), symbol.trend.end(), qint64(0));
    // The key is answered for any column, before the role switch.
    if (role == KeyRole)
        return m_dictionary->vocabulary().key(symbol.symbol);
    // TrendRole is answered only in the trend column; elsewhere it falls through the switch to an
    // empty value.
    if (role == TrendRole && index.column() == Trend)
        return QVariant::fromValue(QList<qint64>(symbol.trend.begin(), symbol.trend.end()));
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Symbol:
            return m_dictionary->keyword(symbol.symbol);
        case Dreams:
            return symbol.dreams;
        case First:
            return DreamList::dateText(symbol.firstDate);
        case Last:
            return DreamList::dateText(symbol.lastDate);
        case Trend:
            return lastYear;
        }
        break;
    case SortRole:
        switch (index.column()) {
        case Symbol:
            // Sorts by the vocabulary key, not the shown keyword, so two keywords that fold to one
            // key sort together.
            return m_dictionary->vocabulary().key(symbol.symbol);
        case Dreams:
            return symbol.dreams;
        case First:
            // Dates are shown as text but sorted as their yyyymmdd numbers, which order by day as
            // the text need not.
            return symbol.firstDate;
        case Last:
            return symbol.lastDate;
        case Trend:
            return lastYear;
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == Trend)
            return trendText(symbol);
        if (index.column() == Symbol)
            return m_dictionary->meaning(symbol.symbol);
        break;
    case Qt::TextAlignmentRole:
        // Counts are right-aligned so their digits line up.
        if (index.column() == Dreams || index.column() == Trend)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant SymbolTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Symbol:
        return QStringLiteral("Symbol");
    case Dreams:
        return QStringLiteral("Dreams");
    case First:
        return QStringLiteral("First");
    case Last:
        return QStringLiteral("Last");
    case Trend:
        return QStringLiteral("Last 12 Months");
    default:
        return {};
    }
}
