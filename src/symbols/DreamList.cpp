/*
 * Shows entries as rows of a tree with no branches. Each row carries its entry's ID in the Date
 * column's user data. The tree's own activation and Enter both turn a row into dreamActivated with
 * that ID.
 */
#include "symbols/DreamList.h"

#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>

DreamList::DreamList(const QStringList& columns, QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setHeaderLabels(QStringList{QStringLiteral("Date"), QStringLiteral("Name")} + columns);
    // Date is as wide as its text; the last column takes whatever width is left.
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        if (row)
            Q_EMIT dreamActivated(idAt(row));
    });
}

void DreamList::addDream(qint64 id, qint64 date, const QString& name, const QStringList& more)
{
    auto* row = new QTreeWidgetItem(this, QStringList{dateText(date), name} + more);
    row->setData(0, Qt::UserRole, id);
    // Name and the columns after it also show their whole text as a tooltip, for when a column is
    // too narrow.
    row->setToolTip(1, name);
    for (int column = 2; column < 2 + more.size(); ++column)
        row->setToolTip(column, more[column - 2]);
}

qint64 DreamList::idAt(const QTreeWidgetItem* row) const
{
    // A null row gives 0.
    return row ? row->data(0, Qt::UserRole).toLongLong() : 0;
}

QString DreamList::dateText(qint64 date)
{
    // 20240230 splits into year 2024, month 2, day 30; QDate finds no such day, so the text is
    // 2-30-2024.
    const int year = int(date / 10000);
    const int month = int(date / 100 % 100);
    const int day = int(date % 100);
    const QDate valid(year, month, day);
    return valid.isValid() ? QLocale().toString(valid, QLocale::ShortFormat)
                           : QStringLiteral("%1-%2-%3").arg(month).arg(day).arg(year);
}

void DreamList::keyPressEvent(QKeyEvent* event)
{
    // Enter shows the current entry on every platform style, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        Q_EMIT dreamActivated(idAt(currentItem()));
        return;
    }
    // Every other key keeps the tree's own handling.
    QTreeWidget::keyPressEvent(event);
}
