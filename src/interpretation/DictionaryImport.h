#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class Connection;
class Recordset;

// Adds keywords of an update file to the dream dictionary. A keyword is new when the dictionary
// can take it and holds no keyword equal to it ignoring letter case and how accents were typed;
// the dictionary's snapshot answers that with one hash probe, and takes in each row added, so the
// import never reads the dictionary again per keyword.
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

    // `keywords` is the dictionary's recordset over `connection`.
    DictionaryImport(Connection& connection, Recordset& keywords);

    // True when the dictionary holds no keyword at all.
    bool dictionaryEmpty() const;
    // Whether `keyword` would be added. Throws DbError when the dictionary cannot be read.
    bool isNew(const QString& keyword);

    // Adds each keyword that is new, in order, in one transaction that keeps what was added
    // before a failure, then reads the dictionary again (rows other programs stored meanwhile are
    // seen first). `reached(n)` is told before the n-th keyword (from 1) is handled.
    Outcome add(const std::vector<Keyword>& keywords,
                const std::function<void(std::size_t)>& reached = {});

private:
    Connection& m_connection;
    Recordset& m_keywords;
};
