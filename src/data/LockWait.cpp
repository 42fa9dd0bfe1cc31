#include "data/LockWait.h"

#include <algorithm>
#include <array>
#include <thread>

LockWait::LockWait(std::chrono::milliseconds limit)
    : m_limit(limit)
{}

LockWait::Action::Action(LockWait& wait)
    : m_wait(wait)
    , m_outermost(!wait.m_actionDeadline)
{
    if (m_outermost)
        m_wait.m_actionDeadline = Clock::now() + m_wait.m_limit;
}

LockWait::Action::~Action()
{
    if (m_outermost)
        m_wait.m_actionDeadline.reset();
}

int LockWait::onBusy(void* context, int attempt)
{
    return static_cast<LockWait*>(context)->waitOnce(attempt) ? 1 : 0;
}

bool LockWait::waitOnce(int attempt)
{
    const Clock::time_point now = Clock::now();
    // Outside an action each statement may wait the whole limit, as with SQLite's own timeout.
    if (attempt == 0)
        m_statementDeadline = m_actionDeadline.value_or(now + m_limit);
    if (now >= m_statementDeadline)
        return false;
    // Short sleeps first, so a lock held for a moment costs a moment; then steady polling.
    static constexpr std::array<int, 8> steps{1, 2, 5, 10, 15, 20, 25, 50};
    const auto step = std::chrono::milliseconds(
        steps[std::min<std::size_t>(static_cast<std::size_t>(attempt), steps.size() - 1)]);
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_statementDeadline - now);
    const auto sleep = std::max(std::chrono::milliseconds(1), std::min(step, remaining));
    std::this_thread::sleep_for(sleep);
    m_slept += sleep;
    return true;
}
