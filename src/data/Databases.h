#pragma once

#include "data/Connection.h"
#include "data/LockWait.h"
#include "data/Recordset.h"

#include <QString>

#include <memory>

// The journal and the dictionary, each as a connection and a recordset over its table, open for
// the life of the process. Created once at start-up and handed to the windows.
class Databases final {
public:
    static inline const QString dreamsSql =
        QStringLiteral("SELECT * From tblDreams ORDER BY Year,Month,Day");
    static inline const QString keywordsSql =
        QStringLiteral("SELECT * FROM tblKeywords ORDER BY Keyword");

    // Opens the journal and its recordset, then the dictionary and its recordset, in that order,
    // from `folder`. Throws DbError naming the file that failed.
    explicit Databases(const QString& folder);
    ~Databases();
    Q_DISABLE_COPY_MOVE(Databases)

    // The folder that holds both files; the tree loader opens its own connection there.
    const QString& folder() const { return m_folder; }

    // Shared by every connection to these files, the tree's own included: one thing the user asks
    // for waits once for another program's lock (see LockWait::Action).
    LockWait& lockWait() { return m_lockWait; }

    Connection& cnDreams() { return *m_cnDreams; }
    Recordset& rsDreams() { return *m_rsDreams; }
    Connection& cnKeywords() { return *m_cnKeywords; }
    Recordset& rsKeywords() { return *m_rsKeywords; }

private:
    QString m_folder;
    LockWait m_lockWait; // before the connections, which use it until they close
    // Declared so that each recordset is destroyed before its connection.
    std::unique_ptr<Connection> m_cnDreams;
    std::unique_ptr<Recordset> m_rsDreams;
    std::unique_ptr<Connection> m_cnKeywords;
    std::unique_ptr<Recordset> m_rsKeywords;
};
