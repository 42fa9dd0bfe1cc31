#include "spelling/SpellingMarks.h"

#include "spelling/Spelling.h"

#include <QColor>

#include <algorithm>

SpellingMarks::SpellingMarks(Spelling& spelling)
    : m_spelling(spelling)
{}

bool SpellingMarks::isActive() const
{
    return m_spelling.isEnabled();
}

QTextCharFormat SpellingMarks::markFormat()
{
    // The wavy line word processors draw, in the red the name box's marks have.
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(Qt::red));
    return format;
}

void SpellingMarks::mark(QStringView paragraph, std::vector<TextMark>& marks) const
{
    if (std::none_of(paragraph.cbegin(), paragraph.cend(), [](QChar c) { return c.isLetter(); }))
        return; // no word to check: the dictionary stays unloaded
    const SpellChecker* const checker = m_spelling.checker();
    if (!checker)
        return;
    for (const SpellChecker::Range& word : checker->misspelled(paragraph))
        marks.push_back({int(word.start), int(word.length), 0});
}

QTextCharFormat SpellingMarks::format(const TextMark& /*mark*/) const
{
    return markFormat();
}

QString SpellingMarks::toolTip(const TextMark& /*mark*/) const
{
    // The wavy line says it all; the right-click menu has the corrections.
    return {};
}
