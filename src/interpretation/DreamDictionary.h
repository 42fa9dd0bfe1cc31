#pragma once

#include "interpretation/KeywordMatcher.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class Recordset;

// The dictionary as the analysis uses it: every record's keyword and meaning in dictionary order,
// with one matcher over all keywords.
class DreamDictionary final {
public:
    // Reads every visible record of `keywords` in its order; its current row does not move.
    explicit DreamDictionary(Recordset& keywords);

    struct Analysis {
        // Records that occur at least once, in dictionary order, each once.
        std::vector<int> records;
        // Text ranges to mark, as (start, length) in UTF-16 units, ascending and not overlapping.
        std::vector<std::pair<qsizetype, qsizetype>> marks;
    };
    Analysis analyse(QStringView text) const;

    // Whether a keyword may go into the dictionary: it shows at least one character (a letter,
    // digit, mark, punctuation or symbol) and holds no control character. Blank keywords, a NUL,
    // or "x" followed by a NUL would list as nothing or as another keyword, and no dream holds
    // them.
    static bool acceptsKeyword(QStringView keyword);

    int size() const { return static_cast<int>(m_keywords.size()); }
    const QString& keyword(int record) const { return m_keywords[record]; }
    const QString& description(int record) const { return m_descriptions[record]; }
    // Every record's keyword in dictionary order, and the matcher over them (record i is index i).
    const QStringList& keywords() const { return m_keywords; }
    const KeywordMatcher& matcher() const { return m_matcher; }

private:
    QStringList m_keywords;
    QStringList m_descriptions;
    KeywordMatcher m_matcher;
};

// Keeps the dictionary built from the keyword recordset until the recordset is next read again
// from the database, so analysing one entry after another builds the matcher once.
class DictionaryCache final {
public:
    explicit DictionaryCache(Recordset& keywords);
    Q_DISABLE_COPY_MOVE(DictionaryCache)

    const DreamDictionary& current();
    // How many times the dictionary was built.
    int builds() const { return m_builds; }

private:
    Recordset& m_keywords;
    std::optional<DreamDictionary> m_dictionary;
    int m_builtFromLoad = -1;
    int m_builds = 0;
};
