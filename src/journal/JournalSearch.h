#pragma once

#include "journal/SearchQuery.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class Connection;

// Finds journal entries by the words in their names and texts. Answered by a full-text index
// kept inside the journal (SQLite FTS5 over tblDreams, kept current by triggers, so any program
// that writes the journal keeps it right); where the SQLite at hand has no FTS5, by reading every
// entry. The index holds nothing of its own: it can always be made again from tblDreams.
// Reads and writes throw DbError naming the file and the reason.
class JournalSearch final {
public:
    // Called now and then while the index is made: entries done so far, and in all.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    enum class Method { Index, Scan };

    struct Hit {
        qint64 id = 0;
        qint64 year = 0;
        qint64 month = 0;
        qint64 day = 0;
        QString name;
        // A wanted word is in the name: such entries come first.
        bool inName = false;
        bool operator==(const Hit&) const = default;
    };

    // Searches the journal open on `journal`, which must outlive this object, with the index
    // when SQLite has FTS5, else by reading every entry.
    explicit JournalSearch(Connection& journal);
    // The same with the method given (tests compare both).
    JournalSearch(Connection& journal, Method method);

    Method method() const { return m_method; }

    // Makes the index and its triggers where any is missing, from the entries as they stand, in
    // one transaction; true when it had to. Without FTS5, removes the index's triggers instead, so
    // that writing the journal does not fail on them. Cheap when all is in place.
    static bool prepare(Connection& journal, const Progress& progress = {});
    // The same for the method given: Scan plays an SQLite without FTS5.
    static bool prepare(Connection& journal, Method method, const Progress& progress = {});
    // FTS5's own check of the index against tblDreams.
    static bool indexIsSound(Connection& journal);
    // Makes the index again from tblDreams, in one transaction.
    static void rebuild(Connection& journal, const Progress& progress = {});
    static bool fullTextAvailable(Connection& journal);

    // The entries the query finds: those with a wanted word in their name first, then newest
    // first. An empty query finds nothing.
    std::vector<Hit> find(const SearchQuery& query) const;

    // An entry's text, for its snippet; empty when it is no longer in the journal.
    QString textOf(qint64 id) const;

private:
    std::vector<Hit> findWithIndex(const SearchQuery& query) const;
    std::vector<Hit> findByScan(const SearchQuery& query) const;

    Connection& m_journal;
    Method m_method;
};
