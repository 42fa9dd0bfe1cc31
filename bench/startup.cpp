// Start-up of the real program, from before its process is made until its main window was first
// painted (the program reports that moment itself when VELLORAN_TIME_FIRST_PAINT is set), on the
// 20,000-entry journal and the 50,000-keyword dictionary, against
//   - the floor: the same window shown by a program that does nothing else (startup_floor.cpp);
//   - the same program on an empty journal and the shipped dictionary (what the data costs);
// and, for reading the floor, the floor against a bare Qt window. Program and baseline start
// alternately, one after the other (Bench::paired). Also the peak memory of the program after
// start-up and one analysis against the bare window's.

#include "BenchSupport.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace {

struct ProcessRun {
    double paintedAfter = 0;  // seconds from before the process was made to its first paint
    double peakMegabytes = 0; // peak resident set
    bool succeeded = false;
};

std::chrono::nanoseconds sinceClockStart()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Closes a pipe's end when it goes out of scope.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {}
    ~FileDescriptor() { reset(); }
    Q_DISABLE_COPY_MOVE(FileDescriptor)
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd); // a pipe's end: nothing is lost when closing fails
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The runtime folder (XDG_RUNTIME_DIR) the started programs share, where the program takes its
// instance lock and listens for later starts. A desktop session keeps it in memory (systemd's
// /run/user/<uid> is a tmpfs), so here it is too, where there is a tmpfs: on a disk, the lock's
// sync alone can take milliseconds while another program writes much.
QString runtimeFolder()
{
    static const QTemporaryDir inMemory(QStringLiteral("/dev/shm/velloran-bench-XXXXXX"));
    // Else the private home's, which Bench::run made.
    return inMemory.isValid() ? inMemory.path() : qEnvironmentVariable("XDG_RUNTIME_DIR");
}

// Runs `program` to its end with `extra` added to this process's environment. The program prints
// the steady clock's time of its first paint on standard output (see app/FirstPaint.h); the
// start-up time runs from just before the process is made to that moment.
ProcessRun runProcess(const QString& program, const QProcessEnvironment& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLORAN_TIME_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(extra);
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(QFile::encodeName(variable));
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    QByteArray path = QFile::encodeName(program);
    char* argv[] = {path.data(), nullptr};

    ProcessRun run;
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0)
        return run;
    FileDescriptor output(ends[0]);
    FileDescriptor input(ends[1]);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return run;
    const bool prepared = posix_spawn_file_actions_adddup2(&actions, input.get(), 1) == 0 &&
                          posix_spawn_file_actions_addclose(&actions, output.get()) == 0;

    const std::chrono::nanoseconds started = sinceClockStart();
    pid_t child = 0;
    const bool spawned = prepared && posix_spawn(&child, path.constData(), &actions, nullptr, argv,
                                                 envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions); // only frees what init made
    if (!spawned)
        return run;
    input.reset(); // the child holds its own copy; the read below ends when the child's closes
    QByteArray printed;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(output.get(), buffer, sizeof buffer);
        if (got > 0)
            printed.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    rusage usage{};
    pid_t reaped = 0;
    do {
        reaped = wait4(child, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    bool parsed = false;
    // The last line: anything the program wrote before it is not the time.
    const qlonglong painted = printed.trimmed().split('\n').last().toLongLong(&parsed);
    run.paintedAfter = static_cast<double>(painted - started.count()) / 1e9;
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // Linux reports KiB
    run.succeeded = parsed && reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// What the starts need, made once. The real executable is copied into a folder of its own (the
// build's folder holds databases, which the program would use); each case gets a data home of its
// own (XDG_DATA_HOME, whose velloran/ folder the installed program uses) holding its databases.
// The first start in each home registers the update files' type there and records the
// reminder's date, so every measured start is an ordinary one.
struct StartupData {
    QString program;
    QProcessEnvironment journal; // the 20,000-entry journal and the 50,000-keyword dictionary
    QProcessEnvironment empty;   // the empty journal and the shipped dictionary
    QString journalFolder;
    qint64 longestEntry = 0;
};

// A data home whose program data folder holds copies of the databases in `databases`.
QProcessEnvironment dataHome(const QString& name, const QString& databases, QString* dataFolder)
{
    const QString home = Bench::scratchFolder(name);
    *dataFolder = home + QStringLiteral("/velloran");
    Bench::copyDatabases(databases, *dataFolder);
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    return environment;
}

const StartupData& startupData()
{
    static const StartupData data = [] {
        StartupData result;
        result.program =
            Bench::scratchFolder(QStringLiteral("startup-program")) + QStringLiteral("/velloran");
        if (!QFile::copy(QStringLiteral(BENCH_PROGRAM), result.program))
            qFatal("Cannot copy the program to %s", qUtf8Printable(result.program));
        result.journal = dataHome(QStringLiteral("startup-journal"),
                                  Bench::fixture(QStringLiteral("journal")), &result.journalFolder);
        QString emptyFolder;
        result.empty = dataHome(QStringLiteral("startup-empty"),
                                QStringLiteral(VELLORAN_BUILT_DATABASES), &emptyFolder);
        {
            const Bench::SqlConnection journal(result.journalFolder +
                                               QStringLiteral("/Dreams.dll"));
            QSqlQuery query(journal.database());
            if (!query.exec(QStringLiteral(
                    "SELECT ID FROM tblDreams ORDER BY length(JournalText) DESC LIMIT 1")) ||
                !query.next())
                qFatal("Cannot find the longest entry of the journal");
            result.longestEntry = query.value(0).toLongLong();
        }
        if (!runProcess(result.program, result.journal).succeeded ||
            !runProcess(result.program, result.empty).succeeded ||
            !runProcess(QStringLiteral(BENCH_STARTUP_FLOOR)).succeeded ||
            !runProcess(QStringLiteral(BENCH_BARE_WINDOW)).succeeded)
            qFatal("A start-up program does not start and report its first paint");
        return result;
    }();
    return data;
}

// Timed starts of `program` in `environment`, for Bench::paired.
Bench::TimedRun starts(const QString& program, const QProcessEnvironment& environment = {})
{
    return [program, environment] {
        const ProcessRun run = runProcess(program, environment);
        if (!run.succeeded)
            qFatal("%s failed to start", qUtf8Printable(program));
        return run.paintedAfter;
    };
}

void startupVersusFloor(benchmark::State& state)
{
    Bench::paired(state, starts(startupData().program, startupData().journal),
                  starts(QStringLiteral(BENCH_STARTUP_FLOOR)));
}

void startupVersusEmpty(benchmark::State& state)
{
    Bench::paired(state, starts(startupData().program, startupData().journal),
                  starts(startupData().program, startupData().empty));
}

void floorVersusBareWindow(benchmark::State& state)
{
    startupData();
    Bench::paired(state, starts(QStringLiteral(BENCH_STARTUP_FLOOR)),
                  starts(QStringLiteral(BENCH_BARE_WINDOW)));
}

// Peak resident set of the program after start-up and one analysis (the longest entry of the
// journal, with the 50,000-keyword dictionary; startup_child.cpp) and of the bare window program,
// in MiB.
void peakMemory(benchmark::State& state)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VELLORAN_BENCH_DATA"), startupData().journalFolder);
    environment.insert(QStringLiteral("VELLORAN_BENCH_ANALYSE"),
                       QString::number(startupData().longestEntry));
    ProcessRun program;
    ProcessRun bare;
    for (auto _ : state) {
        program = runProcess(QStringLiteral(BENCH_STARTUP_CHILD), environment);
        bare = runProcess(QStringLiteral(BENCH_BARE_WINDOW));
        if (!program.succeeded || !bare.succeeded) {
            state.SkipWithError("Start-up with an analysis, or the bare window, failed");
            break;
        }
        state.SetIterationTime(program.paintedAfter);
    }
    state.counters["program_mb"] = program.peakMegabytes;
    state.counters["bare_mb"] = bare.peakMegabytes;
    state.counters["difference_mb"] = program.peakMegabytes - bare.peakMegabytes;
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("startup_vs_floor", startupVersusFloor), 41);
    Bench::pairedRounds(RegisterBenchmark("startup_vs_empty", startupVersusEmpty), 41);
    Bench::pairedRounds(RegisterBenchmark("floor_vs_bare", floorVersusBareWindow), 21);
    Bench::measured(RegisterBenchmark("memory_peak", peakMemory), 1, 3);
    return Bench::run(argc, argv);
}
