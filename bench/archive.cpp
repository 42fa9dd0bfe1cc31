// The journal's export, import and backup at the 20,000-entry journal, each against the
// straightforward method a skeptic would write:
//   export to JSON                       vs reading every entry once (SQLite's own calls)
//   import of that JSON, empty journal   vs inserting the same rows, already in memory, in one
//                                           transaction with a prepared statement
//   import of it into the same journal   vs the import into the empty journal (all duplicates)
//   the backup made on closing           vs copying the journal's file (and, for information,
//                                           vs SQLite's online backup alone, unsynced, unchecked)
//
// Program and baseline run alternately, round by round (Bench::paired).

#include "BenchSupport.h"

#include "archive/JournalBackups.h"
#include "archive/JournalEntry.h"
#include "archive/JournalExport.h"
#include "archive/JournalImport.h"
#include "archive/JsonJournal.h"
#include "archive/SampleJournal.h"
#include "data/Connection.h"
#include "fakes/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int rounds = 7;
constexpr int journalEntries = 20000;

QString journalFixture()
{
    return Bench::fixture(QStringLiteral("journal/Dreams.dll"));
}

// A fresh copy of `source` at `target`.
void copyFile(const QString& source, const QString& target)
{
    if ((QFile::exists(target) && !QFile::remove(target)) || !QFile::copy(source, target))
        qFatal("Cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(target));
}

// The empty journal the program ships.
QString freshEmptyJournal(const QString& folder)
{
    const QString path = folder + QStringLiteral("/Dreams.dll");
    copyFile(QStringLiteral(VELLORAN_BUILT_DATABASES "/Dreams.dll"), path);
    return path;
}

// Reads every entry once, as a skeptic reading the journal would: one statement, each row's
// fields into strings.
qint64 readEveryEntry(const QString& journal)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(journal).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        qFatal("Cannot open %s", qUtf8Printable(journal));
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT Year, Month, Day, JournalName, JournalText FROM tblDreams "
                           "ORDER BY Year, Month, Day, ID",
                           -1, &statement, nullptr) != SQLITE_OK)
        qFatal("Cannot read %s", qUtf8Printable(journal));
    qint64 characters = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        characters += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 1) +
                      sqlite3_column_int64(statement, 2);
        for (const int column : {3, 4}) {
            const QString text = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column));
            characters += text.size();
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return characters;
}

// SQLite's online backup alone: the pages copied into a new file, neither synced nor checked.
void bareOnlineBackup(const QString& journal, const QString& target)
{
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(journal).constData(), &from, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(to, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        qFatal("Cannot open the journal and its copy");
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE ||
        sqlite3_backup_finish(backup) != SQLITE_OK)
        qFatal("The online backup failed");
    sqlite3_close(to);
    sqlite3_close(from);
}

qint64 rowsOf(const QString& journal)
{
    const Bench::SqlConnection connection(journal);
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT count(*) FROM tblDreams")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// One case: its untimed preparation, its timed step, and the check that it did its work.
struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<bool()> done;
};

// The cases, with what they share: made once, for every benchmark below.
struct Cases {
    std::vector<Case> all;
    const Case& named(const char* name) const
    {
        for (const Case& each : all) {
            if (qstrcmp(each.name, name) == 0)
                return each;
        }
        qFatal("No case %s", name);
    }
};

const Cases& cases()
{
    static const Cases made = [] {
        static const QString scratch = Bench::scratchFolder(QStringLiteral("archive"));
        static const QString exported = scratch + QStringLiteral("/journal.json");
        static const QString emptyFolder = scratch + QStringLiteral("/empty");
        static const QString baselineFolder = scratch + QStringLiteral("/baseline");
        static const QString sameFolder = scratch + QStringLiteral("/same");
        static const QString backupFolder = scratch + QStringLiteral("/backup");
        static const QString copied = scratch + QStringLiteral("/copy.dll");
        static const QString bare = scratch + QStringLiteral("/bare.dll");
        for (const QString& folder : {emptyFolder, baselineFolder, sameFolder, backupFolder}) {
            if (!QDir().mkpath(folder))
                qFatal("Cannot make %s", qUtf8Printable(folder));
        }
        // The export to import, and the rows the baseline inserts, made once.
        // Static: the cases refer to what is made here for as long as the program runs.
        static std::vector<JournalEntry> rows;
        {
            Connection journal(journalFixture());
            rows = JournalEntries::read(journal);
        }
        if (int(rows.size()) != journalEntries ||
            !JournalExport::writeFile(exported, JsonJournal::write(rows)).isEmpty())
            qFatal("Cannot prepare the export to import");
        copyFile(journalFixture(), sameFolder + QStringLiteral("/Dreams.dll"));
        copyFile(journalFixture(), backupFolder + QStringLiteral("/Dreams.dll"));

        static FakeClock clock;
        static qint64 read = 0;
        static std::optional<int> addedToEmpty;
        static std::optional<int> addedToSame;
        static bool backedUp = false;
        static JournalExport::Outcome export_;
        Cases result{{
            {"archive_export_program", [] {},
             [&] {
                 Connection journal(journalFixture());
                 export_ = JournalExport::write(JournalExport::Format::Json, journal, {},
                                                scratch + QStringLiteral("/out.json"), QString());
             },
             [&] {
                 return export_.failure.isEmpty() && export_.entries == journalEntries;
             }},
            {"archive_export_read", [] {}, [&] { read = readEveryEntry(journalFixture()); },
             [&] {
                 return read > 0;
             }},
            {"archive_import_program", [&] { freshEmptyJournal(emptyFolder); },
             [&] {
                 Connection journal(emptyFolder + QStringLiteral("/Dreams.dll"));
                 addedToEmpty = JournalImport::add(journal, JournalImport::readJson(exported));
             },
             [&] {
                 return addedToEmpty == journalEntries;
             }},
            {"archive_import_insert", [&] { freshEmptyJournal(baselineFolder); },
             [&] { SampleJournal::store(baselineFolder + QStringLiteral("/Dreams.dll"), rows); },
             [&] {
                 return rowsOf(baselineFolder + QStringLiteral("/Dreams.dll")) == journalEntries;
             }},
            {"archive_import_same", [] {},
             [&] {
                 Connection journal(sameFolder + QStringLiteral("/Dreams.dll"));
                 addedToSame = JournalImport::add(journal, JournalImport::readJson(exported));
             },
             [&] {
                 return addedToSame == 0;
             }},
            {"archive_backup_program",
             [&] {
                 QDir backups(backupFolder + QStringLiteral("/backups"));
                 if (backups.exists() && !backups.removeRecursively())
                     qFatal("Cannot empty %s", qUtf8Printable(backups.path()));
             },
             [&] {
                 Connection journal(backupFolder + QStringLiteral("/Dreams.dll"));
                 backedUp = JournalBackups(backupFolder, clock).backUpIfDue(journal);
             },
             [&] {
                 return backedUp;
             }},
            {"archive_backup_copy",
             [&] {
                 if (QFile::exists(copied) && !QFile::remove(copied))
                     qFatal("Cannot remove %s", qUtf8Printable(copied));
             },
             [&] {
                 if (!QFile::copy(backupFolder + QStringLiteral("/Dreams.dll"), copied))
                     qFatal("Cannot copy the journal");
             },
             [&] {
                 return QFileInfo(copied).size() == QFileInfo(journalFixture()).size();
             }},
            {"archive_backup_bare",
             [&] {
                 if (QFile::exists(bare) && !QFile::remove(bare))
                     qFatal("Cannot remove %s", qUtf8Printable(bare));
             },
             [&] { bareOnlineBackup(backupFolder + QStringLiteral("/Dreams.dll"), bare); },
             [&] {
                 return QFileInfo(bare).size() == QFileInfo(journalFixture()).size();
             }},
        }};
        return result;
    }();
    return made;
}

// One timed run of a case: prepared, timed, checked.
double timed(benchmark::State& state, const Case& each)
{
    each.prepare();
    const Bench::Stopwatch stopwatch;
    each.run();
    const double seconds = stopwatch.seconds();
    if (!each.done())
        state.SkipWithError(
            qPrintable(QStringLiteral("%1 did not do its work").arg(QLatin1String(each.name))));
    return seconds;
}

void compare(benchmark::State& state, const char* program, const char* baseline)
{
    const Case& first = cases().named(program);
    const Case& second = cases().named(baseline);
    Bench::paired(
        state, [&] { return timed(state, first); }, [&] { return timed(state, second); });
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    const std::vector<std::array<const char*, 3>> pairs{
        {"archive_export_vs_read", "archive_export_program", "archive_export_read"},
        {"archive_import_vs_insert", "archive_import_program", "archive_import_insert"},
        {"archive_importsame_vs_import", "archive_import_same", "archive_import_program"},
        {"archive_backup_vs_copy", "archive_backup_program", "archive_backup_copy"},
        {"archive_backup_vs_bare", "archive_backup_program", "archive_backup_bare"}};
    for (const auto& [name, program, baseline] : pairs)
        Bench::pairedRounds(RegisterBenchmark(name, compare, program, baseline), rounds);
    return Bench::run(argc, argv);
}
