// Start-up of the whole process on the 20,000-entry journal and the 50,000-keyword dictionary,
// until the main window is shown, against a bare Qt window program; and the peak memory of both,
// the program's after it also opened and analysed an entry. For reading the comparison: the
// program's start-up on an empty journal and the shipped dictionary, and a bare window that
// shows one line of text.

#include "BenchSupport.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSqlQuery>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

namespace {

struct ProcessRun {
    double seconds = 0;
    double peakMegabytes = 0; // peak resident set
    bool succeeded = false;
};

// Runs `program` to its end with `extra` added to this process's environment, timing it from
// before the process is made until it has been reaped.
ProcessRun runProcess(const char* program, const QProcessEnvironment& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(QFile::encodeName(variable));
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    QByteArray path(program);
    char* argv[] = {path.data(), nullptr};

    ProcessRun run;
    const Bench::Stopwatch stopwatch;
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()) != 0)
        return run;
    int status = 0;
    rusage usage{};
    pid_t reaped = 0;
    do {
        reaped = wait4(child, &status, 0, &usage);
    } while (reaped < 0 && errno == EINTR);
    run.seconds = stopwatch.seconds();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0; // Linux reports KiB
    run.succeeded = reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A copy of the journal fixture as the program's data folder, made once; the first start (which
// registers the update files' type and records the reminder's date in the private home) is run
// once too, so every measured start is an ordinary one.
struct StartupData {
    QString folder;
    QString emptyFolder; // the empty journal and the shipped dictionary
    qint64 longestEntry = 0;
};

const StartupData& startupData()
{
    static const StartupData data = [] {
        StartupData result{Bench::scratchFolder(QStringLiteral("startup")),
                           Bench::scratchFolder(QStringLiteral("startup-empty")), 0};
        Bench::copyDatabases(Bench::fixture(QStringLiteral("journal")), result.folder);
        Bench::copyDatabases(QStringLiteral(VELLORAN_BUILT_DATABASES), result.emptyFolder);
        {
            const Bench::SqlConnection journal(result.folder + QStringLiteral("/Dreams.dll"));
            QSqlQuery query(journal.database());
            if (!query.exec(QStringLiteral(
                    "SELECT ID FROM tblDreams ORDER BY length(JournalText) DESC LIMIT 1")) ||
                !query.next())
                qFatal("Cannot find the longest entry of the journal");
            result.longestEntry = query.value(0).toLongLong();
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("VELLORAN_BENCH_DATA"), result.folder);
        QProcessEnvironment empty;
        empty.insert(QStringLiteral("VELLORAN_BENCH_DATA"), result.emptyFolder);
        if (!runProcess(BENCH_STARTUP_CHILD, environment).succeeded ||
            !runProcess(BENCH_STARTUP_CHILD, empty).succeeded ||
            !runProcess(BENCH_BARE_WINDOW).succeeded ||
            !runProcess(BENCH_BARE_TEXT_WINDOW).succeeded)
            qFatal("The start-up programs do not run");
        return result;
    }();
    return data;
}

QProcessEnvironment childEnvironment(qint64 analysedEntry = 0, bool emptyJournal = false)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VELLORAN_BENCH_DATA"),
                       emptyJournal ? startupData().emptyFolder : startupData().folder);
    if (analysedEntry > 0)
        environment.insert(QStringLiteral("VELLORAN_BENCH_ANALYSE"),
                           QString::number(analysedEntry));
    return environment;
}

// Times whole runs of `program` in `environment`, one run per iteration.
void startups(benchmark::State& state, const char* program,
              const QProcessEnvironment& environment = {})
{
    startupData(); // the same warm-up, whichever runs first
    for (auto _ : state) {
        const ProcessRun run = runProcess(program, environment);
        if (!run.succeeded) {
            state.SkipWithError("A start-up program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
    }
}

void startupProgram(benchmark::State& state)
{
    startups(state, BENCH_STARTUP_CHILD, childEnvironment());
}

void startupProgramEmpty(benchmark::State& state)
{
    startups(state, BENCH_STARTUP_CHILD, childEnvironment(0, true));
}

void startupBareWindow(benchmark::State& state)
{
    startups(state, BENCH_BARE_WINDOW);
}

void startupBareTextWindow(benchmark::State& state)
{
    startups(state, BENCH_BARE_TEXT_WINDOW);
}

// Peak resident set of the program after start-up and one analysis (the longest entry of the
// journal, with the 50,000-keyword dictionary) and of the bare window program, in MiB.
void peakMemory(benchmark::State& state)
{
    const QProcessEnvironment environment = childEnvironment(startupData().longestEntry);
    ProcessRun program;
    ProcessRun bare;
    for (auto _ : state) {
        program = runProcess(BENCH_STARTUP_CHILD, environment);
        bare = runProcess(BENCH_BARE_WINDOW);
        if (!program.succeeded || !bare.succeeded) {
            state.SkipWithError("Start-up with an analysis, or the bare window, failed");
            break;
        }
        state.SetIterationTime(program.seconds);
    }
    state.counters["program_mb"] = program.peakMegabytes;
    state.counters["bare_mb"] = bare.peakMegabytes;
    state.counters["difference_mb"] = program.peakMegabytes - bare.peakMegabytes;
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::measured(RegisterBenchmark("startup_program", startupProgram), 1, 7);
    Bench::measured(RegisterBenchmark("startup_program_empty", startupProgramEmpty), 1, 7);
    Bench::measured(RegisterBenchmark("startup_bare", startupBareWindow), 1, 7);
    Bench::measured(RegisterBenchmark("startup_bare_text", startupBareTextWindow), 1, 7);
    Bench::measured(RegisterBenchmark("memory_peak", peakMemory), 1, 3);
    return Bench::run(argc, argv);
}
