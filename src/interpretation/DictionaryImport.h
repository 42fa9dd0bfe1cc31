#pragma once

#include "data/Connection.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// Adds keywords of an update file to the dream dictionary. A keyword is new when the dictionary
// can take it and holds no keyword equal to it ignoring letter case and how accents were typed.
// The dictionary's keywords are read once, from their index alone (no meanings, no rows), into a
// set that answers that with one hash probe and takes in each keyword added; they are read again
// only when another program changed the dictionary since.
class DictionaryImport final {
public:
    struct Keyword {
        QString keyword;
        QString description;
    };
    struct Outcome {
        int added = 0;
        // Empty when every keyword was handled; otherwise why the import stopped.
        QString failure;
    };

    // `connection` is the dictionary's.
    explicit DictionaryImport(Connection& connection);

    // True when the dictionary holds no keyword at all. Throws DbError when it cannot be read.
    bool dictionaryEmpty();
    // Whether `keyword` would be added, by the dictionary as read for the first question asked.
    // Throws DbError when the dictionary cannot be read.
    bool isNew(const QString& keyword);

    // Adds each keyword that is new, in order, in one transaction that keeps what was added
    // before a failure; keywords other programs stored meanwhile count as known. `reached(n)` is
    // told before the n-th keyword (from 1) is handled.
    Outcome add(const std::vector<Keyword>& keywords,
                const std::function<void(std::size_t)>& reached = {});

private:
    // Reads the dictionary's keywords when they were never read or the file changed since.
    void refresh();
    // What two keywords that count as the same have in common.
    static std::u16string key(const QString& keyword);

    Connection& m_connection;
    std::unordered_set<std::u16string> m_known;
    // The dictionary as it was when m_known was made from it; unknown before and after a failure.
    Connection::ChangeStamp m_knownAt;
};
