#pragma once

#include <QObject>
#include <QString>

class QContextMenuEvent;
class QMenu;
class QTextCursor;
class QTextEdit;
class Spelling;

// Corrections on right-click in a text editor: on a misspelled word, its suggestions, "Add to
// Dictionary" and "Ignore" come before the editor's usual commands; elsewhere, the usual menu
// alone. A suggestion replaces the word as typing over it would: one step to undo, a change to the
// text like any other. A read-only or disabled editor is offered no corrections. Belongs to the
// editor.
class TextEditCorrections final : public QObject {
    Q_OBJECT
public:
    TextEditCorrections(QTextEdit& editor, Spelling& spelling);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu(const QContextMenuEvent& event);
    // Adds the corrections for the word at `at`, if it is misspelled.
    void offerCorrections(QMenu& menu, const QTextCursor& at);
    // Puts `replacement` over the `length` characters at `start`, if they still read `word`.
    void replace(int start, int length, const QString& word, const QString& replacement);

    QTextEdit& m_editor;
    Spelling& m_spelling;
};
