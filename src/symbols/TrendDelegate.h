#pragma once

#include <QStyledItemDelegate>

// Draws a symbol's dreams per month as small bars, oldest month first, with the number of dreams
// over the months beside them.
class TrendDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
