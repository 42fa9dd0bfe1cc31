#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <memory>
#include <vector>

class QTextEdit;

// A mark a source puts on part of one paragraph: shown, never part of the text.
struct TextMark {
    int start = 0; // in the paragraph, in UTF-16 units
    int length = 0;
    int tag = 0; // the source's own: what the mark stands for
};

// One kind of live mark in a dream's text (dictionary symbols, spelling, ...), asked for the marks
// of one paragraph at a time as the paragraph changes.
class MarkSource {
public:
    MarkSource() = default;
    virtual ~MarkSource() = default;
    Q_DISABLE_COPY_MOVE(MarkSource)

    // False while this kind of mark is switched off or has nothing to mark with.
    virtual bool isActive() const = 0;
    // Appends the marks of one paragraph's text.
    virtual void mark(QStringView paragraph, std::vector<TextMark>& marks) const = 0;
    virtual QTextCharFormat format(const TextMark& mark) const = 0;
    // How the mark shows on characters another source marks too. Two kinds of mark that both
    // want the underline would hide one another; a source that gives way returns a look of its
    // own no other source uses (a background, say). By default, as alone.
    virtual QTextCharFormat formatAmongOthers(const TextMark& mark) const { return format(mark); }
    // Plain text shown while the pointer rests on the mark; empty for nothing.
    virtual QString toolTip(const TextMark& mark) const = 0;
};

// Live marks in an editor's text, made per changed paragraph from any number of sources. The
// marks live in the paragraphs' layouts, not in the document: they are never part of the text, so
// never stored, printed or saved, and undo does not see them. On characters that marks of several
// sources cover, each shows its look among others (MarkSource::formatAmongOthers), so that both
// stay visible whichever source was added first; where those looks still clash, a later source's
// properties win.
// Resting the pointer on marked text shows what its marks stand for. Each paragraph's marks are
// kept in its user data (QTextBlock::userData), which the highlighter owns.
class DreamHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Marks the editor's document; the highlighter belongs to the editor.
    explicit DreamHighlighter(QTextEdit& editor);

    // Adds a source; returns it for its owner to change. Call refresh() after changing what a
    // source marks.
    template <class Source>
    Source& addSource(std::unique_ptr<Source> source)
    {
        Source& added = *source;
        m_sources.push_back(std::move(source));
        rehighlight();
        return added;
    }
    // Marks the whole text again.
    void refresh() { rehighlight(); }

    // What the marks at a position of the document stand for, one paragraph each; empty when no
    // mark covers the character there.
    QStringList toolTipsAt(int position) const;

protected:
    void highlightBlock(const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The character under a point of the editor's viewport, -1 when there is none.
    int characterAt(QPoint point) const;

    QTextEdit& m_editor;
    std::vector<std::unique_ptr<MarkSource>> m_sources;
};
