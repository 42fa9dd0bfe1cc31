#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

// How long the program waits for another program to release a database file. SQLite's own busy
// timeout counts per statement, so one thing the user asked for, taking many statements, could
// freeze the window many times over; inside an Action every statement on every connection sharing
// this object waits only until one common deadline, and once it passed fails at once.
class LockWait final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds defaultLimit{5000};

    explicit LockWait(std::chrono::milliseconds limit = defaultLimit);
    Q_DISABLE_COPY_MOVE(LockWait)

    std::chrono::milliseconds limit() const { return m_limit; }
    void setLimit(std::chrono::milliseconds limit) { m_limit = limit; }

    // One thing the user asked for: from now on all statements share one wait of `limit`. Nested
    // actions belong to the outermost one.
    class Action final {
    public:
        explicit Action(LockWait& wait);
        ~Action();
        Q_DISABLE_COPY_MOVE(Action)

    private:
        LockWait& m_wait;
        bool m_outermost;
    };

    // SQLite's busy handler for a connection given this object as its context: `attempt` counts
    // the calls for one lock the statement waits for. Non-zero to wait and try again.
    static int onBusy(void* context, int attempt);

    // The time all statements were told to sleep so far, for tests that check a bound.
    std::chrono::milliseconds slept() const { return m_slept; }

private:
    bool waitOnce(int attempt);

    std::chrono::milliseconds m_limit;
    std::optional<Clock::time_point> m_actionDeadline;
    Clock::time_point m_statementDeadline;
    std::chrono::milliseconds m_slept{0};
};
