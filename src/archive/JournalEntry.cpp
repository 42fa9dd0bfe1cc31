/*
 * Reads dream entries from tblDreams and formats their dates. Every query over a range turns an
 * optional DateRange into two bounds with dayNumber and compares them with the same
 * Year*10000+Month*100+Day expression in SQL, so rows are filtered on their stored numbers. read
 * collects the entries into a vector, forEachStored hands each row to a callback, and count and
 * span answer summary questions. readIsoDate checks text written as YYYY-MM-DD.
 */
#include "archive/JournalEntry.h"

#include "data/Cursor.h"

#include <limits>

namespace {

// A date as one number that sorts as the date does, also for a day the calendar lacks.
qint64 dayNumber(const QDate& date)
{
    // Example: 2024-03-05 gives 20240305. Month and day stay below 100, so the number orders by
    // year, then month, then day.
    return qint64(date.year()) * 10000 + date.month() * 100 + date.day();
}

std::pair<qint64, qint64> bounds(const DateRange& range)
{
    // An open end becomes the smallest or largest qint64, so BETWEEN accepts every row on that
    // side.
    return {range.from ? dayNumber(*range.from) : std::numeric_limits<qint64>::min(),
            range.to ? dayNumber(*range.to) : std::numeric_limits<qint64>::max()};
}

const QString inRange = QStringLiteral(" WHERE Year * 10000 + Month * 100 + Day BETWEEN ? AND ?");

// Entries of the same day come out in ID order.
const QString entriesSql =
    QStringLiteral("SELECT Year, Month, Day, JournalName, JournalText FROM tblDreams") + inRange +
    QStringLiteral(" ORDER BY Year, Month, Day, ID");

} // namespace

QString JournalEntry::isoDate() const
{
    // Each part is zero-padded: year 987, month 3, day 5 gives 0987-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

namespace JournalEntries {

// Returns an empty string on success with `date` set, otherwise the reason. For a well-formed but
// impossible day such as 2024-02-30, `date` is still assigned the invalid QDate.
QString readIsoDate(QStringView text, QDate& date)
{
    // Returns -1 as soon as a character is not an ASCII digit, which the checks below treat as a
    // format error.
    const auto digits = [&text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    // The length is checked first, so the indexing below stays within the ten characters.
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QStringLiteral("is not written YYYY-MM-DD");
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return QStringLiteral("is not written YYYY-MM-DD");
    date = QDate(year, month, day);
    if (!date.isValid())
        return QStringLiteral("is not a day of the calendar");
    return QString();
}

std::vector<JournalEntry> read(Connection& journal, const DateRange& range)
{
    const auto [from, to] = bounds(range);
    std::vector<JournalEntry> entries;
    // The two bounds fill the query's two placeholders in order.
    for (Cursor rs(journal, entriesSql, {from, to}); !rs.eof(); rs.moveNext())
        entries.push_back(
            {int(rs.integer(0)), int(rs.integer(1)), int(rs.integer(2)), rs.text(3), rs.text(4)});
    return entries;
}

void forEachStored(Connection& journal, const DateRange& range,
                   const std::function<void(const StoredEntry&)>& each)
{
    const auto [from, to] = bounds(range);
    // Each row is passed to `each` as it is read, so nothing is collected; the name and text come
    // through rs.utf8 rather than rs.text.
    for (Cursor rs(journal, entriesSql, {from, to}); !rs.eof(); rs.moveNext())
        each({int(rs.integer(0)), int(rs.integer(1)), int(rs.integer(2)), rs.utf8(3),
              rs.utf8(4)});
}

QString longDate(const JournalEntry& entry, const QLocale& locale)
{
    const QDate date = entry.date();
    // An entry whose fields make no valid QDate is shown in its numeric ISO form instead.
    return date.isValid() ? locale.toString(date, QLocale::LongFormat) : entry.isoDate();
}

QString monthTitle(int year, int month, const QLocale& locale)
{
    // The standalone month name is the form used without a day, e.g. "March 2024" in an English
    // locale.
    return QStringLiteral("%1 %2").arg(locale.standaloneMonthName(month)).arg(year);
}

qint64 count(Connection& journal, const DateRange& range)
{
    const auto [from, to] = bounds(range);
    const Cursor rs(journal, QStringLiteral("SELECT count(*) FROM tblDreams") + inRange,
                    {from, to});
    // count(*) always yields one row, so column 0 is read without checking eof.
    return rs.integer(0);
}

std::optional<std::pair<QDate, QDate>> span(Connection& journal)
{
    // Along the date index from either end.
    const auto end = [&journal](const char* order) {
        const Cursor rs(journal, QStringLiteral("SELECT Year, Month, Day FROM tblDreams ORDER BY "
                                                "Year %1, Month %1, Day %1 LIMIT 1")
                                     .arg(QLatin1String(order)));
        return rs.eof() ? QDate()
                        : QDate(int(rs.integer(0)), int(rs.integer(1)), int(rs.integer(2)));
    };
    const QDate first = end("ASC");
    const QDate last = end("DESC");
    // An empty table makes both ends invalid, and so does a stored date the calendar lacks; either
    // case gives nullopt.
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    return std::pair{first, last};
}

} // namespace JournalEntries
