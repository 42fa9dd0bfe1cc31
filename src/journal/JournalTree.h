#pragma once

#include "journal/JournalOutline.h"

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <vector>

// The journal tree: the root "My Dreams", its years, a year's months and their entries, built
// from the journal's outline. Each node carries a key naming its place ("MyDreams", "_2008",
// "_2008_3", "~17"). While the editor holds unsaved changes, a user's move to another node (a
// click, or a key that moves the current node) is not carried out but handed to the window as a
// request, so it can ask about the changes first and then go on or stay exactly where it was.
class JournalTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit JournalTree(QWidget* parent = nullptr);

    static QString keyOf(const QTreeWidgetItem* node);
    static QTreeWidgetItem* childByKey(const QTreeWidgetItem* parent, const QString& key);
    // The root, null only before the first showYears.
    QTreeWidgetItem* root() const { return topLevelItem(0); }

    // Empties the tree down to its root, expanded, with `years` under it, collapsed: each is
    // unread until its months are handed to it.
    void showYears(const std::vector<qint64>& years);
    static bool isUnread(const QTreeWidgetItem& year);
    // Hands an unread year its months and their entries in one step, so the view does not
    // redraw per node.
    void fillYear(QTreeWidgetItem& year, const std::vector<JournalOutline::Month>& months);

    // Asked before every user move; true when moves must go through nodeRequested.
    void setLeaveGuard(std::function<bool()> guarded) { m_guarded = std::move(guarded); }

Q_SIGNALS:
    // A user's move while guarded: the node under the click, or the node a key would reach.
    void nodeRequested(QTreeWidgetItem* node);
    // The current node was moved by a key (not guarded).
    void nodeReachedByKey(QTreeWidgetItem* node);
    // A key was released in the tree.
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool guarded() const { return m_guarded && m_guarded(); }
    QTreeWidgetItem* nodeClickedAt(const QPoint& position) const;
    // Runs a key's own handling; a move it makes is reported, or undone and requested instead.
    template <class Handling>
    void handleKey(Handling handling);

    QTreeWidgetItem* newNode(const QString& key, const QString& text, const QIcon& picture) const;

    // Read once: every rebuild and every year uses them.
    struct Pictures {
        QIcon root;
        QIcon year;
        QIcon month;
        QIcon entry;
    };
    const Pictures m_pictures;
    std::function<bool()> m_guarded;
    // A press handed to the window as a request: its release must not count as a click either.
    bool m_pressRequested = false;
};
