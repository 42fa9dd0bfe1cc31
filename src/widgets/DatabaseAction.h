#pragma once

#include "data/Databases.h"
#include "widgets/WaitCursor.h"

// One thing the user asked of the databases: the hourglass at once, and one shared wait for
// another program's lock however many statements the request takes.
class DatabaseAction final {
public:
    explicit DatabaseAction(Databases& databases)
        : m_lockWait(databases.lockWait())
    {}
    Q_DISABLE_COPY_MOVE(DatabaseAction)

private:
    WaitCursor m_hourglass;
    LockWait::Action m_lockWait;
};
