#pragma once

#include "symbols/SymbolStatistics.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>
#include <vector>

class SymbolDictionary;

// Every symbol in the journal as a table: the symbol, the dreams it occurs in, its first and last
// date, and its trend over the last twelve months. Sorts by the values, not by their text.
class SymbolTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Symbol, Dreams, First, Last, Trend, Columns };
    // What a column sorts by; the trend column's dreams per month as a QList<qint64>.
    static constexpr int SortRole = Qt::UserRole;
    static constexpr int TrendRole = Qt::UserRole + 1;
    static constexpr int KeyRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    // `lastMonth`: any day of the trend's last month.
    void setSymbols(std::vector<SymbolStatistics::Symbol> symbols,
                    std::shared_ptr<const SymbolDictionary> dictionary, QDate lastMonth);
    const SymbolStatistics::Symbol& symbolAt(int row) const { return m_symbols[std::size_t(row)]; }
    // The row of the symbol with this key; -1 when it is not in the table.
    int rowOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString trendText(const SymbolStatistics::Symbol& symbol) const;

    std::vector<SymbolStatistics::Symbol> m_symbols;
    std::shared_ptr<const SymbolDictionary> m_dictionary;
    QDate m_firstTrendMonth;
};
