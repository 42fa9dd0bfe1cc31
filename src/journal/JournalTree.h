#pragma once

#include <QTreeWidget>

#include <functional>

// The journal tree. While the editor holds unsaved changes, a user's move to another node (a
// click, or a key that moves the current node) is not carried out but handed to the window as a
// request, so it can ask about the changes first and then go on or stay exactly where it was.
class JournalTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit JournalTree(QWidget* parent = nullptr);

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

    std::function<bool()> m_guarded;
    // A press handed to the window as a request: its release must not count as a click either.
    bool m_pressRequested = false;
};
