#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// What the user typed into the journal's search field, understood. Every word must occur,
// ignoring letter case and the accents of Latin and Greek letters; the last word typed also matches
// the start of a longer word; text in double quotes is a phrase; a leading "-" excludes a word or a
// phrase; "2024" or "2024-03" narrows to a year or a month. Any text is a valid query: a quote
// without its partner, operators and punctuation are ordinary characters.
//
// Words are what SQLite's full-text index (unicode61) takes as words: runs of letters, digits and
// marks. The index answers which entries hold the words; this class finds them in a text, for the
// marks and snippets, and checks entries itself where there is no index.
class SearchQuery final {
public:
    // Places in a text as (start, length) in UTF-16 code units.
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

    struct Term {
        // The term's words as typed; more than one for a phrase.
        QStringList words;
        // The same, folded.
        QStringList folded;
        // The last word also matches as the start of a longer word.
        bool prefix = false;
        // Entries holding the term are left out.
        bool excluded = false;
        // Written in a script without spaces between words (Chinese, Japanese, Thai...), where
        // the index sees a whole run of text as one word: matched anywhere inside the text.
        bool unspaced = false;
    };

    static SearchQuery parse(const QString& typed);

    // Nothing to look for and no date to narrow to: the search shows nothing, the tree shows.
    bool isEmpty() const { return m_terms.empty() && !m_year; }
    const std::vector<Term>& terms() const { return m_terms; }
    std::optional<int> year() const { return m_year; }
    std::optional<int> month() const { return m_month; }
    // True when some term is wanted (not only excluded).
    bool wantsAnything() const;

    // Where the wanted terms occur in `text`, ascending and merged where they touch.
    Ranges hitsIn(const QString& text) const;
    // True when the name and the text together hold every wanted term and neither holds an
    // excluded one.
    bool matches(const QString& name, const QString& text) const;
    // True when the name holds a wanted term.
    bool hitsName(const QString& name) const;

    // Full-text query expressions (SQLite FTS5) for the terms the index can answer: every wanted
    // term; any excluded term. Empty when there is none. Each term goes in as a quoted string, so
    // nothing typed is read as an operator.
    QString indexWanted() const;
    QString indexExcluded() const;

    // A short piece of `text` from somewhat before its first hit to somewhat after it, on one
    // line, with the hits in it.
    struct Snippet {
        QString text;
        Ranges hits;
    };
    Snippet snippet(const QString& text, qsizetype before = 40, qsizetype after = 40) const;

    // A word as the search compares it: letter case, and the accents of Latin and Greek letters,
    // ignored.
    static QString fold(const QString& word);
    // The words of a text as the index reads them.
    static Ranges words(const QString& text);

private:
    bool termIn(const Term& term, const QString& text) const;
    void addHits(const Term& term, const QString& text, Ranges& hits) const;

    std::vector<Term> m_terms;
    std::optional<int> m_year;
    std::optional<int> m_month;
};
