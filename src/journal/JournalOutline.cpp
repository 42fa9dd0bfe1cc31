/*
 * Reads the journal's outline from tblDreams through one connection that the object owns and opens
 * lazily. connection() opens the file on first use, and every read goes through it; reopen() drops
 * it so that the next read opens the file again. years() walks the distinct years by repeated min
 * lookups. months() groups one year's rows into months as they arrive in month order. placeOf()
 * looks up a single entry's year and month.
 */
#include "journal/JournalOutline.h"

#include "data/Connection.h"
#include "data/Cursor.h"

#include <utility>

JournalOutline::JournalOutline(QString journal, LockWait* lockWait)
    : m_journal(std::move(journal))
    , m_lockWait(lockWait)
{}

JournalOutline::~JournalOutline() = default;

Connection& JournalOutline::connection()
{
    if (!m_connection) {
        // The member keeps the path as given and only this local copy goes to OpenDatabase, so
        // each reopen starts from the same path.
        QString path = m_journal; // OpenDatabase may adjust its copy (quotes, letter case)
        m_connection = OpenDatabase(path, m_lockWait);
    }
    return *m_connection;
}

void JournalOutline::reopen()
{
    // Nothing is opened here; the next call to connection() opens the file.
    m_connection.reset();
}

std::vector<qint64> JournalOutline::years()
{
    std::vector<qint64> result;
    // Each year found by one step along the date index from the one before, rather than by
    // reading every entry of the journal.
    for (Cursor rs(connection(),
                   QStringLiteral("WITH RECURSIVE Years(Year) AS (SELECT min(Year) FROM tblDreams "
                                  "UNION ALL SELECT (SELECT min(Year) FROM tblDreams WHERE Year > "
                                  "Years.Year) FROM Years WHERE Years.Year IS NOT NULL) "
                                  "SELECT Year FROM Years WHERE Year IS NOT NULL ORDER BY Year"));
         !rs.eof(); rs.moveNext())
        result.push_back(rs.integer(0));
    return result;
}

std::vector<JournalOutline::Month> JournalOutline::months(qint64 year, Order order)
{
    // One query for the whole year: a month's entries follow each other in it.
    Cursor rs(connection(),
              order == Order::ByDay ? QStringLiteral("SELECT ID,Month,Day,JournalName from "
                                                     "tblDreams WHERE Year = ? ORDER BY Month, Day")
                                    : QStringLiteral("SELECT ID,Month,Day,JournalName from "
                                                     "tblDreams WHERE Year = ? "
                                                     "ORDER BY Month, JournalName"),
              {year});
    std::vector<Month> result;
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 month = rs.integer(1);
        // Rows come ordered by Month first, so a new Month starts only when the number changes;
        // rows with months 3, 3, 5 give two Months, the first holding two entries.
        if (result.empty() || result.back().month != month)
            result.push_back({month, {}});
        result.back().entries.push_back({rs.integer(0), rs.integer(2), rs.text(3)});
    }
    return result;
}

std::optional<JournalOutline::Place> JournalOutline::placeOf(qint64 id)
{
    const Cursor rs(connection(), QStringLiteral("SELECT Year, Month FROM tblDreams WHERE ID = ?"),
                    {id});
    // An id with no row gives no Place at all, not one of zeros.
    if (rs.eof())
        return std::nullopt;
    return Place{rs.integer(0), rs.integer(1)};
}
