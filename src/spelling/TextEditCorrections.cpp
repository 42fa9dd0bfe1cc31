#include "spelling/TextEditCorrections.h"

#include "spelling/Spelling.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

TextEditCorrections::TextEditCorrections(QTextEdit& editor, Spelling& spelling)
    : QObject(&editor)
    , m_editor(editor)
    , m_spelling(spelling)
{
    setObjectName(QStringLiteral("textCorrections"));
    // A mouse's right-click reaches the viewport; the keyboard's menu key, the editor.
    editor.viewport()->installEventFilter(this);
    editor.installEventFilter(this);
}

bool TextEditCorrections::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled editor shows no menu at all, as Qt has it; filters see its events all the same.
    if (event->type() != QEvent::ContextMenu ||
        (watched != &m_editor && watched != m_editor.viewport()) || !m_editor.isEnabled() ||
        m_editor.contextMenuPolicy() != Qt::DefaultContextMenu)
        return QObject::eventFilter(watched, event);
    showMenu(*static_cast<QContextMenuEvent*>(event));
    return true;
}

void TextEditCorrections::showMenu(const QContextMenuEvent& event)
{
    QPoint where; // in the viewport
    QTextCursor at = m_editor.textCursor();
    if (event.reason() == QContextMenuEvent::Mouse) {
        where = m_editor.viewport()->mapFromGlobal(event.globalPos());
        at = m_editor.cursorForPosition(where);
    } else {
        // From the keyboard: the word at the caret, the menu below it.
        where = m_editor.cursorRect().bottomLeft();
    }
    // The editor's menu reads links and the like at a point of the document.
    const QPoint inDocument(where.x() + m_editor.horizontalScrollBar()->value(),
                            where.y() + m_editor.verticalScrollBar()->value());
    const std::unique_ptr<QMenu> menu(m_editor.createStandardContextMenu(inDocument));
    if (!m_editor.isReadOnly())
        offerCorrections(*menu, at);
    menu->exec(m_editor.viewport()->mapToGlobal(where));
}

void TextEditCorrections::offerCorrections(QMenu& menu, const QTextCursor& at)
{
    const QTextBlock paragraph = at.block();
    const QString text = paragraph.text();
    const std::optional<SpellChecker::Range> word =
        SpellChecker::wordAt(text, at.positionInBlock());
    if (!word)
        return;
    const int start = paragraph.position() + static_cast<int>(word->start);
    const int length = static_cast<int>(word->length);
    const QString misspelled = text.mid(word->start, word->length);
    // Nothing is added for a word spelled right.
    static_cast<void>(
        m_spelling.offerCorrections(menu, menu.actions().value(0), misspelled,
                                    [this, start, length, misspelled](const QString& replacement) {
                                        replace(start, length, misspelled, replacement);
                                    }));
}

void TextEditCorrections::replace(int start, int length, const QString& word,
                                  const QString& replacement)
{
    QTextCursor over(m_editor.document());
    over.setPosition(start);
    over.setPosition(start + length, QTextCursor::KeepAnchor);
    if (over.selectedText() != word)
        return; // the text changed while the menu was open
    // The word's own look (the analysis's bold, say): the format before its second character.
    QTextCursor inside(m_editor.document());
    inside.setPosition(start + 1);
    // One edit: removing the word and writing the replacement are one step to undo.
    over.insertText(replacement, inside.charFormat());
    m_editor.setTextCursor(over);
}
