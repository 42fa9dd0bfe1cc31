/*
 * Paints the trend column: the standard cell background and selection, then one bar per month
 * scaled to the busiest month, with the model's display text (the total) right-aligned over them.
 * sizeHint keeps the base class's height and widens the cell to hold twelve bars and four digits.
 */
#include "symbols/TrendDelegate.h"

#include "symbols/SymbolTableModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

// In pixels: twelve months take 12 × 5 = 60.
constexpr int barWidth = 4;
constexpr int barGap = 1;

} // namespace

void TrendDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    // The cell's background and selection as any other cell, then the bars and the total.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // initStyleOption puts the display text in the option; it is kept and cleared, so the style
    // draws the cell without it and it can be drawn later beside the bars.
    const QString total = cell.text;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const auto months = index.data(SymbolTableModel::TrendRole).value<QList<qint64>>();
    // most is 0 for an empty list or a year with no dreams, and then every bar is 0 high.
    const qint64 most = months.isEmpty() ? 0 : *std::max_element(months.begin(), months.end());
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = option.rect.adjusted(4, 3, -4, -3);
    // Saved and restored so the pen set below does not outlast this cell.
    painter->save();
    QColor bar = ink;
    bar.setAlphaF(0.6);
    for (int month = 0; month < months.size(); ++month) {
        // Scaled to the busiest month with integer division: 3 of 6 in a 14-pixel area gives 7
        // pixels; any month with dreams gets at least 1.
        const int height = most > 0 ? std::max(1, int(area.height() * months[month] / most)) : 0;
        const QRect rect(area.left() + month * (barWidth + barGap), area.bottom() - height + 1,
                         barWidth, height);
        if (months[month] > 0)
            painter->fillRect(rect, bar);
        else
            painter->fillRect(QRect(rect.left(), area.bottom(), barWidth, 1), bar);
    }
    painter->setPen(ink);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, total);
    painter->restore();
}

QSize TrendDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Bars for twelve months, room for a four-digit total, and 16 pixels for the two 4-pixel
    // insets of paint and space between.
    size.setWidth(12 * (barWidth + barGap) +
                  option.fontMetrics.horizontalAdvance(QStringLiteral("0000")) + 16);
    return size;
}
