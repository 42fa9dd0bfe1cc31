#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class Connection;
class SymbolVocabulary;

// The dreams that share the most of one dream's symbols, rare symbols weighing more than common
// ones: the cosine of their tf-idf vectors, a symbol's weight in a dream being
// (1 + ln occurrences) * (1 + ln((1 + dreams) / (1 + dreams with the symbol))). Read from the
// symbol index, only with the symbols of the dictionary as it is now. Throws DbError.
class RelatedDreams final {
public:
    struct Dream {
        qint64 id = 0;
        qint64 date = 0; // yyyymmdd
        QString name;
        double score = 0;        // above 0, at most 1
        std::vector<int> shared; // symbols in both, the weightiest first
    };

    // Up to `limit` dreams related to one whose symbols occur as `symbols` (symbol, occurrences)
    // counts; `self`, the dream itself when stored, is left out. Best first, then newest first.
    static std::vector<Dream> find(Connection& journal, const SymbolVocabulary& vocabulary,
                                   const std::vector<std::pair<int, int>>& symbols,
                                   std::optional<qint64> self, int limit = 10);

    // A symbol's weight in a dream, out of `dreams` in the journal.
    static double weight(qint64 occurrences, qint64 dreamsWithSymbol, qint64 dreams);
};
