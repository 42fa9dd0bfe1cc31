#pragma once

#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// One occurrence of a keyword in a text.
struct KeywordMatch {
    int keyword; // index into the list the matcher was built from
    qsizetype
        start; // position in the text, in UTF-16 code units (QString / QTextDocument positions)
    qsizetype length; // in UTF-16 code units of the original text
    friend bool operator==(const KeywordMatch&, const KeywordMatch&) = default;
};

// Finds the dictionary's keywords in a dream text as whole words, ignoring letter case. Built once
// per dictionary version and reused for every text; copies are cheap and share the built index.
//
// A keyword of several words matches only with the same separators between its words as in the
// keyword; leading or trailing punctuation and blanks of a keyword are part of what must match.
// Keyword and text are compared in Unicode's composed form (NFC), so "é" typed as one character
// and as "e" with a combining accent are the same; letter case is compared by simple Unicode case
// folding. Reported positions are those of the original text.
class KeywordMatcher final {
public:
    KeywordMatcher() = default; // matches nothing
    // keywords[i] has index i; a null, empty or word-less keyword never matches.
    explicit KeywordMatcher(const QStringList& keywords);

    // Every occurrence, sorted by start, then by keyword index. Per keyword, occurrences never
    // overlap: after a match the next occurrence of the same keyword is searched from the end of
    // that match. Different keywords may overlap.
    std::vector<KeywordMatch> findAll(QStringView text) const;

    // Letters, digits (any Unicode number) and combining marks; everything else separates words.
    static bool isWordCharacter(char32_t codePoint);

    // The keyword as the matcher compares it: composed, case-folded, separators kept. Two
    // keywords with the same key match the same text; a key stays valid while the dictionary
    // around it changes.
    static QString foldedKey(QStringView keyword);

private:
    struct Index;
    std::vector<KeywordMatch> findAllComposed(QStringView text) const;
    // Immutable once built, so copies of a matcher can share it.
    std::shared_ptr<const Index> m_index;
};
