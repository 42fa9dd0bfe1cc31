#include "symbols/SymbolMarks.h"

#include <QColor>

SymbolMarks::SymbolMarks() = default;

QTextCharFormat SymbolMarks::markFormat()
{
    // A thin dotted line in a middle blue: apart from the analysis's bold and from a misspelling's
    // wavy red, and readable on light and dark backgrounds alike.
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::DotLine);
    format.setUnderlineColor(QColor(0x3d, 0x84, 0xc6));
    return format;
}

QTextCharFormat SymbolMarks::markFormatAmongOthers()
{
    // The underline is the other mark's: a light tint of the same blue instead, see-through so
    // that it reads on light and dark backgrounds alike.
    QTextCharFormat format;
    format.setBackground(QColor(0x3d, 0x84, 0xc6, 0x40));
    return format;
}

void SymbolMarks::mark(QStringView paragraph, std::vector<TextMark>& marks) const
{
    for (const KeywordMatch& match : m_dictionary->matcher().findAll(paragraph))
        marks.push_back({int(match.start), int(match.length), match.keyword});
}

QTextCharFormat SymbolMarks::format(const TextMark& /*mark*/) const
{
    return markFormat();
}

QTextCharFormat SymbolMarks::formatAmongOthers(const TextMark& /*mark*/) const
{
    return markFormatAmongOthers();
}

QString SymbolMarks::toolTip(const TextMark& mark) const
{
    if (!m_dictionary || mark.tag < 0 || mark.tag >= m_dictionary->size())
        return {}; // made with a dictionary since replaced
    return m_dictionary->keyword(mark.tag) + QStringLiteral(": ") +
           m_dictionary->description(mark.tag);
}
