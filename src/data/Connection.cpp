#include "data/Connection.h"

#include "data/DataFolder.h"
#include "data/DbError.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <chrono>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("velloran-%1").arg(counter.fetchAndAddRelaxed(1));
}

constexpr QLatin1String cannotOpenThe("Cannot open the database");

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("%1 \"%2\": %3").arg(cannotOpenThe, path, reason);
}

void execOrThrow(QSqlDatabase& db, const QString& path, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError::fromQuery(cannotOpenThe, path, query.lastError());
}

// The sqlite3 handle behind an open QSQLITE connection. Debian's Qt driver plugin
// (libqt6sql6-sqlite, libqsqlite.so) links the system libsqlite3.so.0 (checked with ldd), the same
// library this program links through pkg-config, so the handle belongs to the one SQLite in the
// process and may be passed to its functions.
sqlite3* rawHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

} // namespace

// Stops any statement on an untrusted connection that runs longer than allowed, so a crafted file
// cannot make a query run forever.
struct Connection::Watchdog {
    using Clock = std::chrono::steady_clock;
    static constexpr int stepsBetweenChecks = 1000;

    Clock::time_point started = Clock::now();
    bool timedOut = false;

    // SQLite reports the start of every statement run here (it reports the start of a trigger's
    // program too, but triggers are off on these connections).
    static int statementStarted(unsigned /*event*/, void* context, void* /*statement*/,
                                void* /*sql*/)
    {
        auto* self = static_cast<Watchdog*>(context);
        self->started = Clock::now();
        self->timedOut = false;
        return 0;
    }

    // Called every few VM steps; a non-zero answer interrupts the statement.
    static int progress(void* context)
    {
        auto* self = static_cast<Watchdog*>(context);
        if (Clock::now() - self->started > std::chrono::seconds(untrustedStatementSeconds))
            self->timedOut = true;
        return self->timedOut ? 1 : 0;
    }
};

Connection::Connection(const QString& path, LockWait* lockWait, Access access)
    : m_path(path)
    , m_name(nextConnectionName())
{
    if (!lockWait) {
        m_ownLockWait = std::make_unique<LockWait>();
        lockWait = m_ownLockWait.get();
    }
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(cannotOpen(path, QStringLiteral("the file does not exist.")));
    if (!info.isFile())
        throw DbError(cannotOpen(path, QStringLiteral("it is not a file.")));
    if (!info.isReadable())
        throw DbError(cannotOpen(path, QStringLiteral("the file cannot be read (no permission).")));

    const bool readOnly = access == Access::ReadOnly;
    // Neither mode lets SQLite create a database file in the user's folder by itself.
    open(info.absoluteFilePath(), readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"),
         readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI")
                  : QStringLiteral("QSQLITE_OPEN_URI"),
         [&](sqlite3* db) {
             // Replaces the busy timeout Qt sets: one user action waits once, not once per
             // statement. Returns SQLITE_OK on an open handle; nothing can have failed.
             sqlite3_busy_handler(db, &LockWait::onBusy, lockWait);

             // These statements are the first to touch the file, so a file that is not a
             // database fails here. A rollback journal with full syncs survives a crash or power
             // cut; a file opened only to be read keeps whatever mode it was written in.
             if (!readOnly) {
                 execOrThrow(m_db, m_path, QStringLiteral("PRAGMA journal_mode=DELETE"));
                 execOrThrow(m_db, m_path, QStringLiteral("PRAGMA synchronous=FULL"));
             }
             execOrThrow(m_db, m_path, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
         });
}

Connection::Connection(UntrustedKey, const QString& copyPath, const QString& shownPath)
    : m_path(shownPath)
    , m_name(nextConnectionName())
    , m_watchdog(std::make_unique<Watchdog>())
{
    // immutable=1: SQLite treats the file as read-only and never changing, takes no locks and
    // writes no journal, -wal or -shm file.
    open(QFileInfo(copyPath).absoluteFilePath(), QStringLiteral("mode=ro&immutable=1"),
         QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"),
         [this](sqlite3* db) { defendAgainstHostileFile(db); });
}

void Connection::open(const QString& file, const QString& uriQuery, const QString& options,
                      const std::function<void(sqlite3*)>& configure)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    // Without the destructor to run, a failed open must release the connection itself.
    try {
        if (!m_db.isValid())
            throw DbError(
                cannotOpen(m_path, QStringLiteral("the SQLite driver for Qt is not installed.")));
        QUrl uri = QUrl::fromLocalFile(file);
        uri.setQuery(uriQuery);
        m_db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        m_db.setConnectOptions(options);
        if (!m_db.open())
            throw DbError::fromQuery(cannotOpenThe, m_path, m_db.lastError());
        sqlite3* const db = rawHandle(m_db);
        if (!db)
            throw DbError(cannotOpen(m_path, QStringLiteral("the SQLite driver for Qt gives no "
                                                            "access to its database handle.")));
        // Opening has read nothing yet: what `configure` sets is in force before SQLite reads
        // the file's schema.
        configure(db);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::defendAgainstHostileFile(sqlite3* db)
{
    const auto refuse = [this](const char* what) {
        throw DbError(cannotOpen(
            m_path, QStringLiteral("SQLite refused the setting %1.").arg(QLatin1String(what))));
    };

    struct Setting {
        int option;
        int value;
        const char* name;
    };
    for (const Setting& setting : {
             Setting{SQLITE_DBCONFIG_DEFENSIVE, 1, "DEFENSIVE"},
             Setting{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "TRUSTED_SCHEMA"},
             Setting{SQLITE_DBCONFIG_ENABLE_VIEW, 0, "ENABLE_VIEW"},
             Setting{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, "ENABLE_TRIGGER"},
             Setting{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, "ENABLE_LOAD_EXTENSION"},
             // Debian builds SQLite with the two-argument fts3_tokenizer() on, which takes a
             // raw pointer.
             Setting{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, "ENABLE_FTS3_TOKENIZER"},
             Setting{SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, "WRITABLE_SCHEMA"},
         }) {
        int now = -1;
        if (sqlite3_db_config(db, setting.option, setting.value, &now) != SQLITE_OK ||
            now != setting.value)
            refuse(setting.name);
    }
    if (sqlite3_enable_load_extension(db, 0) != SQLITE_OK)
        refuse("enable_load_extension");

    // Far above what a sound file needs (a meaning is at most a few dozen kilobytes, the
    // schema a few short statements), far below what would hurt. A schema statement over a
    // limit makes the whole file count as damaged.
    struct Limit {
        int id;
        int value;
        const char* name;
    };
    for (const Limit& limit : {
             Limit{SQLITE_LIMIT_LENGTH, untrustedMaxLength, "LIMIT_LENGTH"},
             Limit{SQLITE_LIMIT_SQL_LENGTH, 100000, "LIMIT_SQL_LENGTH"},
             Limit{SQLITE_LIMIT_COLUMN, 100, "LIMIT_COLUMN"},
             Limit{SQLITE_LIMIT_EXPR_DEPTH, 100, "LIMIT_EXPR_DEPTH"},
             Limit{SQLITE_LIMIT_COMPOUND_SELECT, 10, "LIMIT_COMPOUND_SELECT"},
             Limit{SQLITE_LIMIT_FUNCTION_ARG, 8, "LIMIT_FUNCTION_ARG"},
             Limit{SQLITE_LIMIT_ATTACHED, 0, "LIMIT_ATTACHED"},
             Limit{SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000, "LIMIT_LIKE_PATTERN_LENGTH"},
             Limit{SQLITE_LIMIT_VARIABLE_NUMBER, 16, "LIMIT_VARIABLE_NUMBER"},
             Limit{SQLITE_LIMIT_TRIGGER_DEPTH, 1, "LIMIT_TRIGGER_DEPTH"},
             Limit{SQLITE_LIMIT_WORKER_THREADS, 0, "LIMIT_WORKER_THREADS"},
         }) {
        // sqlite3_limit answers the previous value; reading back shows the new one took.
        sqlite3_limit(db, limit.id, limit.value);
        if (sqlite3_limit(db, limit.id, -1) != limit.value)
            refuse(limit.name);
    }

    if (sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Watchdog::statementStarted, m_watchdog.get()) !=
        SQLITE_OK)
        refuse("trace_v2");
    // Returns nothing to check: the handler is in force once this returns.
    sqlite3_progress_handler(db, Watchdog::stepsBetweenChecks, &Watchdog::progress,
                             m_watchdog.get());

    // None of these reads the file. Sorting stays in memory (bounded by the file's size) so
    // nothing is written to a temporary file either.
    for (const char* pragma : {"PRAGMA cell_size_check=ON", "PRAGMA mmap_size=0",
                               "PRAGMA temp_store=MEMORY", "PRAGMA query_only=ON"})
        execOrThrow(m_db, m_path, QString::fromLatin1(pragma));
    if (sqlite3_db_readonly(db, "main") != 1)
        refuse("mode=ro");
}

std::unique_ptr<Connection> Connection::openUntrusted(const QString& copyPath,
                                                      const QString& shownPath)
{
    return std::make_unique<Connection>(UntrustedKey{}, copyPath, shownPath);
}

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

sqlite3* Connection::handle() const
{
    return rawHandle(m_db);
}

bool Connection::lastStatementTimedOut() const
{
    return m_watchdog && m_watchdog->timedOut;
}

Connection::ChangeStamp Connection::changeStamp() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version")) ||
        !query.next())
        return {};
    return {true, query.value(0).toLongLong(), query.value(1).toLongLong()};
}

std::unique_ptr<Connection> OpenDatabase(QString& path, LockWait* lockWait)
{
    path.remove(QLatin1Char('"'));
    return std::make_unique<Connection>(DataFolder::findFileIgnoringCase(path), lockWait);
}
