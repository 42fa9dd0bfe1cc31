/*
 * Turns a keyword list into numbered symbols: each distinct folded key becomes one symbol,
 * numbered in the order its first keyword appears. index() builds every lookup once at
 * construction: keyword to symbol, symbol to first keyword, key to symbol in a hash, and the keys
 * sorted by UTF-8 bytes for SortedLookup. count maps the matcher's keyword matches to symbols, and
 * subset builds a fresh vocabulary from the first keyword of each chosen symbol.
 */
#include "symbols/SymbolVocabulary.h"

#include "interpretation/DreamDictionary.h"

#include <algorithm>

SymbolVocabulary::SymbolVocabulary(const QStringList& keywords, KeywordMatcher matcher)
    : m_keywords(keywords)
    , m_matcher(std::move(matcher))
{
    // index() reads m_keywords and must run only after the members are set.
    index();
}

SymbolVocabulary::SymbolVocabulary(const QStringList& keywords)
    : SymbolVocabulary(keywords, KeywordMatcher(keywords))
{}

SymbolVocabulary::SymbolVocabulary(const DreamDictionary& dictionary)
    : SymbolVocabulary(dictionary.keywords(), dictionary.matcher())
{}

void SymbolVocabulary::index()
{
    m_symbolOfKeyword.reserve(std::size_t(m_keywords.size()));
    m_symbolOfKey.reserve(m_keywords.size());
    for (int k = 0; k < int(m_keywords.size()); ++k) {
        const QString key = KeywordMatcher::foldedKey(m_keywords[k]);
        // operator[] inserts 0 for an unseen key, so 0 marks a new symbol. If "Cat", "cat", "Dog"
        // fold to two keys, "Cat" stores 1 (symbol 0), "cat" finds 1 and maps to symbol 0, "Dog"
        // stores 2 (symbol 1).
        int& symbol = m_symbolOfKey[key];
        if (symbol == 0) {
            m_keys.append(key);
            m_firstKeyword.push_back(k);
            symbol = int(m_keys.size()); // kept one up, so that 0 means "new"
        }
        m_symbolOfKeyword.push_back(symbol - 1);
    }
    m_keysInByteOrder.reserve(std::size_t(m_keys.size()));
    for (int symbol = 0; symbol < int(m_keys.size()); ++symbol)
        m_keysInByteOrder.emplace_back(m_keys[symbol].toStdString(), symbol);
    // std::string compares as unsigned bytes, as SQLite compares text.
    std::sort(m_keysInByteOrder.begin(), m_keysInByteOrder.end());
}

std::optional<int> SymbolVocabulary::SortedLookup::find(QByteArrayView key)
{
    const std::string_view wanted(key.data(), std::size_t(key.size()));
    // The cursor only moves forward and stays between calls: keys must be asked in ascending byte
    // order, and a key below one asked earlier is not found. A whole pass costs one walk over the
    // list.
    while (m_at < m_keys.size() && std::string_view(m_keys[m_at].first) < wanted)
        ++m_at;
    if (m_at < m_keys.size() && std::string_view(m_keys[m_at].first) == wanted)
        return m_keys[m_at].second;
    return std::nullopt;
}

std::optional<int> SymbolVocabulary::find(const QString& key) const
{
    const auto it = m_symbolOfKey.constFind(key);
    if (it == m_symbolOfKey.cend())
        return std::nullopt;
    // The hash holds symbol + 1.
    return *it - 1;
}

std::vector<std::pair<int, int>> SymbolVocabulary::count(QStringView text) const
{
    std::vector<KeywordMatch> matches = m_matcher.findAll(text);
    // Keywords of one symbol find the same words, so a symbol counts as its most frequent keyword.
    std::vector<std::pair<int, int>> perKeyword;
    // Sorting by keyword puts each keyword's matches together, so the loop below counts them as
    // runs.
    std::sort(matches.begin(), matches.end(),
              [](const KeywordMatch& a, const KeywordMatch& b) { return a.keyword < b.keyword; });
    for (const KeywordMatch& match : matches) {
        if (!perKeyword.empty() && perKeyword.back().first == match.keyword)
            ++perKeyword.back().second;
        else
            perKeyword.emplace_back(match.keyword, 1);
    }
    std::vector<std::pair<int, int>> counts;
    counts.reserve(perKeyword.size());
    for (const auto& [keyword, times] : perKeyword)
        counts.emplace_back(m_symbolOfKeyword[std::size_t(keyword)], times);
    std::sort(counts.begin(), counts.end());
    // Sorted by symbol, then count: the last of each run is the largest.
    std::vector<std::pair<int, int>> result;
    result.reserve(counts.size());
    // If symbol 3 has keywords matched 2 and 4 times, the sorted pairs (3,2),(3,4) leave (3,4).
    for (const auto& each : counts) {
        if (!result.empty() && result.back().first == each.first)
            result.back().second = each.second;
        else
            result.push_back(each);
    }
    return result;
}

SymbolVocabulary SymbolVocabulary::subset(const std::vector<int>& symbols) const
{
    QStringList keywords;
    keywords.reserve(qsizetype(symbols.size()));
    for (const int symbol : symbols)
        keywords.append(keyword(symbol));
    return SymbolVocabulary(keywords);
}
