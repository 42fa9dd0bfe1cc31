#include "journal/JournalTree.h"

#include "widgets/Artwork.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStringBuilder>

namespace {
constexpr int keyRole = Qt::UserRole;
constexpr int unreadRole = Qt::UserRole + 1;
} // namespace

JournalTree::JournalTree(QWidget* parent)
    : QTreeWidget(parent)
    , m_pictures{Artwork::treeRoot(), Artwork::treeYear(), Artwork::treeMonth(),
                 Artwork::treeEntry()}
{}

QString JournalTree::keyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, keyRole).toString() : QString();
}

QTreeWidgetItem* JournalTree::childByKey(const QTreeWidgetItem* parent, const QString& key)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (keyOf(parent->child(i)) == key)
            return parent->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* JournalTree::newNode(const QString& key, const QString& text,
                                      const QIcon& picture) const
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, keyRole, key);
    item->setIcon(0, picture);
    return item;
}

void JournalTree::showYears(const std::vector<qint64>& years)
{
    clear();
    QTreeWidgetItem* top =
        newNode(QStringLiteral("MyDreams"), QStringLiteral("My Dreams"), m_pictures.root);
    addTopLevelItem(top);
    top->setExpanded(true);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(years.size()));
    for (const qint64 year : years) {
        const QString text = QString::number(year);
        QTreeWidgetItem* item = newNode(QLatin1Char('_') + text, text, m_pictures.year);
        // Every year has months; they are read when it is first opened.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        item->setData(0, unreadRole, true);
        items.append(item);
    }
    top->addChildren(items);
}

bool JournalTree::isUnread(const QTreeWidgetItem& year)
{
    return year.data(0, unreadRole).toBool();
}

void JournalTree::fillYear(QTreeWidgetItem& year, const std::vector<JournalOutline::Month>& months)
{
    const QString yearKey = keyOf(&year);
    const QString yearText = year.text(0);
    const QLocale locale;
    QList<QTreeWidgetItem*> monthNodes;
    monthNodes.reserve(qsizetype(months.size()));
    for (const JournalOutline::Month& month : months) {
        const QString monthText = QString::number(month.month);
        QTreeWidgetItem* monthNode = newNode(
            yearKey % QLatin1Char('_') % monthText,
            locale.standaloneMonthName(int(month.month), QLocale::LongFormat), m_pictures.month);
        QList<QTreeWidgetItem*> entries;
        entries.reserve(qsizetype(month.entries.size()));
        for (const JournalOutline::Entry& entry : month.entries) {
            // Built in one step each: a long journal has many of them.
            const QString text = entry.name % QLatin1String(" (") % monthText % QLatin1Char('-') %
                                 QString::number(entry.day) % QLatin1Char('-') % yearText %
                                 QLatin1Char(')');
            QTreeWidgetItem* entryNode =
                newNode(QLatin1Char('~') % QString::number(entry.id), text, m_pictures.entry);
            entryNode->setToolTip(0, text); // a long name is cut where the tree ends
            entries.append(entryNode);
        }
        monthNode->addChildren(entries);
        monthNodes.append(monthNode);
    }
    year.setData(0, unreadRole, QVariant());
    year.setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    year.addChildren(monthNodes);
}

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
