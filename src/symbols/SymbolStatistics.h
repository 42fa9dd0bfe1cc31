#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class Connection;
class SymbolVocabulary;

// What the symbol index tells about the whole journal, read without reading its texts. Only
// symbols of the dictionary as it is now are told about: one removed from it is gone here at once,
// whatever the index still holds. Dates are yyyymmdd numbers, as the journal holds them (a stored
// day may not exist, like 30 February). Reads throw DbError naming the file and the reason.
class SymbolStatistics final {
public:
    static constexpr int trendMonths = 12;

    struct Symbol {
        int symbol = 0; // in the vocabulary
        qint64 dreams = 0;
        qint64 firstDate = 0;
        qint64 lastDate = 0;
        // Dreams per month over the twelve months up to and including today's, oldest first.
        std::array<qint64, trendMonths> trend{};
    };
    struct Dream {
        qint64 id = 0;
        qint64 date = 0;
        QString name;
        qint64 occurrences = 0;
        bool operator==(const Dream&) const = default;
    };
    // The symbols most often dreamt over some months, each with its dreams per month.
    struct MonthlyTop {
        QDate firstMonth; // the first day of the first month
        int months = 0;
        std::vector<int> symbols;                // most dreams over the months first
        std::vector<std::vector<qint64>> dreams; // [symbol][month]
    };

    // `journal` must outlive this object.
    explicit SymbolStatistics(Connection& journal);

    // Every symbol in the journal: most dreams first, then in the vocabulary's order (the
    // dictionary's, for a vocabulary made from it).
    std::vector<Symbol> symbols(const SymbolVocabulary& vocabulary, QDate today) const;
    // The dreams holding the symbol with this key, newest first.
    std::vector<Dream> dreamsWith(const QString& key) const;
    // The symbols of one dream as indexed, with how often each occurs, by ascending symbol.
    std::vector<std::pair<int, int>> symbolsOf(qint64 id, const SymbolVocabulary& vocabulary) const;
    // The `count` symbols in most dreams from the month of `from` to the month of `to`.
    MonthlyTop monthlyTop(const SymbolVocabulary& vocabulary, QDate from, QDate to,
                          int count = 10) const;
    // The months of the first and the last entry (first days), none for an empty journal.
    std::optional<std::pair<QDate, QDate>> journalMonths() const;

private:
    Connection& m_journal;
};
