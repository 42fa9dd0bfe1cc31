// Prints the table of the benchmarks' results, each case against its baseline, from the JSON
// files the benchmark programs wrote (--benchmark_out=<file> --benchmark_out_format=json).
// Program and baseline ran alternately (Bench::paired): each row shows both sides' medians, the
// median of the rounds' ratios, and how far those ratios spread.
//
// Usage: bench_report [--load-before=<file>] [--load-after=<file>] <results.json>...
// The load files are copies of /proc/loadavg taken before and after the run.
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

// The counters of each benchmark, by its name without the "/iterations:..." suffixes: a paired
// benchmark's one run, or the median of a benchmark repeated on its own.
QHash<QString, QJsonObject> readResults(const QStringList& files, QJsonObject* context)
{
    // Keyed by benchmark name, so a later file's run with the same name replaces an earlier one's.
    QHash<QString, QJsonObject> results;
    for (const QString& path : files) {
        QFile file(path);
        // An unreadable file is reported and skipped; the other files are still read, and its
        // cases then show "no result".
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "bench_report: cannot read " << path << '\n';
            continue;
        }
        // Text that is not valid JSON gives a null document whose object is empty, so such a file
        // adds nothing and raises no error here.
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        // The machine context is taken from the first file that has one; the contexts of later
        // files are ignored.
        if (context->isEmpty())
            *context = root.value(QLatin1String("context")).toObject();
        for (const QJsonValue& value : root.value(QLatin1String("benchmarks")).toArray()) {
            const QJsonObject run = value.toObject();
            // Only a paired run carries the "rounds" counter.
            const bool paired = run.contains(QLatin1String("rounds"));
            // Runs that failed are dropped. A benchmark repeated on its own writes one entry per
            // repetition and per aggregate, so only its "median" aggregate is kept, which stops
            // the mean or the standard deviation from overwriting it.
            if (run.value(QLatin1String("error_occurred")).toBool() ||
                (!paired &&
                 run.value(QLatin1String("aggregate_name")).toString() != QLatin1String("median")))
                continue;
            // The name is cut at the first '/', e.g. "import20000_vs_select/iterations:1" becomes
            // "import20000_vs_select", which is the form Case::benchmark uses.
            results.insert(run.value(QLatin1String("run_name")).toString().section(u'/', 0, 0),
                           run);
        }
    }
    return results;
}

// The first line of a copy of /proc/loadavg: the 1-, 5- and 15-minute load averages.
QString loadAverages(const QString& path)
{
    // With no path given, or with a file that cannot be opened, the load is shown as "unknown".
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // Keeps the first three space-separated fields of the first line, e.g. "0.52 0.61 0.70 1/234
    // 5678" gives "0.52 0.61 0.70".
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 2);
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

// Decimals shrink as the value grows: 12.6 gives "13", 2.347 gives "2.35" and 0.1234 gives
// "0.123".
QString number(double value)
{
    return QString::number(value, 'f', value >= 10 ? 0 : value >= 1 ? 2 : 3);
}

// Chooses both the direction of the target comparison and which counters are read: "speedup_…" for
// Faster, "ratio_…" for AtMost.
enum class Goal {
    Faster, // the baseline takes at least `target` times the program's time
    AtMost, // the program takes at most `target` times the baseline's time
};

// A program and its baseline run alternately in one benchmark: the ratio is the median of the
// rounds' ratios, shown with their spread.
struct Case {
    // The row's text in the table's first column.
    QString label;
    // The run name looked up in the results, without the "/…" suffixes.
    QString benchmark;
    Goal goal;
    // Cases whose target is empty show "(for information)" and a dash in the Met? column.
    std::optional<double> target; // none: shown for information
    // Compares the program's extra time over the baseline (ratio - 1) with the target.
    bool share = false;
    // When set, the program and baseline medians are printed in microseconds rather than through
    // duration().
    bool microseconds = false;
};

// Rounded to whole microseconds, e.g. 0.0456 ms gives "46 µs".
QString microseconds(double milliseconds)
{
    return QString::number(milliseconds * 1000, 'f', 0) + QStringLiteral(" µs");
}

using Table = QList<QStringList>;

} // namespace

int main(int argc, char* argv[])
{
    QStringList files;
    QString loadBefore;
    QString loadAfter;
    // Each option's value is everything after its first '='. Any other argument, including an
    // option this loop does not know, is taken as a results file.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QFile::decodeName(argv[i]);
        if (argument.startsWith(QLatin1String("--load-before=")))
            loadBefore = argument.section(u'=', 1);
        else if (argument.startsWith(QLatin1String("--load-after=")))
            loadAfter = argument.section(u'=', 1);
        else
            files.append(argument);
    }
    QJsonObject context;
    const QHash<QString, QJsonObject> results = readResults(files, &context);

    // The fields are filled in declaration order: label, benchmark, goal, target. An empty {}
    // target means no target, and share and microseconds default to false.
    const QList<Case> cases{
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs indexOf per keyword"),
         QStringLiteral("analysis5000_vs_indexof"), Goal::Faster, 30},
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs QTextDocument::find per "
                        "keyword (the first method the analysis used)"),
         QStringLiteral("analysis5000_vs_find"),
         Goal::Faster,
         {}},
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs showing its results found "
                        "beforehand (what any analysis takes)"),
         QStringLiteral("analysis5000_vs_showresults"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Analysis, 5,000 words × 5,000 keywords, vs showing the text once"),
         QStringLiteral("analysis5000_vs_showtext"),
         Goal::AtMost,
         {}},
        {QStringLiteral(
             "Analysis, 300 words × 50,000 keywords, second run, vs indexOf per keyword"),
         QStringLiteral("analysis300_vs_indexof"), Goal::Faster, 100},
        {QStringLiteral("Analysis, 300 words × 50,000 keywords, second run, vs QTextDocument::find "
                        "per keyword (the first method the analysis used)"),
         QStringLiteral("analysis300_vs_find"),
         Goal::Faster,
         {}},
        {QStringLiteral("Analysis, 300 words × 50,000 keywords, second run, vs showing its results "
                        "found beforehand (what any analysis takes)"),
         QStringLiteral("analysis300_vs_showresults"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Analysis, 50,000 words × 50,000 keywords, vs showing the text once"),
         QStringLiteral("analysis50000_vs_showtext"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Analysis, 1 MB as one paragraph, vs the same in 100-word paragraphs"),
         QStringLiteral("paragraph1mb_vs_paragraphs"), Goal::AtMost, 3},
        {QStringLiteral("Matcher build, 50,000 keywords, vs SELECT of the keywords"),
         QStringLiteral("matcher_vs_select"), Goal::AtMost, 2},
        {QStringLiteral("Import 20,000 into 50,000, vs indexed SELECT + INSERT per item, one "
                        "transaction"),
         QStringLiteral("import20000_vs_select"), Goal::AtMost, 1.2},
        {QStringLiteral("Import 20,000 into 50,000, vs import of 2,000 (linear)"),
         QStringLiteral("import20000_vs_import2000"), Goal::AtMost, 12},
        {QStringLiteral(
             "Tree rebuild, 20,000 entries, every year opened, vs filling it from memory"),
         QStringLiteral("tree_vs_memory"), Goal::AtMost, 3},
        {QStringLiteral("Tree rebuild, 20,000 entries, every year opened, vs one query per node"),
         QStringLiteral("tree_vs_querypernode"),
         Goal::Faster,
         {}},
        {QStringLiteral("Search, 20,000 entries, a word and a prefix, vs a LIKE scan of names and "
                        "texts"),
         QStringLiteral("search_vs_like"), Goal::Faster, 20},
        {QStringLiteral("Making the search index, 20,000 entries, vs reading every name and text "
                        "once"),
         QStringLiteral("searchindex_vs_read"), Goal::AtMost, 8},
        {QStringLiteral("Saving one entry with the search index, vs without it"),
         QStringLiteral("save_vs_noindex"), Goal::AtMost, 1.5},
        {QStringLiteral("Keeping the draft of a 300-word dream, the window's wait, vs writing it "
                        "on the window's thread"),
         QStringLiteral("drafts_vs_inplace"), Goal::Faster, 10},
        {QStringLiteral("Start-up to first paint, 20,000 entries and 50,000 keywords, vs the same "
                        "window without databases"),
         QStringLiteral("startup_vs_floor"), Goal::AtMost, 1.3},
        {QStringLiteral("Start-up to first paint, 20,000 entries and 50,000 keywords, vs an empty "
                        "journal and the shipped dictionary"),
         QStringLiteral("startup_vs_empty"), Goal::AtMost, 1.1},
        {QStringLiteral("Start-up to first paint, the same window without databases, vs a bare Qt "
                        "window"),
         QStringLiteral("floor_vs_bare"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Export of 20,000 entries to JSON, vs reading every entry once"),
         QStringLiteral("archive_export_vs_read"), Goal::AtMost, 3},
        {QStringLiteral("Import of that JSON into an empty journal, vs inserting the rows in one "
                        "transaction"),
         QStringLiteral("archive_import_vs_insert"), Goal::AtMost, 3},
        {QStringLiteral("Import of that JSON into the same journal (all held), vs into an empty "
                        "one"),
         QStringLiteral("archive_importsame_vs_import"), Goal::AtMost, 1.5},
        {QStringLiteral("Backup on closing, 20,000 entries, vs copying the journal's file"),
         QStringLiteral("archive_backup_vs_copy"), Goal::AtMost, 2},
        {QStringLiteral("Backup on closing, vs the online backup alone (not synced, not checked)"),
         QStringLiteral("archive_backup_vs_bare"),
         Goal::AtMost,
         {}},
    };

    // Cleared when a case or a counted row has no data; it alone decides the exit status.
    bool complete = true;
    // The header row fixes the column count that the width pass uses for every row.
    Table table{{QStringLiteral("Case"), QStringLiteral("Program median"),
                 QStringLiteral("Baseline median"), QStringLiteral("Median pair ratio"),
                 QStringLiteral("Spread: IQR; min–max"), QStringLiteral("Target"),
                 QStringLiteral("Met?")}};
    // The two trailing booleans are share and microseconds, in that order.
    const QList<Case> symbolCases{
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
        {QStringLiteral("Live marks: any highlighter's least cost, a plain QSyntaxHighlighter "
                        "giving two words of that paragraph the marks' look, whole keystroke vs "
                        "none (its extra share)"),
         QStringLiteral("symbols_keystroke_floor"),
         Goal::AtMost,
         {},
         true,
         true},
        {QStringLiteral("Symbol index build, 20,000 entries × 50,000 keywords, vs the matcher over "
                        "every text"),
         QStringLiteral("symbols_build"), Goal::AtMost, 1.5},
        {QStringLiteral("Symbol index build, vs the straightforward index: the matcher, an INSERT "
                        "per row, the same tables"),
         QStringLiteral("symbols_build_straight"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Symbols window opened (its first time) with the index, vs statistics "
                        "recomputed from the texts"),
         QStringLiteral("symbols_window"), Goal::Faster, 50},
        {QStringLiteral("Symbols window: its statistics read from the index alone, vs recomputed "
                        "from the texts"),
         QStringLiteral("symbols_window_read"),
         Goal::Faster,
         {}},
        {QStringLiteral("Symbols window opened again, nothing written meanwhile, vs its first "
                        "opening"),
         QStringLiteral("symbols_window_again"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Saving a 300-word entry, index in place (the window's wait), vs "
                        "analysing it"),
         QStringLiteral("symbols_save"), Goal::AtMost, 2},
        {QStringLiteral("Saving until the index has the entry, vs saving without an index"),
         QStringLiteral("symbols_save_indexed"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Saving, the window's wait with the index in place, vs saving without an "
                        "index"),
         QStringLiteral("symbols_save_wait"),
         Goal::AtMost,
         {}},
        {QStringLiteral("The index's own work within that save's transaction, vs the analysis "
                        "of its text (core)"),
         QStringLiteral("symbols_save_index"),
         Goal::AtMost,
         {}},
        {QStringLiteral("Related dreams for one entry, vs comparing it with every entry's text"),
         QStringLiteral("symbols_related"), Goal::Faster, 20},
    };
    // These keystroke cases show their times in microseconds.
    const QList<Case> spellingCases{
        {QStringLiteral("Spelling, a keystroke in a 300-word dream × 50,000 keywords (everyday "
                        "English words, a few invented symbols, those misspelled) with spelling "
                        "and live symbol marks on, vs the editor's own cost of it (both off)"),
         QStringLiteral("spelling_keystroke"), Goal::AtMost, 2, false, true},
        {QStringLiteral("Spelling: the spelling marks' own pass over that paragraph (the words "
                        "checked), vs the keystroke"),
         QStringLiteral("spelling_keystroke_pass"),
         Goal::AtMost,
         {},
         false,
         true},
    };
    // Rows appear in list order: the general cases, then the symbol cases, then the spelling
    // cases.
    for (const Case& each : cases + symbolCases + spellingCases) {
        // A benchmark that is absent gives an empty object, which then fails the "rounds" test
        // below.
        const QJsonObject run = results.value(each.benchmark);
        // A missing run, or a kept run that was not paired, fills the row with placeholders and
        // marks the report incomplete instead of printing zeros.
        if (!run.contains(QLatin1String("rounds"))) {
            table.append({each.label, QStringLiteral("no result"), QStringLiteral("no result"),
                          QString(), QString(), QString(), QStringLiteral("error")});
            complete = false;
            continue;
        }
        // Decides the prefix, the unit and the comparison direction together, so a Faster case
        // reads e.g. "speedup_median" and an AtMost case reads "ratio_median".
        const bool faster = each.goal == Goal::Faster;
        const QString prefix = faster ? QStringLiteral("speedup_") : QStringLiteral("ratio_");
        // A share compares the program's extra time over the baseline (ratio - 1).
        const auto counter = [&](const char* name) {
            // A counter that is missing reads as 0.
            const double value = run.value(prefix + QLatin1String(name)).toDouble();
            // Example: a ratio of 1.18 on a share case becomes 0.18, printed as "0.180×"; its
            // quartiles and extremes shift by the same 1.
            return each.share ? value - 1 : value;
        };
        const auto shown = [&](const char* name) {
            // The medians come from the "program_ms" and "baseline_ms" counters, in milliseconds;
            // if one is missing it prints as "0.00 ms".
            const double ms = run.value(QLatin1String(name)).toDouble();
            return each.microseconds ? microseconds(ms) : duration(ms);
        };
        const double value = counter("median");
        const QString unit = faster ? QStringLiteral("× faster") : QStringLiteral("×");
        // Reads like "1.05–1.20; 0.98–1.31 (15 pairs)": the interquartile range, then the minimum
        // and maximum of the per-round ratios.
        const QString spread = number(counter("q1")) + QStringLiteral("–") + number(counter("q3")) +
                               QStringLiteral("; ") + number(counter("min")) + QStringLiteral("–") +
                               number(counter("max")) + QStringLiteral(" (") +
                               QString::number(run.value(QLatin1String("rounds")).toInt()) +
                               QStringLiteral(" pairs)");
        QString target = QStringLiteral("(for information)");
        QString met = QStringLiteral("—");
        // Example: AtMost with target 1.2 prints "≤ 1.2×", and Faster with 30 prints "≥ 30×
        // faster".
        if (each.target) {
            target = (faster ? QStringLiteral("≥ ") : QStringLiteral("≤ ")) +
                     QString::number(*each.target) + unit;
            // Equality meets the target. The test uses the unrounded value, so a median printed as
            // "1.20×" can still get NO against 1.2.
            met = (faster ? value >= *each.target : value <= *each.target) ? QStringLiteral("yes")
                                                                           : QStringLiteral("NO");
        }
        // Every row holds seven cells, which matches the header, so the width pass indexes within
        // range.
        table.append({each.label, shown("program_ms"), shown("baseline_ms"), number(value) + unit,
                      spread, target, met});
    }

    // Counted, not timed.
    const QJsonObject analysis = results.value(QStringLiteral("analysis300_vs_indexof"));
    // Reads a count, not a time, from the analysis300_vs_indexof run; exactly one build meets the
    // target. When the counter is missing, no row is added but the report is marked incomplete.
    if (analysis.contains(QLatin1String("matcher_builds"))) {
        const int builds = analysis.value(QLatin1String("matcher_builds")).toInt();
        table.append({QStringLiteral("Matcher builds over %1 analyses, 300 words × 50,000 keywords")
                          .arg(analysis.value(QLatin1String("analyses")).toInt()),
                      QString::number(builds), QString(), QString(), QString(), QStringLiteral("1"),
                      builds == 1 ? QStringLiteral("yes") : QStringLiteral("NO")});
    } else {
        complete = false;
    }
    const QJsonObject memory = results.value(QStringLiteral("memory_peak"));
    // The program's peak may exceed the bare window's by at most 80 MB. If the run or its counter
    // is missing, the row is left out and the exit status becomes 1.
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
             QStringLiteral("+") + megabytes(difference), QString(), QStringLiteral("≤ +80 MB"),
             difference <= 80 ? QStringLiteral("yes") : QStringLiteral("NO")});
    } else {
        complete = false;
    }

    // Each column's width is the longest cell in it, header included, measured in QString
    // characters, so "×" and "µ" count as one each.
    QList<qsizetype> widths(table.first().size(), 0);
    for (const QStringList& row : table) {
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    QTextStream out(stdout);
    // Context fields that are missing print as 0, or as nothing for the date.
    out << "Program and baseline alternated, one pair per round; on "
        << context.value(QLatin1String("num_cpus")).toInt() << " CPUs at "
        << context.value(QLatin1String("mhz_per_cpu")).toInt() << " MHz ("
        << context.value(QLatin1String("date")).toString() << ")\n";
    // Shows the load averages before and after, so a busy machine can be seen next to the results.
    out << "Machine load (1, 5, 15 minutes): " << loadAverages(loadBefore) << " before, "
        << loadAverages(loadAfter) << " after\n\n";
    // leftJustified pads but does not cut, so every cell fits its column and the rows line up as a
    // pipe-delimited table.
    const auto printRow = [&](const QStringList& row) {
        out << '|';
        for (qsizetype i = 0; i < row.size(); ++i)
            out << ' ' << row[i].leftJustified(widths[i]) << " |";
        out << '\n';
    };
    printRow(table.first());
    // The dash row under the header has the same column widths, which makes the output a
    // Markdown-style table.
    QStringList rule;
    for (const qsizetype width : widths)
        rule.append(QString(width, u'-'));
    printRow(rule);
    for (qsizetype i = 1; i < table.size(); ++i)
        printRow(table[i]);
    // Exits with 1 only when a result was missing. A "NO" in the Met? column leaves the exit
    // status at 0.
    return complete ? 0 : 1;
}
