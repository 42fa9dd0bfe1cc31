/*
 * Ranks stored dreams by the cosine of their tf-idf vectors against one dream's symbol counts. The
 * journal's dream count and tblSymbolSummary's per-symbol counts weigh the dream's own symbols.
 * Its weightiest symbols pick every other dream that shares one, and all of that dream's rows are
 * read to build its norm and its dot product. Up to `limit` of the best are kept, named from
 * tblDreams.
 */
#include "symbols/RelatedDreams.h"

#include "data/Cursor.h"
#include "symbols/SymbolVocabulary.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Bound values in one statement; a dream has far fewer distinct symbols, but a pasted book might
// not, and its weightiest symbols are what decides.
constexpr std::size_t maxSymbols = 500;

// Three gives "?, ?, ?"; zero gives an empty string.
QString placeholders(std::size_t count)
{
    QString list;
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return list;
}

// One other dream's side of the cosine: its squared norm over all its symbols, its dot product
// with the own vector, and that product's terms.
struct Candidate {
    qint64 date = 0;
    double dot = 0;
    double normSquared = 0;
    std::vector<std::pair<double, int>> shared; // (contribution, symbol)
};

} // namespace

double RelatedDreams::weight(qint64 occurrences, qint64 dreamsWithSymbol, qint64 dreams)
{
    // With 2 occurrences, in a journal of 99 dreams where 9 have the symbol: (1 + ln 2) * (1 +
    // ln(100 / 10)) ≈ 1.69 * 3.30 ≈ 5.59.
    return (1.0 + std::log(double(occurrences))) *
           (1.0 + std::log((1.0 + double(dreams)) / (1.0 + double(dreamsWithSymbol))));
}

std::vector<RelatedDreams::Dream>
RelatedDreams::find(Connection& journal, const SymbolVocabulary& vocabulary,
                    const std::vector<std::pair<int, int>>& symbols, std::optional<qint64> self,
                    int limit)
{
    // No symbols or no room returns nothing before the journal is read.
    if (symbols.empty() || limit <= 0)
        return {};
    const qint64 dreams = [&] {
        Cursor rs(journal, QStringLiteral("SELECT count(*) FROM tblDreams"));
        return rs.integer(0);
    }();

    std::vector<Cursor::Value> keys;
    for (const auto& [symbol, times] : symbols)
        keys.emplace_back(vocabulary.key(symbol));
    QHash<QString, qint64> dreamsWith;
    for (Cursor rs(journal,
                   QStringLiteral("SELECT Keyword, Dreams FROM tblSymbolSummary WHERE Keyword IN "
                                  "(%1)")
                       .arg(placeholders(keys.size())),
                   keys);
         !rs.eof(); rs.moveNext())
        dreamsWith.insert(rs.text(0), rs.integer(1));

    // This dream's vector, the weightiest symbols first.
    std::vector<std::pair<double, int>> own;
    for (const auto& [symbol, times] : symbols)
        own.emplace_back(weight(times, dreamsWith.value(vocabulary.key(symbol)), dreams), symbol);
    // Sorted by weight, largest first; equal weights are ordered by symbol, largest first.
    std::sort(own.begin(), own.end(), std::greater<>());
    // The norm covers every symbol before the list is cut. A dream with more than 500 symbols
    // keeps its full length in the cosine, while only its weightiest 500 are looked for.
    double ownNormSquared = 0;
    for (const auto& [w, symbol] : own)
        ownNormSquared += w * w;
    if (own.size() > maxSymbols)
        own.resize(maxSymbols);
    QHash<int, double> ownWeight;
    keys.clear();
    for (const auto& [w, symbol] : own) {
        ownWeight.insert(symbol, w);
        keys.emplace_back(vocabulary.key(symbol));
    }

    // Every dream sharing a symbol, with all its symbols, to weigh it whole.
    QHash<qint64, Candidate> candidates;
    const QString sql =
        QStringLiteral("SELECT i.DreamID, i.Keyword, i.Occurrences, s.Dreams, i.DreamDate "
                       "FROM tblSymbolIndex i JOIN tblSymbolSummary s ON s.Keyword = i.Keyword "
                       "WHERE i.DreamID IN (SELECT DreamID FROM tblSymbolIndex WHERE Keyword IN "
                       "(%1)) AND i.DreamID <> ?")
            .arg(placeholders(keys.size()));
    // The value bound after the keys fills `i.DreamID <> ?`; with no `self` it is 0.
    keys.emplace_back(self.value_or(0));
    for (Cursor rs(journal, sql, keys); !rs.eof(); rs.moveNext()) {
        const std::optional<int> symbol = vocabulary.find(rs.text(1));
        if (!symbol)
            continue; // no longer in the dictionary
        // A dream's first row makes its Candidate; every row of a dream carries the same date.
        Candidate& candidate = candidates[rs.integer(0)];
        candidate.date = rs.integer(4);
        const double w = weight(rs.integer(2), rs.integer(3), dreams);
        candidate.normSquared += w * w;
        if (const auto it = ownWeight.constFind(*symbol); it != ownWeight.cend()) {
            candidate.dot += w * *it;
            candidate.shared.emplace_back(w * *it, *symbol);
        }
    }

    struct Scored {
        qint64 id;
        double score;
        Candidate* candidate;
    };
    std::vector<Scored> scored;
    // Pointers into `candidates` stay valid, since the hash is not changed after this.
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        // Only dreams with a positive dot product are scored; the zero checks also keep the
        // division defined.
        if (it->dot > 0 && it->normSquared > 0 && ownNormSquared > 0)
            scored.push_back(
                {it.key(), it->dot / std::sqrt(it->normSquared * ownNormSquared), &*it});
    }
    // Higher score first, then later date, then higher ID, so equal scores always come out in one
    // order.
    const auto better = [](const Scored& a, const Scored& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.candidate->date != b.candidate->date)
            return a.candidate->date > b.candidate->date;
        return a.id > b.id;
    };
    // A `limit` above the number scored keeps them all.
    const auto kept = scored.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(scored));
    std::partial_sort(scored.begin(), kept, scored.end(), better);
    scored.erase(kept, scored.end());

    std::vector<Dream> related;
    for (const Scored& each : scored) {
        Dream dream;
        dream.id = each.id;
        dream.date = each.candidate->date;
        dream.score = std::min(each.score, 1.0); // rounding can pass 1 for equal vectors
        Cursor rs(journal, QStringLiteral("SELECT JournalName FROM tblDreams WHERE ID = ?"),
                  {each.id});
        // A dream no longer in tblDreams gets an empty name.
        dream.name = rs.eof() ? QString() : rs.text(0);
        // The shared symbols are ordered by their share of the dot product, largest first.
        std::sort(each.candidate->shared.begin(), each.candidate->shared.end(), std::greater<>());
        for (const auto& [contribution, symbol] : each.candidate->shared)
            dream.shared.push_back(symbol);
        related.push_back(std::move(dream));
    }
    return related;
}
