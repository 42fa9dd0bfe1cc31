#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <chrono>

class QPoint;
class QTextEdit;
class QWidget;

// What every benchmark program shares: the fixtures, a scratch folder, the clock, and the steps
// that let a shown window finish its work the way the event loop would.
namespace Bench {

// Runs the registered benchmarks with a QApplication on the offscreen platform and a private
// home (XDG folders in a temporary folder). Call from main().
int run(int argc, char* argv[]);

// The generated fixtures: $VELLORAN_BENCH_FIXTURES, or "fixtures" beside the programs' folder.
QString fixture(const QString& relativePath);
// A folder of the process's own temporary folder, emptied.
QString scratchFolder(const QString& name);
// Copies the two databases of a fixture folder into `target` (made or emptied first).
void copyDatabases(const QString& fixtureFolder, const QString& target);
QString readText(const QString& path);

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
// Clicks the centre of `position` in `widget`, as the mouse would.
void click(QWidget* widget, const QPoint& position);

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

} // namespace Bench

namespace Bench {

// Timed by the stopwatch (set-up of each iteration left out), in milliseconds, reported as the
// median over `repetitions` runs of `iterations` each.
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
