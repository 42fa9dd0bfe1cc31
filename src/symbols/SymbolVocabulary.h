#pragma once

#include "interpretation/KeywordMatcher.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class DreamDictionary;

// The dictionary's keywords as the symbol index knows them: by key (KeywordMatcher::foldedKey),
// so that the index stays valid whatever happens to the dictionary's records. Keywords with the
// same key (the same word in two letter cases) are one symbol, shown as the first of them.
// Immutable once built; copies share the matcher, and may be read from any thread.
class SymbolVocabulary final {
public:
    SymbolVocabulary() = default; // knows no symbol
    // `matcher` must be built over `keywords`; the dictionary's own is reused, not built again.
    SymbolVocabulary(const QStringList& keywords, KeywordMatcher matcher);
    explicit SymbolVocabulary(const QStringList& keywords);
    explicit SymbolVocabulary(const DreamDictionary& dictionary);

    int size() const { return int(m_keys.size()); }
    const QString& key(int symbol) const { return m_keys[symbol]; }
    // The first keyword with this key: its index in the list the vocabulary was built from.
    int keywordOf(int symbol) const { return m_firstKeyword[std::size_t(symbol)]; }
    const QString& keyword(int symbol) const { return m_keywords[keywordOf(symbol)]; }
    std::optional<int> find(const QString& key) const;

    // How often each symbol occurs in `text` (whole words, as the analysis counts them), by
    // ascending symbol; symbols that do not occur are left out.
    std::vector<std::pair<int, int>> count(QStringView text) const;

    // Looks symbols up by keys given in ascending order of their UTF-8 bytes (SQLite's order of
    // text): one pass over a whole sorted list, where a hash lookup per key would cost more.
    class SortedLookup final {
    public:
        explicit SortedLookup(const SymbolVocabulary& vocabulary)
            : m_keys(vocabulary.m_keysInByteOrder)
        {}
        std::optional<int> find(QByteArrayView key);

    private:
        const std::vector<std::pair<std::string, int>>& m_keys;
        std::size_t m_at = 0;
    };

    // The vocabulary of some of these symbols only (in the order given, each once); its symbol i
    // is this vocabulary's symbols[i].
    SymbolVocabulary subset(const std::vector<int>& symbols) const;

private:
    void index();

    QStringList m_keywords;
    KeywordMatcher m_matcher;
    std::vector<int> m_symbolOfKeyword;
    std::vector<int> m_firstKeyword;
    QStringList m_keys;
    QHash<QString, int> m_symbolOfKey;                          // symbol + 1
    std::vector<std::pair<std::string, int>> m_keysInByteOrder; // (UTF-8 key, symbol)
};
