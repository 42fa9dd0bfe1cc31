#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <vector>

class Connection;
class SymbolVocabulary;

// Which dictionary symbols occur in each journal entry, and how often, kept inside the journal so
// that questions across the journal are answered without reading every text again. Rows are keyed
// by entry ID and symbol key (the keyword as the matcher folds it), never by a dictionary record,
// so they stay valid while the dictionary, another file, changes. A summary per symbol (dreams,
// first and last date) is kept with them.
//
// Triggers on tblDreams note every entry written, by this program or any other, as waiting to be
// indexed; the index catches up from that list. It holds nothing of its own: it can always be
// made again from tblDreams and the dictionary. Reads and writes throw DbError naming the file
// and the reason; every step is one transaction, so a failure or a stop leaves it consistent.
class SymbolIndex final {
public:
    // Entries (or entries looked through for new symbols) done so far, and in all.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Asked between steps: true to stop there.
    using Stop = std::function<bool()>;

    // Whether the journal has the index with its triggers.
    static bool exists(Connection& journal);
    // Makes the index where any part of it is missing, empty, with every entry waiting to be
    // indexed, in one transaction; true when it had to. Cheap when all is in place.
    static bool prepare(Connection& journal);

    // Makes the symbols looked for those of `vocabulary`: the rows of symbols no longer in it go,
    // and new ones are noted to be looked for in the entries indexed before. True when anything
    // changed.
    static bool followDictionary(Connection& journal, const SymbolVocabulary& vocabulary);
    // Indexes those of the given entries that wait for it (deleted ones lose their rows); returns
    // how many did.
    static int indexEntries(Connection& journal, const SymbolVocabulary& vocabulary,
                            const std::vector<qint64>& ids);
    // The same, as part of the write the caller's transaction holds (an entry saved or deleted),
    // so that the index costs that write no sync of its own and no other connection writes the
    // file after it. `vocabulary` is asked for once the index is known to be made (null: none).
    // A failure is undone alone (a savepoint) and logged, leaving the entries waiting for a
    // catch-up: the caller's writes stand. False when nothing was indexed that way, the index
    // not being made yet included.
    static bool indexWithinTransaction(Connection& journal,
                                       const std::function<const SymbolVocabulary*()>& vocabulary,
                                       const std::vector<qint64>& ids);
    // How long one step of a catch-up works before its transaction is committed and `stop` asked.
    static constexpr std::chrono::milliseconds defaultStep{200};
    // From this much work on, a catch-up writes the rows first and makes the symbols' summary
    // afterwards in one pass (also when stopped), rather than keeping it up to date row by row.
    static constexpr qint64 bulkWork = 1000;

    // All work left: new symbols looked for in entries indexed before, then every entry waiting.
    // True when the index is complete; false when `stop` ended it first.
    static bool catchUp(Connection& journal, const SymbolVocabulary& vocabulary,
                        const Progress& progress = {}, const Stop& stop = {},
                        std::chrono::milliseconds stepTime = defaultStep);
    // The number of entries still to index or to look through for new symbols; 0 when complete.
    static qint64 backlog(Connection& journal);
};
