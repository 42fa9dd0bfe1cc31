#pragma once

#include "widgets/DreamHighlighter.h"

class Spelling;

// Misspelled words in a dream's text, marked with a wavy red line while the user writes. Follows
// the spelling as set up: off, or without a dictionary, it marks nothing. A paragraph without a
// letter asks for no checker, so an empty editor loads no dictionary.
class SpellingMarks final : public MarkSource {
public:
    explicit SpellingMarks(Spelling& spelling);

    bool isActive() const override;
    void mark(QStringView paragraph, std::vector<TextMark>& marks) const override;
    QTextCharFormat format(const TextMark& mark) const override;
    QString toolTip(const TextMark& mark) const override;

    // How the marks look, for tests to recognise them.
    static QTextCharFormat markFormat();

private:
    Spelling& m_spelling;
};
