#pragma once

#include "interpretation/DreamDictionary.h"
#include "widgets/DreamHighlighter.h"

#include <optional>

// Live marks for the dictionary's symbols while the user writes: every keyword the analysis would
// find, found by the same matcher, underlined lightly (the analysis marks in bold, which is part
// of the text); hovering one shows its meaning.
class SymbolMarks final : public MarkSource {
public:
    SymbolMarks();

    // The dictionary to mark with, shared with the analysis (no copy of its matcher is made).
    void setDictionary(const DreamDictionary& dictionary) { m_dictionary = dictionary; }
    bool hasDictionary() const { return m_dictionary.has_value(); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    bool isActive() const override { return m_enabled && m_dictionary; }
    void mark(QStringView paragraph, std::vector<TextMark>& marks) const override;
    QTextCharFormat format(const TextMark& mark) const override;
    QTextCharFormat formatAmongOthers(const TextMark& mark) const override;
    QString toolTip(const TextMark& mark) const override;

    // How the marks look, for tests to recognise them: alone, and on words another kind of mark
    // (a misspelling's wavy line) underlines.
    static QTextCharFormat markFormat();
    static QTextCharFormat markFormatAmongOthers();

private:
    std::optional<DreamDictionary> m_dictionary;
    bool m_enabled = true;
};
