#include "journal/JournalTree.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

JournalTree::JournalTree(QWidget* parent)
    : QTreeWidget(parent)
{}

// The node whose label (or picture) is under `position`; not the expand arrows beside it.
QTreeWidgetItem* JournalTree::nodeClickedAt(const QPoint& position) const
{
    QTreeWidgetItem* node = itemAt(position);
    if (!node || position.x() < visualItemRect(node).left())
        return nullptr;
    return node;
}

void JournalTree::mousePressEvent(QMouseEvent* event)
{
    // A question asked on the last press may have taken its release.
    m_pressRequested = false;
    if (event->button() == Qt::LeftButton && guarded()) {
        if (QTreeWidgetItem* node = nodeClickedAt(event->position().toPoint())) {
            event->accept();
            m_pressRequested = true;
            Q_EMIT nodeRequested(node);
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

// The view remembers the node of the last press it saw; a release over that node, after a press
// it never saw, would still count as a click on it (the shown node, reverting unsaved changes).
void JournalTree::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressRequested) {
        m_pressRequested = false;
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void JournalTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && guarded() &&
        nodeClickedAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

template <class Handling>
void JournalTree::handleKey(Handling handling)
{
    QTreeWidgetItem* before = currentItem();
    const bool wasGuarded = guarded();
    if (!wasGuarded) {
        handling();
        if (currentItem() != before && currentItem())
            Q_EMIT nodeReachedByKey(currentItem());
        return;
    }
    const QList<QTreeWidgetItem*> selectionBefore = selectedItems();
    {
        // Try the move quietly, then put everything back and ask for it instead.
        const QSignalBlocker quiet(this);
        const QSignalBlocker quietModel(selectionModel());
        handling();
    }
    QTreeWidgetItem* reached = currentItem();
    if (reached == before)
        return;
    {
        const QSignalBlocker quiet(this);
        const QSignalBlocker quietModel(selectionModel());
        setCurrentItem(before, 0, QItemSelectionModel::NoUpdate);
        clearSelection();
        for (QTreeWidgetItem* item : selectionBefore)
            item->setSelected(true);
    }
    viewport()->update();
    if (reached)
        Q_EMIT nodeRequested(reached);
}

// Covers typing a node's first letters too: the view searches from within its key handling.
void JournalTree::keyPressEvent(QKeyEvent* event)
{
    handleKey([this, event] { QTreeWidget::keyPressEvent(event); });
}

void JournalTree::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    Q_EMIT keyReleased(event->key(), event->modifiers());
}
