/*
 * Shared machinery for the benchmark programs. Bench::run sets up an offscreen QApplication with a
 * private home, runs the registered benchmarks, then calls the collected teardowns while the
 * application still exists. The fixture and scratch helpers build each benchmark's folders under
 * that home, so they work only while run is active. Bench::paired alternates a program and its
 * baseline and turns the per-round times into median and spread counters through quantile.
 * ShownEntry and the keystroke helpers open an entry in a real window and time typed letters or a
 * mark pass against them.
 */
#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"
#include "spelling/Spelling.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The private home of the running benchmark program; set for the whole of Bench::run.
const TestEnvironment* home = nullptr;
// Filled by atTeardown and emptied from the back in run, so the latest registration runs first.
std::vector<std::function<void()>> teardowns;

// The q-quantile of `values` (0 <= q <= 1), interpolated between neighbours.
double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    // The value list must not be empty; paired checks this first. For {10, 20, 30, 40} and q =
    // 0.5: place = 1.5, below = 1, above = 2, so 20 + 0.5 × 10 = 25.
    const double place = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(place));
    // At q = 1, place is the last index, and min keeps above from stepping past the end.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (place - static_cast<double>(below)) * (values[above] - values[below]);
}

// Median, quartiles and extremes of `values` as counters named `prefix`_median, ...
void spreadCounters(benchmark::State& state, const std::string& prefix,
                    const std::vector<double>& values)
{
    // Each call copies and sorts its own list. The _min and _max counters come from q = 0 and q =
    // 1, which land exactly on the ends.
    state.counters[prefix + "_median"] = quantile(values, 0.5);
    state.counters[prefix + "_q1"] = quantile(values, 0.25);
    state.counters[prefix + "_q3"] = quantile(values, 0.75);
    state.counters[prefix + "_min"] = quantile(values, 0);
    state.counters[prefix + "_max"] = quantile(values, 1);
}

} // namespace

void Bench::paired(benchmark::State& state, const TimedRun& program, const TimedRun& baseline)
{
    // Warms up both (the first run of either fills caches and builds what the rest reuse), so
    // that every counted round runs each side as the user's next run would.
    program();
    baseline();
    std::vector<double> programTimes;
    std::vector<double> baselineTimes;
    std::vector<double> ratios;
    std::vector<double> speedups;
    for (auto _ : state) {
        const double programSeconds = program();
        const double baselineSeconds = baseline();
        // Only the program's time is reported as the iteration time. This takes effect because
        // pairedRounds registers with UseManualTime.
        state.SetIterationTime(programSeconds);
        programTimes.push_back(programSeconds * 1e3);
        baselineTimes.push_back(baselineSeconds * 1e3);
        // Each round keeps its own ratio; for example, program 2 ms and baseline 4 ms give ratio
        // 0.5 and speedup 2.
        ratios.push_back(programSeconds / baselineSeconds);
        speedups.push_back(baselineSeconds / programSeconds);
    }
    if (ratios.empty())
        return; // skipped with an error
    // Counts the rounds actually recorded, which can be fewer than requested if the benchmark
    // stopped early.
    state.counters["rounds"] = static_cast<double>(ratios.size());
    state.counters["program_ms"] = quantile(programTimes, 0.5);
    state.counters["baseline_ms"] = quantile(baselineTimes, 0.5);
    spreadCounters(state, "ratio", ratios);
    spreadCounters(state, "speedup", speedups);
}

int Bench::run(int argc, char* argv[])
{
    // Headless, and quiet about the offscreen platform's missing features. (qputenv fails only
    // when out of memory.)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both variables must be set before the QApplication below is built, since it picks its
    // platform and logging when constructed.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // Takes Google Benchmark's own flags out of argc and argv before QApplication sees them; any
    // leftover unknown argument makes run return 2.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const TestEnvironment environment; // points the XDG folders away from the real home
    // The environment is a local of run, so home is valid only until run returns and is cleared at
    // the end.
    home = &environment;
    QApplication app(argc, argv);
    // Child programs write their probe files here too, not into the shared /tmp.
    const QString temporary = scratchFolder(QStringLiteral("tmp"));
    // Set after home exists, because scratchFolder builds its path from home.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    // These run before app is destroyed at the end of the function, so windows kept across
    // benchmarks are released while Qt is still alive.
    while (!teardowns.empty()) {
        teardowns.back()();
        teardowns.pop_back();
    }
    benchmark::Shutdown();
    home = nullptr;
    return ran > 0 ? 0 : 1; // a filter that matched nothing is a mistake worth seeing
}

void Bench::atTeardown(std::function<void()> release)
{
    teardowns.push_back(std::move(release));
}

QString Bench::fixture(const QString& relativePath)
{
    // An environment setting overrides the default location beside the programs' folder.
    QString folder = qEnvironmentVariable("VELLORAN_BENCH_FIXTURES");
    if (folder.isEmpty())
        folder = QApplication::applicationDirPath() + QStringLiteral("/../fixtures");
    // cleanPath folds the "/.." so the path in the fatal message is readable.
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + relativePath);
    if (!QFile::exists(path))
        qFatal("Missing fixture %s: run bench_fixtures first (scripts/bench does)",
               qUtf8Printable(path));
    return path;
}

QString Bench::scratchFolder(const QString& name)
{
    Q_ASSERT(home);
    QDir folder(home->path() + QStringLiteral("/scratch/") + name);
    // The result is always an existing, empty folder. Removing it or making it again failing ends
    // the program.
    if ((folder.exists() && !folder.removeRecursively()) || !QDir().mkpath(folder.path()))
        qFatal("Cannot prepare %s", qUtf8Printable(folder.path()));
    return folder.path();
}

void Bench::copyDatabases(const QString& fixtureFolder, const QString& target)
{
    QDir folder(target);
    if ((folder.exists() && !folder.removeRecursively()) || !QDir().mkpath(target))
        qFatal("Cannot prepare %s", qUtf8Printable(target));
    // QFile::copy does not overwrite an existing file, which is why the target was emptied first.
    for (const char* name : {"Dreams.dll", "keywords.dll"}) {
        const QString file = QLatin1Char('/') + QLatin1String(name);
        if (!QFile::copy(fixtureFolder + file, target + file))
            qFatal("Cannot copy %s into %s", name, qUtf8Printable(target));
        // On the disk before any timing starts: else the first commit to the copy, which syncs
        // the file, would write the whole copy, not just the pages it changed.
        QFile copy(target + file);
        // The copy is reopened only to get a file handle that fsync can flush.
        if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
            qFatal("Cannot store the copy of %s in %s", name, qUtf8Printable(target));
    }
}

// A fresh UUID name per object keeps it from colliding with any other connection in Qt's registry,
// even on the same file.
Bench::SqlConnection::SqlConnection(const QString& path)
    : m_name(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("Cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(db.lastError().text()));
}

Bench::SqlConnection::~SqlConnection()
{
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Bench::SqlConnection::database() const
{
    // false asks Qt not to open the connection again; the constructor already opened it.
    return QSqlDatabase::database(m_name, false);
}

Bench::Dictionary Bench::readDictionary(const QString& path)
{
    const SqlConnection connection(path);
    QSqlQuery query(connection.database());
    // Forward-only reading keeps Qt from caching rows already passed, even with thousands of
    // keywords.
    query.setForwardOnly(true);
    if (!query.exec(Databases::keywordsSql))
        qFatal("Cannot read %s: %s", qUtf8Printable(path),
               qUtf8Printable(query.lastError().text()));
    Dictionary result;
    while (query.next()) {
        result.keywords.append(query.value(QStringLiteral("Keyword")).toString());
        result.meanings.append(query.value(QStringLiteral("Description")).toString());
    }
    return result;
}

void Bench::settle()
{
    QCoreApplication::processEvents();
}

void Bench::layOutAndPaint(QTextEdit& editor)
{
    // documentSize() finishes the layout that the editor otherwise spreads over idle time.
    benchmark::DoNotOptimize(editor.document()->documentLayout()->documentSize());
    settle();
}

void Bench::click(QWidget* widget, const QPoint& position)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, position);
}

void Bench::showEntry(frmMain& window, QTextEdit& editor, qint64 entry)
{
    // Tree keys are '~' followed by the entry number, so entry 1 is looked up as "~1".
    QTreeWidgetItem* node = window.nodeByKey(QLatin1Char('~') + QString::number(entry));
    if (!node)
        qFatal("The fixture's journal lacks entry %lld", entry);
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    QTreeWidget* tree = node->treeWidget();
    // The tree lays out the expanded nodes, then shows the entry's node away from its edges.
    settle();
    tree->scrollToItem(node, QAbstractItemView::PositionAtCenter);
    settle();
    // Near the start of the label's visible part: a long label runs past the tree's edges.
    const QRect label = tree->visualItemRect(node);
    // A label scrolled partly off to the left has a negative left edge, for example -40; the click
    // then lands at x = 8 inside the viewport.
    click(tree->viewport(), QPoint(std::max(label.left(), 0) + 8, label.center().y()));
    // An empty editor after the click is taken to mean the click did not open the entry.
    if (editor.toPlainText().isEmpty())
        qFatal("Clicking entry %lld did not show its text", entry);
    layOutAndPaint(editor);
}

ShownEntry::ShownEntry(const QString& folder, qint64 entry, bool marks, bool spelling)
{
    // The settings are written before the Databases and frmMain objects are made.
    m_fake.settings.setValue(QStringLiteral("MarkSymbolsWhileWriting"), marks);
    m_fake.settings.setValue(QStringLiteral("CheckSpelling"), spelling);
    m_fake.settings.setValue(QStringLiteral("SpellingLanguage"), QStringLiteral("en_US"));
    m_db = std::make_unique<Databases>(folder);
    m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("The main window was not shown");
    m_editor = m_window->findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
    Bench::showEntry(*m_window, *m_editor, entry);
    // Without a dictionary the marks would quietly measure nothing.
    if (spelling && !child<Spelling>("spelling")->checker())
        qFatal("No American English spelling dictionary: install hunspell-en-us (scripts/setup)");
}

// Each window gets its own fresh copy, so edits in one never reach the other. Spelling is never on
// in the off window.
KeystrokeWindows::KeystrokeWindows(bool spelling)
    : on(copy(QStringLiteral("marks-on")), 1, true, spelling)
    , off(copy(QStringLiteral("marks-off")), 1, false, false)
{}

QString KeystrokeWindows::copy(const QString& name)
{
    const QString folder = Bench::scratchFolder(name);
    Bench::copyDatabases(Bench::fixture(QStringLiteral("dict50000")), folder);
    return folder;
}

QTextBlock placeCaret(QTextEdit& editor)
{
    const QTextBlock paragraph = editor.document()->firstBlock();
    // The search starts halfway through the paragraph; length() counts the block separator too.
    // With no space found, indexOf gives -1 and max turns it into 0, the paragraph's start.
    const int at = int(paragraph.text().indexOf(QLatin1Char(' '), paragraph.length() / 2));
    QTextCursor cursor(editor.document());
    // setPosition takes a position in the whole document, so the paragraph's start is added to the
    // offset.
    cursor.setPosition(paragraph.position() + std::max(at, 0));
    editor.setTextCursor(cursor);
    editor.setFocus();
    Bench::settle();
    return paragraph;
}

double typeLetter(QTextEdit& editor)
{
    const Bench::Stopwatch stopwatch;
    // The timed span covers the key's handling plus the layout and paint, not the caret placement
    // before it.
    QTest::keyClick(&editor, Qt::Key_S);
    Bench::layOutAndPaint(editor);
    return stopwatch.seconds();
}

void takeLetterBack(QTextEdit& editor)
{
    QTest::keyClick(&editor, Qt::Key_Backspace);
    Bench::layOutAndPaint(editor);
}

double keystroke(QTextEdit& editor)
{
    placeCaret(editor);
    const double seconds = typeLetter(editor);
    // Taking the letter back leaves the document as it was, so every round types into the same
    // text.
    takeLetterBack(editor);
    return seconds;
}

std::size_t markPassVersusKeystroke(benchmark::State& state, KeystrokeWindows& windows,
                                    const MarkSource& marks)
{
    std::size_t found = 0;
    const Bench::TimedRun program = [&] {
        QTextEdit& editor = windows.on.editor();
        const QTextBlock paragraph = placeCaret(editor);
        typeLetter(editor);
        // The block is looked up again by its start position after typing, so the text passed to
        // the pass includes the new letter.
        const QString text = editor.document()->findBlock(paragraph.position()).text();
        std::vector<TextMark> made;
        // Only marks.mark is timed; placing the caret, typing, and the backspace afterwards are
        // set-up left out of the program's time.
        const Bench::Stopwatch stopwatch;
        marks.mark(text, made);
        const double seconds = stopwatch.seconds();
        // Overwritten each round; the count from the last round is the one returned.
        found = made.size();
        takeLetterBack(editor);
        return seconds;
    };
    // The baseline is a full keystroke in the window with live marks off, so each ratio weighs one
    // mark pass against one shown letter.
    Bench::paired(state, program, [&] { return keystroke(windows.off.editor()); });
    return found;
}
