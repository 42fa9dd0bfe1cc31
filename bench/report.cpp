// Prints the table of the benchmarks' medians, each case against its baseline, from the JSON
// files the benchmark programs wrote (--benchmark_out=<file> --benchmark_out_format=json).
//
// Usage: bench_report <results.json>...
// Exit status 1 when a case has no result (a benchmark failed or was not run); a missed target
// is a finding, not a failure.

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace {

struct Result {
    double milliseconds = 0;
    QJsonObject fields; // the median's counters among them
};

double toMilliseconds(double value, const QString& unit)
{
    if (unit == QLatin1String("ns"))
        return value / 1e6;
    if (unit == QLatin1String("us"))
        return value / 1e3;
    if (unit == QLatin1String("s"))
        return value * 1e3;
    return value;
}

// The median of each benchmark, by its name without the "/iterations:..." suffixes.
QHash<QString, Result> readResults(const QStringList& files, QJsonObject* context)
{
    QHash<QString, Result> results;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "bench_report: cannot read " << path << '\n';
            continue;
        }
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        if (context->isEmpty())
            *context = root.value(QLatin1String("context")).toObject();
        for (const QJsonValue& value : root.value(QLatin1String("benchmarks")).toArray()) {
            const QJsonObject run = value.toObject();
            // Paired programs report one run with the medians of both sides among its counters.
            const bool paired = run.contains(QLatin1String("rounds"));
            if ((!paired && run.value(QLatin1String("aggregate_name")).toString() !=
                                QLatin1String("median")) ||
                run.value(QLatin1String("error_occurred")).toBool())
                continue;
            const QString name =
                run.value(QLatin1String("run_name")).toString().section(u'/', 0, 0);
            results.insert(name, {toMilliseconds(run.value(QLatin1String("real_time")).toDouble(),
                                                 run.value(QLatin1String("time_unit")).toString()),
                                  run});
        }
    }
    return results;
}

QString duration(double milliseconds)
{
    if (milliseconds >= 1000) {
        const double seconds = milliseconds / 1000;
        return QString::number(seconds, 'f',
                               seconds >= 100  ? 0
                               : seconds >= 10 ? 1
                                               : 2) +
               QStringLiteral(" s");
    }
    if (milliseconds >= 100)
        return QString::number(milliseconds, 'f', 0) + QStringLiteral(" ms");
    if (milliseconds >= 10)
        return QString::number(milliseconds, 'f', 1) + QStringLiteral(" ms");
    return QString::number(milliseconds, 'f', 2) + QStringLiteral(" ms");
}

QString factor(double value)
{
    return QString::number(value, 'f', value >= 10 ? 0 : value >= 1 ? 2 : 3) + QStringLiteral("×");
}

enum class Goal {
    Faster, // the baseline takes at least `target` times the program's time
    AtMost, // the program takes at most `target` times the baseline's time
};

struct Case {
    QString label;
    QString program;
    QString baseline;
    Goal goal;
    std::optional<double> target; // none: shown for information
};

// A program and its baseline run alternately in one benchmark: the ratio is the median of the
// rounds' ratios, shown with their spread.
struct PairedCase {
    QString label;
    QString benchmark;
    Goal goal;
    std::optional<double> target;
    // Compares the program's extra time over the baseline (ratio - 1) with the target.
    bool share = false;
    bool microseconds = false;
};

QString microseconds(double milliseconds)
{
    return QString::number(milliseconds * 1000, 'f', 0) + QStringLiteral(" µs");
}

using Table = QList<QStringList>;

} // namespace

int main(int argc, char* argv[])
{
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files.append(QFile::decodeName(argv[i]));
    QJsonObject context;
    const QHash<QString, Result> results = readResults(files, &context);

    const QString importNote = [&] {
        const double every = results.value(QStringLiteral("import2000_reread"))
                                 .fields.value(QLatin1String("sample_every"))
                                 .toDouble(1);
        return every > 1 ? QStringLiteral(" (re-read timed on 1 item in %1)").arg(every)
                         : QString();
    }();
    const QList<Case> cases{
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs per-keyword method"),
         QStringLiteral("analysis5000_program"), QStringLiteral("analysis5000_perkeyword"),
         Goal::Faster, 50},
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs setPlainText + layout"),
         QStringLiteral("analysis5000_program"), QStringLiteral("analysis5000_layout"),
         Goal::AtMost, 1.5},
        {QStringLiteral("Analysis, 300 words × 50,000 keywords, second run, vs per-keyword method"),
         QStringLiteral("analysis300_program"), QStringLiteral("analysis300_perkeyword"),
         Goal::Faster, 100},
        {QStringLiteral("Analysis, 1 MB as one paragraph, vs the same in 100-word paragraphs"),
         QStringLiteral("paragraph1mb_single"), QStringLiteral("paragraph1mb_paragraphs"),
         Goal::AtMost, 3},
        {QStringLiteral("Matcher build, 50,000 keywords, vs SELECT of the keywords"),
         QStringLiteral("matcher_program"), QStringLiteral("matcher_select"), Goal::AtMost, 2},
        {QStringLiteral("Import 20,000 into 50,000, vs re-read per item at 2,000") + importNote,
         QStringLiteral("import20000_program"), QStringLiteral("import2000_reread"), Goal::Faster,
         50},
        {QStringLiteral("Import 20,000 into 50,000, vs import of 2,000 (linear)"),
         QStringLiteral("import20000_program"), QStringLiteral("import2000_program"), Goal::AtMost,
         12},
        {QStringLiteral(
             "Tree rebuild, 20,000 entries, every year opened, vs filling it from memory"),
         QStringLiteral("tree_program"), QStringLiteral("tree_memory"), Goal::AtMost, 3},
        {QStringLiteral("Tree rebuild, 20,000 entries, every year opened, vs one query per node"),
         QStringLiteral("tree_program"),
         QStringLiteral("tree_querypernode"),
         Goal::Faster,
         {}},
        {QStringLiteral("Start-up to the main window shown (whole process), vs bare Qt window"),
         QStringLiteral("startup_program"), QStringLiteral("startup_bare"), Goal::AtMost, 2},
        {QStringLiteral("Start-up, vs the same on an empty journal and the shipped dictionary"),
         QStringLiteral("startup_program"),
         QStringLiteral("startup_program_empty"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Start-up, vs bare Qt window showing one line of text"),
         QStringLiteral("startup_program"),
         QStringLiteral("startup_bare_text"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Bare Qt window showing one line of text, vs bare Qt window"),
         QStringLiteral("startup_bare_text"),
         QStringLiteral("startup_bare"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Analysis, 50,000 words × 50,000 keywords, vs setPlainText + layout"),
         QStringLiteral("analysis50000_program"),
         QStringLiteral("analysis50000_layout"),
         Goal::AtMost,
         {}},
    };

    bool complete = true;
    Table table{{QStringLiteral("Case"), QStringLiteral("Program median"),
                 QStringLiteral("Baseline median"), QStringLiteral("Ratio"),
                 QStringLiteral("Target"), QStringLiteral("Met?")}};
    for (const Case& each : cases) {
        if (!results.contains(each.program) || !results.contains(each.baseline)) {
            table.append({each.label, QStringLiteral("no result"), QStringLiteral("no result"),
                          QString(), QString(), QStringLiteral("error")});
            complete = false;
            continue;
        }
        const double program = results.value(each.program).milliseconds;
        const double baseline = results.value(each.baseline).milliseconds;
        const bool faster = each.goal == Goal::Faster;
        const double ratio = faster ? baseline / program : program / baseline;
        QString target = QStringLiteral("(for information)");
        QString met = QStringLiteral("—");
        if (each.target) {
            target = (faster ? QStringLiteral("≥ ") : QStringLiteral("≤ ")) +
                     QString::number(*each.target) + QStringLiteral("×") +
                     (faster ? QStringLiteral(" faster") : QString());
            met = (faster ? ratio >= *each.target : ratio <= *each.target) ? QStringLiteral("yes")
                                                                           : QStringLiteral("NO");
        }
        table.append({each.label, duration(program), duration(baseline),
                      factor(ratio) + (faster ? QStringLiteral(" faster") : QString()), target,
                      met});
    }

    const QList<PairedCase> pairedCases{
        {QStringLiteral("Live marks, a keystroke in 300 words × 50,000 keywords: the highlighter's "
                        "work (with Qt's relayout for it), vs the editor's own cost of the "
                        "keystroke"),
         QStringLiteral("symbols_keystroke"), Goal::AtMost, 0.5, false, true},
        {QStringLiteral("Live marks: the marks' own pass over that paragraph (the matcher), vs the "
                        "keystroke"),
         QStringLiteral("symbols_keystroke_pass"),
         Goal::AtMost,
         {},
         false,
         true},
        {QStringLiteral("Live marks: the whole keystroke with the marks on, vs with them off"),
         QStringLiteral("symbols_keystroke_whole"),
         Goal::AtMost,
         {},
         false,
         true},
        {QStringLiteral("Symbol index build, 20,000 entries × 50,000 keywords, vs the matcher over "
                        "every text"),
         QStringLiteral("symbols_build"), Goal::AtMost, 1.5},
        {QStringLiteral("Symbols window opened with the index, vs statistics recomputed from the "
                        "texts"),
         QStringLiteral("symbols_window"), Goal::Faster, 50},
        {QStringLiteral("Saving a 300-word entry, index in place (the window's wait), vs "
                        "analysing it"),
         QStringLiteral("symbols_save"), Goal::AtMost, 2},
        {QStringLiteral("Saving until the index has the entry, vs saving without an index"),
         QStringLiteral("symbols_save_indexed"),
         Goal::AtMost,
         {}},
        {QStringLiteral("The index's own work for that save (its thread, one synced "
                        "transaction), vs the analysis of its text (core)"),
         QStringLiteral("symbols_save_index"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Related dreams for one entry, vs comparing it with every entry's text"),
         QStringLiteral("symbols_related"), Goal::Faster, 20},
    };
    for (const PairedCase& each : pairedCases) {
        if (!results.contains(each.benchmark)) {
            table.append({each.label, QStringLiteral("no result"), QStringLiteral("no result"),
                          QString(), QString(), QStringLiteral("error")});
            complete = false;
            continue;
        }
        const QJsonObject fields = results.value(each.benchmark).fields;
        const auto field = [&](const char* name) {
            return fields.value(QLatin1String(name)).toDouble();
        };
        const bool faster = each.goal == Goal::Faster;
        // Faster: the baseline's time over the program's, so the lowest program ratio is the
        // highest speed-up.
        const double ratio = faster ? 1 / field("ratio_median") : field("ratio_median");
        const double low = faster ? 1 / field("ratio_max") : field("ratio_min");
        const double high = faster ? 1 / field("ratio_min") : field("ratio_max");
        const double value = each.share ? ratio - 1 : ratio;
        const auto shown = [&](double ms) {
            return each.microseconds ? microseconds(ms) : duration(ms);
        };
        QString target = QStringLiteral("(for information)");
        QString met = QStringLiteral("—");
        if (each.target) {
            target = (faster ? QStringLiteral("≥ ") : QStringLiteral("≤ ")) +
                     QString::number(*each.target) + QStringLiteral("×") +
                     (faster ? QStringLiteral(" faster") : QString());
            met = (faster ? value >= *each.target : value <= *each.target) ? QStringLiteral("yes")
                                                                           : QStringLiteral("NO");
        }
        table.append(
            {each.label, shown(field("program_ms")), shown(field("baseline_ms")),
             factor(value) + (faster ? QStringLiteral(" faster") : QString()) +
                 QStringLiteral(" (rounds %1–%2)")
                     .arg(factor(each.share ? low - 1 : low), factor(each.share ? high - 1 : high)),
             target, met});
    }

    // Counted, not timed.
    const QJsonObject analysis = results.value(QStringLiteral("analysis300_program")).fields;
    if (analysis.contains(QLatin1String("matcher_builds"))) {
        const int builds = analysis.value(QLatin1String("matcher_builds")).toInt();
        table.append({QStringLiteral("Matcher builds over %1 analyses, 300 words × 50,000 keywords")
                          .arg(analysis.value(QLatin1String("runs")).toInt()),
                      QString::number(builds), QString(), QString(), QStringLiteral("1"),
                      builds == 1 ? QStringLiteral("yes") : QStringLiteral("NO")});
    } else {
        complete = false;
    }
    const QJsonObject memory = results.value(QStringLiteral("memory_peak")).fields;
    if (memory.contains(QLatin1String("difference_mb"))) {
        const double difference = memory.value(QLatin1String("difference_mb")).toDouble();
        const auto megabytes = [](double value) {
            return QString::number(value, 'f', 1) + QStringLiteral(" MB");
        };
        table.append(
            {QStringLiteral("Memory, peak resident set after start-up and one analysis, vs bare Qt "
                            "window"),
             megabytes(memory.value(QLatin1String("program_mb")).toDouble()),
             megabytes(memory.value(QLatin1String("bare_mb")).toDouble()),
             QStringLiteral("+") + megabytes(difference), QStringLiteral("≤ +80 MB"),
             difference <= 80 ? QStringLiteral("yes") : QStringLiteral("NO")});
    } else {
        complete = false;
    }

    QList<qsizetype> widths(table.first().size(), 0);
    for (const QStringList& row : table) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    QTextStream out(stdout);
    out << "Medians on " << context.value(QLatin1String("num_cpus")).toInt() << " CPUs at "
        << context.value(QLatin1String("mhz_per_cpu")).toInt() << " MHz ("
        << context.value(QLatin1String("date")).toString() << ")\n\n";
    const auto printRow = [&](const QStringList& row) {
        out << '|';
        for (qsizetype i = 0; i < row.size(); ++i)
            out << ' ' << row[i].leftJustified(widths[i]) << " |";
        out << '\n';
    };
    printRow(table.first());
    QStringList rule;
    for (const qsizetype width : widths)
        rule.append(QString(width, u'-'));
    printRow(rule);
    for (qsizetype i = 1; i < table.size(); ++i)
        printRow(table[i]);
    return complete ? 0 : 1;
}
