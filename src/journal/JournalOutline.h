#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

class Connection;
class LockWait;

// The journal's outline as the tree shows it: its years, a year's months with their entries, and
// where an entry sits. Plain data, read through a connection of its own, opened at the first read
// and kept, so a tree that reads its years as they are opened pays for one open only.
// Every read throws DbError naming the file and the reason.
class JournalOutline final {
public:
    // Within a month, entries by day or by name.
    enum class Order { ByDay, ByName };

    struct Entry {
        qint64 id = 0;
        qint64 day = 0;
        QString name;
        bool operator==(const Entry&) const = default;
    };
    struct Month {
        qint64 month = 0;
        std::vector<Entry> entries;
        bool operator==(const Month&) const = default;
    };
    struct Place {
        qint64 year = 0;
        qint64 month = 0;
        bool operator==(const Place&) const = default;
    };

    // `journal` is the journal's file; `lockWait` (which must outlive the outline) bounds the wait
    // while another program holds it.
    JournalOutline(QString journal, LockWait* lockWait);
    ~JournalOutline();
    Q_DISABLE_COPY_MOVE(JournalOutline)

    // The distinct years that hold entries, ascending.
    std::vector<qint64> years();
    // A year's months, ascending, each with its entries in `order`; empty for a year without any.
    std::vector<Month> months(qint64 year, Order order);
    // The year and month of entry `id`; none when the journal does not hold it.
    std::optional<Place> placeOf(qint64 id);

    // Closes the connection; the next read opens the file afresh (as after a rebuild, when the
    // file may have been replaced).
    void reopen();

private:
    Connection& connection();

    QString m_journal;
    LockWait* m_lockWait;
    std::unique_ptr<Connection> m_connection;
};
