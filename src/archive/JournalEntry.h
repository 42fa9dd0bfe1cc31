#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Connection;

// One dream as it leaves the journal or comes into it. The date is kept as stored: the journal
// may hold a day the calendar lacks (30 February) when another program wrote it, and an export
// keeps it as it is.
struct JournalEntry {
    int year = 0;
    int month = 0;
    int day = 0;
    QString name;
    QString text;

    bool operator==(const JournalEntry&) const = default;

    static JournalEntry on(const QDate& date, QString name, QString text)
    {
        return {date.year(), date.month(), date.day(), std::move(name), std::move(text)};
    }
    // Invalid for a day the calendar lacks.
    QDate date() const { return QDate(year, month, day); }
    // "2024-03-05", also for a day the calendar lacks.
    QString isoDate() const;
};

// One entry as the journal stores it, its name and text in UTF-8 as SQLite keeps them: for an
// export that writes them as they are, without decoding and encoding them again. The views are
// valid until the next entry is read.
struct StoredEntry {
    int year = 0;
    int month = 0;
    int day = 0;
    QByteArrayView name;
    QByteArrayView text;
};

// The days an export takes, both ends included; an open end reaches to the journal's first or last
// entry.
struct DateRange {
    std::optional<QDate> from;
    std::optional<QDate> to;
};

namespace JournalEntries {

// Reads a date written YYYY-MM-DD into `date`. Empty when it is one; otherwise what is wrong with
// it, worded to follow "the date "2024-02-30" ...".
QString readIsoDate(QStringView text, QDate& date);

// The entries in `range`, by date and, on one day, in the order they were written. Throws DbError.
std::vector<JournalEntry> read(Connection& journal, const DateRange& range = {});
// The entry's date as `locale` writes it in full ("Tuesday, March 5, 2024"); YYYY-MM-DD for a day
// the calendar lacks.
QString longDate(const JournalEntry& entry, const QLocale& locale);
// "March 2024".
QString monthTitle(int year, int month, const QLocale& locale);

// Hands each entry of `range` to `each` as stored, in the order read() gives them. Throws DbError.
void forEachStored(Connection& journal, const DateRange& range,
                   const std::function<void(const StoredEntry&)>& each);

// How many entries `range` holds. Throws DbError.
qint64 count(Connection& journal, const DateRange& range = {});
// The dates of the journal's first and last entries; none when it is empty, or when one of them
// is a day the calendar lacks. Throws DbError.
std::optional<std::pair<QDate, QDate>> span(Connection& journal);

} // namespace JournalEntries
