#include "widgets/DreamHighlighter.h"

#include <QHelpEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>

namespace {

using SourceMarks = std::vector<std::pair<std::size_t, TextMark>>;

// The marks of one paragraph as last made, with the source of each, for the tooltips.
struct BlockMarks final : QTextBlockUserData {
    SourceMarks marks;
};

// For each mark, whether a mark of another source covers any of its characters: the whole mark
// then shows its look among others, so that a phrase reads as one mark. Linear in the paragraph's
// length and the marks' lengths.
std::vector<bool> sharedMarks(const SourceMarks& marks, int length)
{
    std::vector<bool> shared(marks.size(), false);
    const auto mixed = std::find_if(marks.cbegin(), marks.cend(), [&](const auto& each) {
        return each.first != marks.front().first;
    });
    if (mixed == marks.cend())
        return shared; // one source alone
    constexpr int unmarked = -1;
    constexpr int several = -2;
    // Which source marks each character, or several.
    std::vector<int> markedBy(std::size_t(length), unmarked);
    const auto span = [length](const TextMark& mark) {
        return std::pair(std::clamp(mark.start, 0, length),
                         std::clamp(mark.start + mark.length, 0, length));
    };
    for (const auto& [source, mark] : marks) {
        const auto [from, to] = span(mark);
        for (int at = from; at < to; ++at) {
            int& by = markedBy[std::size_t(at)];
            by = by == unmarked || by == int(source) ? int(source) : several;
        }
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto [from, to] = span(marks[i].second);
        shared[i] = std::any_of(markedBy.cbegin() + from, markedBy.cbegin() + to,
                                [](int by) { return by == several; });
    }
    return shared;
}

} // namespace

DreamHighlighter::DreamHighlighter(QTextEdit& editor)
    : QSyntaxHighlighter(&editor)
    , m_editor(editor)
{
    setDocument(editor.document());
    editor.viewport()->installEventFilter(this);
}

void DreamHighlighter::highlightBlock(const QString& text)
{
    auto found = std::make_unique<BlockMarks>();
    std::vector<TextMark> marks;
    for (std::size_t source = 0; source < m_sources.size(); ++source) {
        if (!m_sources[source]->isActive())
            continue;
        marks.clear();
        m_sources[source]->mark(text, marks);
        for (const TextMark& mark : marks)
            found->marks.emplace_back(source, mark);
    }
    if (found->marks.empty()) {
        setCurrentBlockUserData(nullptr); // drops the marks made before
        return;
    }
    const std::vector<bool> amongOthers = sharedMarks(found->marks, int(text.size()));
    for (std::size_t i = 0; i < found->marks.size(); ++i) {
        const auto& [source, mark] = found->marks[i];
        const QTextCharFormat added = amongOthers[i] ? m_sources[source]->formatAmongOthers(mark)
                                                     : m_sources[source]->format(mark);
        const int end = std::min(mark.start + mark.length, int(text.size()));
        // Over each run of what earlier marks made of this part, merged.
        for (int at = std::max(mark.start, 0); at < end;) {
            const QTextCharFormat before = format(at);
            int runEnd = at + 1;
            while (runEnd < end && format(runEnd) == before)
                ++runEnd;
            QTextCharFormat merged = before;
            merged.merge(added);
            setFormat(at, runEnd - at, merged);
            at = runEnd;
        }
    }
    // The block takes it over, and deletes the one it held before.
    setCurrentBlockUserData(found.release());
}

QStringList DreamHighlighter::toolTipsAt(int position) const
{
    const QTextBlock block = document() ? document()->findBlock(position) : QTextBlock();
    const auto* found =
        block.isValid() ? dynamic_cast<const BlockMarks*>(block.userData()) : nullptr;
    if (!found)
        return {};
    const int at = position - block.position();
    QStringList tips;
    for (const auto& [source, mark] : found->marks) {
        if (at < mark.start || at >= mark.start + mark.length || !m_sources[source]->isActive())
            continue;
        const QString tip = m_sources[source]->toolTip(mark);
        if (!tip.isEmpty() && !tips.contains(tip))
            tips.append(tip);
    }
    return tips;
}

int DreamHighlighter::characterAt(QPoint point) const
{
    const QTextCursor nearest = m_editor.cursorForPosition(point);
    QTextDocument& text = *m_editor.document();
    // The caret nearest the point stands before or after the character the point is on.
    for (const int position : {nearest.position(), nearest.position() - 1}) {
        if (position < 0 || position + 1 >= text.characterCount())
            continue;
        QTextCursor at(&text);
        at.setPosition(position);
        const QRect before = m_editor.cursorRect(at);
        at.setPosition(position + 1);
        const QRect after = m_editor.cursorRect(at);
        if (before.top() != after.top())
            continue; // the last character of a line; its width is unknown here
        const QRect box(QPoint(std::min(before.left(), after.left()), before.top()),
                        QPoint(std::max(before.left(), after.left()), before.bottom()));
        if (box.contains(point))
            return position;
    }
    return -1;
}

bool DreamHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor.viewport() || event->type() != QEvent::ToolTip)
        return QSyntaxHighlighter::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int position = characterAt(help->pos());
    const QStringList tips = position >= 0 ? toolTipsAt(position) : QStringList();
    if (tips.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // As rich text, so that a long meaning wraps; what it says is shown as written.
    QString html;
    for (const QString& tip : tips)
        html += QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped());
    QToolTip::showText(help->globalPos(), html, m_editor.viewport());
    return true;
}
