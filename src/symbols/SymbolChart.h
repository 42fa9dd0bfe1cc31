#pragma once

#include "symbols/SymbolStatistics.h"

#include <QWidget>

#include <memory>

class QChart;
class QChartView;
class QDateEdit;
class SymbolDictionary;

// The symbols dreamt most over a range of months, as a line per symbol of its dreams per month.
// The user picks the first and the last month; the owner is told, reads the numbers and hands them
// back.
class SymbolChart final : public QWidget {
    Q_OBJECT
public:
    explicit SymbolChart(QWidget* parent = nullptr);

    // The months picked, as first days.
    QDate firstMonth() const;
    QDate lastMonth() const;
    // Picks a range without telling.
    void setRange(QDate first, QDate last);

    // Draws the numbers for the months picked.
    void show(const SymbolStatistics::MonthlyTop& top, const SymbolDictionary& dictionary);
    // Draws nothing, saying why.
    void showNothing(const QString& why);

Q_SIGNALS:
    void rangeChanged();

private:
    void showChart(std::unique_ptr<QChart> chart);

    QDateEdit* dtpChartFrom = nullptr;
    QDateEdit* dtpChartTo = nullptr;
    QChartView* chtSymbols = nullptr;
    bool m_quiet = false;
};
