#pragma once

#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "journal/frmMain.h"
#include "widgets/DreamHighlighter.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class QPoint;
class QTextBlock;
class QTextEdit;
class QWidget;

// What every benchmark program shares: the fixtures, a scratch folder, the clock, and the steps
// that let a shown window finish its work the way the event loop would.
namespace Bench {

// Runs the registered benchmarks with a QApplication on the offscreen platform and a private
// home (XDG folders in a temporary folder). Call from main().
int run(int argc, char* argv[]);

// Runs `release` at the end of Bench::run, while the QApplication still exists (for windows kept
// from one benchmark to the next). Later registrations run first.
void atTeardown(std::function<void()> release);

// The generated fixtures: $VELLORAN_BENCH_FIXTURES, or "fixtures" beside the programs' folder.
QString fixture(const QString& relativePath);
// A folder of the process's own temporary folder, emptied.
QString scratchFolder(const QString& name);
// Copies the two databases of a fixture folder into `target` (made or emptied first), and syncs
// the copies to the disk.
void copyDatabases(const QString& fixtureFolder, const QString& target);

// A connection of its own to a database file, removed with the object.
class SqlConnection final {
public:
    explicit SqlConnection(const QString& path);
    ~SqlConnection();
    Q_DISABLE_COPY_MOVE(SqlConnection)
    QSqlDatabase database() const;

private:
    QString m_name;
};

// The keywords and meanings of a dictionary file, in the program's dictionary order.
struct Dictionary {
    QStringList keywords;
    QStringList meanings;
};
Dictionary readDictionary(const QString& path);

// Lets pending events run (layout requests, updates), so a window is painted as it would be once
// control returns to the event loop.
void settle();
// Lays out the editor's whole document (not only the part on screen) and paints what shows.
void layOutAndPaint(QTextEdit& editor);
// A left click at `position` in `widget`, as the mouse gives it.
void click(QWidget* widget, const QPoint& position);
// Clicks entry `entry`'s node in the window's tree, as a user opens it: the editor shows its text
// afresh, without marks, laid out and painted. Ends the program when the entry does not show.
void showEntry(frmMain& window, QTextEdit& editor, qint64 entry);

// Times one step for UseManualTime().
class Stopwatch final {
public:
    Stopwatch()
        : m_start(std::chrono::steady_clock::now())
    {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// One timed run: does its own untimed set-up, then returns the seconds of the timed part.
using TimedRun = std::function<double()>;

// Runs the program and its baseline alternately, one of each per iteration (a round), after one
// untimed round that warms both up. A change of the machine's load between runs then touches
// both sides of a round alike, so each round's ratio is kept: the counters give the median and
// spread of the ratios (ratio_*: program / baseline, speedup_*: baseline / program) beside each
// side's median time in milliseconds (program_ms, baseline_ms). The iteration time is the
// program's.
void paired(benchmark::State& state, const TimedRun& program, const TimedRun& baseline);

// A benchmark that calls paired(), with `rounds` rounds.
inline benchmark::internal::Benchmark* pairedRounds(benchmark::internal::Benchmark* registered,
                                                    int rounds)
{
    return registered->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds)
        ->Repetitions(1);
}

// Timed by the stopwatch (set-up of each iteration left out), in milliseconds, reported as the
// median over `repetitions` runs of `iterations` each. For what has no baseline to pair with.
inline benchmark::internal::Benchmark* measured(benchmark::internal::Benchmark* registered,
                                                int iterations, int repetitions)
{
    return registered->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

} // namespace Bench

// --- The editor's keystrokes, for the live marks and spelling.

// The main window over a folder, shown, with one entry clicked in the tree: the symbols' live
// marks on or off, and spelling too (in American English, from the dictionary installed with
// hunspell-en-us; the program ends when it cannot be loaded).
class ShownEntry final {
public:
    ShownEntry(const QString& folder, qint64 entry, bool marks, bool spelling = false);
    Q_DISABLE_COPY_MOVE(ShownEntry)

    frmMain& window() { return *m_window; }
    QTextEdit& editor() { return *m_editor; }
    Databases& databases() { return *m_db; }
    template <class T>
    T* child(const char* name)
    {
        T* found = m_window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("The main window has no %s", name);
        return found;
    }

private:
    FakePlatform m_fake;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    QTextEdit* m_editor = nullptr;
};

// Two windows on copies of dict50000 (50,000 keywords; entry 1 a dream of 300 words), the live
// marks on in the first and off in the second; with `spelling`, spelling is checked in the first
// too, and in neither without.
struct KeystrokeWindows {
    explicit KeystrokeWindows(bool spelling = false);
    static QString copy(const QString& name);
    ShownEntry on;
    ShownEntry off;
};

// Puts the caret after a word in the middle of the first paragraph; returns the paragraph.
QTextBlock placeCaret(QTextEdit& editor);
// A letter typed and shown; the seconds it took.
double typeLetter(QTextEdit& editor);
void takeLetterBack(QTextEdit& editor);
// A letter typed there, shown and taken back; the seconds until the typed letter was shown.
double keystroke(QTextEdit& editor);
// The pass of `marks` over the paragraph a keystroke changed in the first window, against that
// keystroke in the second; returns how many marks the pass made.
std::size_t markPassVersusKeystroke(benchmark::State& state, KeystrokeWindows& windows,
                                    const MarkSource& marks);
