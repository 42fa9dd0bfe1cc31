/*
 * Answers questions about symbols from the journal's index tables: each symbol's totals with a
 * recent monthly trend, the dreams holding a symbol, one entry's symbols, the leading symbols
 * month by month over a range, and the journal's first and last month. Rows are keyed by text.
 * Each query maps keys to the vocabulary's numbers, drops keys it no longer has, and reports those
 * numbers. Months are counted as offsets from a month's first day and used directly as vector
 * indexes.
 */
#include "symbols/SymbolStatistics.h"

#include "data/Cursor.h"
#include "symbols/SymbolVocabulary.h"

#include <algorithm>

namespace {

// Whole calendar months, days ignored: from month 11 of one year to month 2 of the next gives 12 +
// 2 - 11 = 3. Negative when `to` is earlier.
int monthsBetween(QDate from, QDate to)
{
    return (to.year() - from.year()) * 12 + to.month() - from.month();
}

QDate monthOf(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

// Rows of (key, year, month, dreams) for the months from `from` to `to`, both first days. The
// journal's date index finds the entries, the index's key their rows.
const QString perMonth =
    QStringLiteral("SELECT i.Keyword, d.Year, d.Month, count(*) FROM tblDreams d "
                   "JOIN tblSymbolIndex i ON i.DreamID = d.ID "
                   "WHERE (d.Year, d.Month) >= (?, ?) AND (d.Year, d.Month) <= (?, ?) "
                   "GROUP BY i.Keyword, d.Year, d.Month");

// Binds perMonth's four placeholders in order: first year, first month, last year, last month.
std::vector<Cursor::Value> monthRange(QDate from, QDate to)
{
    return {qint64(from.year()), qint64(from.month()), qint64(to.year()), qint64(to.month())};
}

} // namespace

SymbolStatistics::SymbolStatistics(Connection& journal)
    : m_journal(journal)
{}

std::vector<SymbolStatistics::Symbol> SymbolStatistics::symbols(const SymbolVocabulary& vocabulary,
                                                                QDate today) const
{
    // Read in key order and matched in one pass: no text is made or hashed per row.
    struct Row {
        int symbol;
        qint64 dreams, firstDate, lastDate;
    };
    std::vector<Row> rows;
    rows.reserve(std::size_t(vocabulary.size()));
    SymbolVocabulary::SortedLookup lookup(vocabulary);
    for (Cursor rs(m_journal, QStringLiteral("SELECT Keyword, Dreams, FirstDate, LastDate "
                                             "FROM tblSymbolSummary ORDER BY Keyword"));
         !rs.eof(); rs.moveNext()) {
        if (const std::optional<int> symbol = lookup.find(rs.utf8(0)))
            rows.push_back({*symbol, rs.integer(1), rs.integer(2), rs.integer(3)});
        // else no longer in the dictionary
    }
    // Most dreams first, ties in the dictionary's order (symbols are numbered in it): placed by
    // number, then sorted stably by one number each.
    std::vector<int> rowOf(std::size_t(vocabulary.size()), -1);
    for (std::size_t row = 0; row < rows.size(); ++row)
        rowOf[std::size_t(rows[row].symbol)] = int(row);
    std::vector<std::pair<qint64, int>> order; // (dreams, row)
    order.reserve(rows.size());
    for (const int row : rowOf) {
        if (row >= 0)
            order.emplace_back(rows[std::size_t(row)].dreams, row);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Symbol> result;
    result.reserve(order.size());
    for (const auto& [dreams, row] : order) {
        const Row& each = rows[std::size_t(row)];
        // rowOf is reused: from here on it maps a symbol to its position in `result`, for the
        // trend pass.
        rowOf[std::size_t(each.symbol)] = int(result.size());
        result.push_back({each.symbol, dreams, each.firstDate, each.lastDate, {}});
    }

    const QDate last = monthOf(today);
    // With N trend months, `first` lies N - 1 months before today's month, so offsets run from 0
    // to N - 1.
    const QDate first = last.addMonths(1 - trendMonths);
    for (Cursor rs(m_journal, perMonth, monthRange(first, last)); !rs.eof(); rs.moveNext()) {
        const std::optional<int> symbol = vocabulary.find(rs.text(0));
        // Skips keys the dictionary no longer has and symbols with no summary row; their trend is
        // not shown.
        if (!symbol || rowOf[std::size_t(*symbol)] < 0)
            continue;
        // The query's bounds keep this offset inside the trend window.
        const int month = monthsBetween(first, QDate(int(rs.integer(1)), int(rs.integer(2)), 1));
        result[std::size_t(rowOf[std::size_t(*symbol)])].trend[std::size_t(month)] = rs.integer(3);
    }
    return result;
}

std::vector<SymbolStatistics::Dream> SymbolStatistics::dreamsWith(const QString& key) const
{
    std::vector<Dream> dreams;
    // Newest first; for dreams of the same date, the higher ID comes first. The date is the one
    // stored in the index row.
    for (Cursor rs(m_journal,
                   QStringLiteral("SELECT d.ID, i.DreamDate, d.JournalName, i.Occurrences "
                                  "FROM tblSymbolIndex i JOIN tblDreams d ON d.ID = i.DreamID "
                                  "WHERE i.Keyword = ? ORDER BY i.DreamDate DESC, i.DreamID DESC"),
                   std::vector<Cursor::Value>{key});
         !rs.eof(); rs.moveNext())
        dreams.push_back({rs.integer(0), rs.integer(1), rs.text(2), rs.integer(3)});
    return dreams;
}

std::vector<std::pair<int, int>>
SymbolStatistics::symbolsOf(qint64 id, const SymbolVocabulary& vocabulary) const
{
    std::vector<std::pair<int, int>> symbols;
    for (Cursor rs(m_journal,
                   QStringLiteral("SELECT Keyword, Occurrences FROM tblSymbolIndex "
                                  "WHERE DreamID = ?"),
                   {id});
         !rs.eof(); rs.moveNext()) {
        // Keys missing from the vocabulary are dropped; sorting the pairs orders them by symbol
        // number, which is the dictionary's order.
        if (const std::optional<int> symbol = vocabulary.find(rs.text(0)))
            symbols.emplace_back(*symbol, int(rs.integer(1)));
    }
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

SymbolStatistics::MonthlyTop SymbolStatistics::monthlyTop(const SymbolVocabulary& vocabulary,
                                                          QDate from, QDate to, int count) const
{
    MonthlyTop top;
    // The bounds may come in either order. `months` counts both ends, so a range within one month
    // gives 1.
    top.firstMonth = monthOf(std::min(from, to));
    const QDate lastMonth = monthOf(std::max(from, to));
    top.months = monthsBetween(top.firstMonth, lastMonth) + 1;

    struct Cell {
        int symbol;
        int month;
        qint64 dreams;
    };
    std::vector<Cell> cells;
    std::vector<qint64> totals(std::size_t(vocabulary.size()), 0);
    for (Cursor rs(m_journal, perMonth, monthRange(top.firstMonth, lastMonth)); !rs.eof();
         rs.moveNext()) {
        const std::optional<int> symbol = vocabulary.find(rs.text(0));
        if (!symbol)
            continue;
        const int month =
            monthsBetween(top.firstMonth, QDate(int(rs.integer(1)), int(rs.integer(2)), 1));
        cells.push_back({*symbol, month, rs.integer(3)});
        // Per-symbol totals over the whole range decide which symbols are kept.
        totals[std::size_t(*symbol)] += rs.integer(3);
    }

    std::vector<int> present;
    // Only symbols with at least one dream in the range compete, listed in dictionary order.
    for (int symbol = 0; symbol < vocabulary.size(); ++symbol) {
        if (totals[std::size_t(symbol)] > 0)
            present.push_back(symbol);
    }
    // More dreams first; on equal totals the lower symbol number wins.
    const auto before = [&](int a, int b) {
        return totals[std::size_t(a)] != totals[std::size_t(b)]
                   ? totals[std::size_t(a)] > totals[std::size_t(b)]
                   : a < b;
    };
    // A count above the number of present symbols keeps them all; only the kept prefix is sorted.
    const auto kept = present.begin() + std::min<std::ptrdiff_t>(count, std::ssize(present));
    std::partial_sort(present.begin(), kept, present.end(), before);
    top.symbols.assign(present.begin(), kept);

    // Maps a symbol to its series in top.dreams, or -1 when it was not kept. The grid starts at
    // zero, so months without rows stay 0.
    std::vector<int> seriesOf(std::size_t(vocabulary.size()), -1);
    for (std::size_t s = 0; s < top.symbols.size(); ++s)
        seriesOf[std::size_t(top.symbols[s])] = int(s);
    top.dreams.assign(top.symbols.size(), std::vector<qint64>(std::size_t(top.months), 0));
    for (const Cell& cell : cells) {
        if (const int series = seriesOf[std::size_t(cell.symbol)]; series >= 0)
            top.dreams[std::size_t(series)][std::size_t(cell.month)] = cell.dreams;
    }
    return top;
}

std::optional<std::pair<QDate, QDate>> SymbolStatistics::journalMonths() const
{
    Cursor first(m_journal,
                 QStringLiteral("SELECT Year, Month FROM tblDreams ORDER BY Year, Month LIMIT 1"));
    // An empty journal has no months; otherwise the second query finds a row as well.
    if (first.eof())
        return std::nullopt;
    Cursor last(m_journal, QStringLiteral("SELECT Year, Month FROM tblDreams "
                                          "ORDER BY Year DESC, Month DESC LIMIT 1"));
    return std::pair{QDate(int(first.integer(0)), int(first.integer(1)), 1),
                     QDate(int(last.integer(0)), int(last.integer(1)), 1)};
}
