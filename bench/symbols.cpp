// The symbol index and the live marks against the straightforward methods, at 20,000 entries and
// 50,000 keywords. Program and baseline run alternately, one of each per round, so that a change
// of the machine's load touches both sides of a round alike; each case reports both medians and
// the median of the rounds' ratios.
//
//   marks:    the highlighter's work for the paragraph one keystroke changed in a 300-word dream,
//             against the editor's own cost of that keystroke with the marks off; the whole
//             keystroke with the marks on against it with them off; and the same under a plain
//             highlighter that only formats two words, against none: Qt's own cost of any marks
//   build:    making the index for the whole journal, against running the matcher over every text;
//             and against the straightforward index (the matcher, an INSERT per row)
//   window:   opening the Symbols window for the first time with the index made, against
//             recomputing its statistics from the texts; the statistics read alone, against the
//             same; and opening it again, nothing changed, against its first opening
//   save:     saving a 300-word entry through the window with the index in place (what the user
//             waits for), against analysing that entry through the window; saving until the
//             index has it, and the window's wait alone, against saving without an index; and
//             the index's own work within the save against the analysis of its text
//   related:  related dreams for one entry, against comparing it with every entry's text

#include "BenchSupport.h"

#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/Databases.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "fakes/FakePlatform.h"
#include "interpretation/DreamDictionary.h"
#include "journal/frmMain.h"
#include "symbols/RelatedDreams.h"
#include "symbols/SymbolIndex.h"
#include "symbols/SymbolMarks.h"
#include "symbols/SymbolStatistics.h"
#include "symbols/SymbolVocabulary.h"
#include "symbols/frmSymbols.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// One timed run: does its own untimed set-up, then returns the seconds of the timed part.
QString journalFixture()
{
    return Bench::fixture(QStringLiteral("journal"));
}

SymbolVocabulary readVocabulary()
{
    return SymbolVocabulary(
        Bench::readDictionary(journalFixture() + QStringLiteral("/keywords.dll")).keywords);
}

std::unique_ptr<Connection> openJournal(const QString& folder)
{
    QString path = folder + QStringLiteral("/Dreams.dll");
    return OpenDatabase(path);
}

// The journal fixture with its symbol index made, once per process.
const QString& indexedJournal()
{
    static const QString folder = [] {
        const QString made = Bench::scratchFolder(QStringLiteral("symbols-indexed"));
        Bench::copyDatabases(journalFixture(), made);
        const auto journal = openJournal(made);
        const SymbolVocabulary vocabulary = readVocabulary();
        SymbolIndex::prepare(*journal);
        SymbolIndex::followDictionary(*journal, vocabulary);
        if (!SymbolIndex::catchUp(*journal, vocabulary))
            qFatal("The symbol index was not made");
        return made;
    }();
    return folder;
}

// An indexed copy of the journal, fresh for the caller.
QString indexedCopy(const QString& name)
{
    const QString folder = Bench::scratchFolder(name);
    Bench::copyDatabases(indexedJournal(), folder);
    return folder;
}

// The entry whose text has the number of words nearest to `words`.
qint64 entryOfWords(Connection& journal, int words)
{
    qint64 best = 0;
    qsizetype bestDistance = std::numeric_limits<qsizetype>::max();
    for (Cursor rs(journal, QStringLiteral("SELECT ID, JournalText FROM tblDreams")); !rs.eof();
         rs.moveNext()) {
        const qsizetype distance = std::abs(rs.text(1).count(QLatin1Char(' ')) + 1 - words);
        if (distance < bestDistance) {
            best = rs.integer(0);
            bestDistance = distance;
        }
    }
    return best;
}

QString textOf(Connection& journal, qint64 id)
{
    Cursor rs(journal, QStringLiteral("SELECT JournalText FROM tblDreams WHERE ID = ?"), {id});
    return rs.text(0);
}

// --- Live marks: one keystroke, marks on against marks off.

// The highlighter's work for the paragraph a keystroke changed, as Qt runs it: the marks found,
// their formats made, and the paragraph laid out again for them (Qt lays a paragraph out anew
// whenever a highlighter gives it formats, the same or not), against the editor's own cost of
// that keystroke without marks.
void keystrokeMarks(benchmark::State& state)
{
    KeystrokeWindows windows;
    auto* highlighter = windows.on.editor().findChild<QSyntaxHighlighter*>();
    if (!highlighter)
        qFatal("The editor has no highlighter");
    const Bench::TimedRun program = [&] {
        QTextEdit& editor = windows.on.editor();
        const QTextBlock paragraph = placeCaret(editor);
        typeLetter(editor);
        const Bench::Stopwatch stopwatch;
        highlighter->rehighlightBlock(paragraph);
        const double seconds = stopwatch.seconds();
        takeLetterBack(editor);
        return seconds;
    };
    Bench::paired(state, program, [&] { return keystroke(windows.off.editor()); });
}

// The marks' own pass over that paragraph (finding the symbols), against the same keystroke.
void keystrokePass(benchmark::State& state)
{
    KeystrokeWindows windows;
    const DreamDictionary dictionary(windows.on.databases().rsKeywords());
    SymbolMarks marks;
    marks.setDictionary(dictionary);
    state.counters["marks"] = double(markPassVersusKeystroke(state, windows, marks));
}

// The whole keystroke with the marks on, against the same keystroke with them off.
void keystrokeWhole(benchmark::State& state)
{
    KeystrokeWindows windows;
    Bench::paired(
        state, [&] { return keystroke(windows.on.editor()); },
        [&] { return keystroke(windows.off.editor()); });
}

// The least any highlighter costs a keystroke: one that gives the paragraph's first two words
// the live marks' look and does nothing else (no matcher, no tooltips).
class TwoWordsMarked final : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        qsizetype start = 0;
        for (int word = 0; word < 2 && start < text.size(); ++word) {
            qsizetype end = text.indexOf(QLatin1Char(' '), start);
            if (end < 0)
                end = text.size();
            setFormat(int(start), int(end - start), SymbolMarks::markFormat());
            start = end + 1;
        }
    }
};

// The whole keystroke under that highlighter, against it with none: Qt's own cost of a
// highlighter's formats in the paragraph, whatever marks them.
void keystrokeFloor(benchmark::State& state)
{
    ShownEntry marked(KeystrokeWindows::copy(QStringLiteral("floor-marked")), 1, false);
    ShownEntry bare(KeystrokeWindows::copy(QStringLiteral("floor-bare")), 1, false);
    new TwoWordsMarked(marked.editor().document()); // the document's, which owns it
    Bench::paired(
        state, [&] { return keystroke(marked.editor()); },
        [&] { return keystroke(bare.editor()); });
}

// --- Building the index against running the matcher over every text.

// The program's index made for a copy of the journal, as on first use; the seconds it took.
double buildProgramIndex(const SymbolVocabulary& vocabulary, qint64& rows)
{
    const QString folder = Bench::scratchFolder(QStringLiteral("build-program"));
    Bench::copyDatabases(journalFixture(), folder);
    const auto journal = openJournal(folder);
    const Bench::Stopwatch stopwatch;
    SymbolIndex::prepare(*journal);
    SymbolIndex::followDictionary(*journal, vocabulary);
    SymbolIndex::catchUp(*journal, vocabulary);
    const double seconds = stopwatch.seconds();
    rows = Cursor(*journal, QStringLiteral("SELECT count(*) FROM tblSymbolIndex")).integer(0);
    return seconds;
}

void buildIndex(benchmark::State& state)
{
    const SymbolVocabulary vocabulary = readVocabulary();
    const QString baselineFolder = Bench::scratchFolder(QStringLiteral("build-baseline"));
    Bench::copyDatabases(journalFixture(), baselineFolder);
    const auto baselineJournal = openJournal(baselineFolder);
    qint64 rows = 0;
    qint64 found = 0;
    const Bench::TimedRun program = [&] {
        return buildProgramIndex(vocabulary, rows);
    };
    const Bench::TimedRun baseline = [&] {
        const Bench::Stopwatch stopwatch;
        qint64 matches = 0;
        for (Cursor rs(*baselineJournal, QStringLiteral("SELECT JournalText FROM tblDreams"));
             !rs.eof(); rs.moveNext())
            matches += qint64(vocabulary.count(rs.text(0)).size());
        found = matches;
        return stopwatch.seconds();
    };
    Bench::paired(state, program, baseline);
    if (rows != found)
        state.SkipWithError("The index does not hold what the matcher finds");
    state.counters["index_rows"] = double(rows);
}

// The straightforward index a skeptic would write, with the same tables filled: the matcher over
// every text, one prepared INSERT per row, in one transaction, then the index by symbol and the
// summary made by SQL, and the keywords looked for listed. What SQLite's writes cost beside the
// matcher, whoever makes the index.
void buildIndexStraight(benchmark::State& state)
{
    const SymbolVocabulary vocabulary = readVocabulary();
    qint64 rows = 0;
    qint64 straightRows = 0;
    const auto fresh = [](const QString& name) {
        const QString folder = Bench::scratchFolder(name);
        Bench::copyDatabases(journalFixture(), folder);
        auto journal = openJournal(folder);
        SymbolIndex::prepare(*journal); // the tables, empty, and every entry waiting
        Statement(*journal, QStringLiteral("DELETE FROM tblSymbolPending")).run();
        return journal;
    };
    const Bench::TimedRun program = [&] {
        return buildProgramIndex(vocabulary, rows);
    };
    const Bench::TimedRun baseline = [&] {
        const auto journal = fresh(QStringLiteral("build-straight"));
        const Bench::Stopwatch stopwatch;
        AtomicTransaction transaction(*journal);
        Statement insert(*journal, QStringLiteral("INSERT INTO tblSymbolIndex (DreamID, Keyword, "
                                                  "Occurrences, DreamDate) VALUES (?, ?, ?, ?)"));
        Statement(*journal, QStringLiteral("DROP INDEX idxSymbolIndexKeyword")).run();
        for (Cursor rs(*journal, QStringLiteral("SELECT ID, Year, Month, Day, JournalText "
                                                "FROM tblDreams"));
             !rs.eof(); rs.moveNext()) {
            const qint64 date = rs.integer(1) * 10000 + rs.integer(2) * 100 + rs.integer(3);
            for (const auto& [symbol, times] : vocabulary.count(rs.text(4)))
                insert.run({rs.integer(0), vocabulary.key(symbol), qint64(times), date});
        }
        Statement(*journal, QStringLiteral("CREATE INDEX idxSymbolIndexKeyword ON tblSymbolIndex "
                                           "(Keyword, DreamDate, DreamID)"))
            .run();
        Statement(*journal, QStringLiteral("INSERT INTO tblSymbolSummary (Keyword, Dreams, "
                                           "FirstDate, LastDate) SELECT Keyword, count(*), "
                                           "min(DreamDate), max(DreamDate) FROM tblSymbolIndex "
                                           "GROUP BY Keyword"))
            .run();
        Statement keyword(*journal,
                          QStringLiteral("INSERT INTO tblSymbolKeywords (Keyword) VALUES (?)"));
        for (int symbol = 0; symbol < vocabulary.size(); ++symbol)
            keyword.run({vocabulary.key(symbol)});
        transaction.commit();
        const double seconds = stopwatch.seconds();
        straightRows =
            Cursor(*journal, QStringLiteral("SELECT count(*) FROM tblSymbolIndex")).integer(0);
        return seconds;
    };
    Bench::paired(state, program, baseline);
    if (rows != straightRows)
        state.SkipWithError("The two indexes hold other rows");
}

// --- Opening the Symbols window against recomputing the statistics from the texts.

struct Recomputed {
    qint64 dreams = 0;
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = 0;
    std::array<qint64, SymbolStatistics::trendMonths> trend{};
};

// The statistics the window shows, made the straightforward way: every text read and matched.
std::vector<std::pair<int, Recomputed>>
recomputeStatistics(Connection& journal, const SymbolVocabulary& vocabulary, QDate today)
{
    std::unordered_map<int, Recomputed> bySymbol;
    const QDate firstTrendMonth = QDate(today.year(), today.month(), 1).addMonths(-11);
    for (Cursor rs(journal, QStringLiteral("SELECT Year, Month, Day, JournalText FROM tblDreams"));
         !rs.eof(); rs.moveNext()) {
        const qint64 date = rs.integer(0) * 10000 + rs.integer(1) * 100 + rs.integer(2);
        const int month = (int(rs.integer(0)) - firstTrendMonth.year()) * 12 + int(rs.integer(1)) -
                          firstTrendMonth.month();
        for (const auto& [symbol, times] : vocabulary.count(rs.text(3))) {
            Recomputed& each = bySymbol[symbol];
            ++each.dreams;
            each.first = std::min(each.first, date);
            each.last = std::max(each.last, date);
            if (month >= 0 && month < SymbolStatistics::trendMonths)
                ++each.trend[std::size_t(month)];
        }
    }
    std::vector<std::pair<int, Recomputed>> result(bySymbol.begin(), bySymbol.end());
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a.second.dreams != b.second.dreams ? a.second.dreams > b.second.dreams
                                                  : a.first < b.first;
    });
    return result;
}

// Opens the Symbols window over `shown` and returns the seconds until it is painted with its list;
// `fresh`: the window is made anew, as on its first opening, else it was closed before.
double openWindow(ShownEntry& shown, bool fresh, int& rows)
{
    if (auto* window = shown.window().findChild<frmSymbols*>()) {
        window->close();
        if (fresh)
            delete window;
    }
    Bench::settle();
    const Bench::Stopwatch stopwatch;
    shown.child<QAction>("mnuSymbols")->trigger();
    auto* table = shown.window().findChild<QTableView*>(QStringLiteral("tblSymbols"));
    Bench::settle(); // painted
    const double seconds = stopwatch.seconds();
    rows = table->model()->rowCount();
    return seconds;
}

// The window's first opening in a session: made, its statistics read and shown.
void openSymbolsWindow(benchmark::State& state)
{
    ShownEntry shown(indexedCopy(QStringLiteral("window")), 1, true);
    const SymbolVocabulary vocabulary = readVocabulary();
    const auto journal = openJournal(indexedJournal());
    int rows = 0;
    std::size_t recomputed = 0;
    const Bench::TimedRun baseline = [&] {
        const Bench::Stopwatch stopwatch;
        recomputed = recomputeStatistics(*journal, vocabulary, QDate(2026, 12, 12)).size();
        return stopwatch.seconds();
    };
    Bench::paired(
        state, [&] { return openWindow(shown, true, rows); }, baseline);
    if (std::size_t(rows) != recomputed)
        state.SkipWithError("The window lists other symbols than the texts hold");
    state.counters["symbols"] = rows;
}

// The statistics the window lists, read from the index alone (no window), against recomputing
// them: what opening the window reads.
void readSymbolStatistics(benchmark::State& state)
{
    const SymbolVocabulary vocabulary = readVocabulary();
    const auto indexed = openJournal(indexedJournal());
    const auto journal = openJournal(indexedJournal());
    std::size_t read = 0;
    std::size_t recomputed = 0;
    Bench::paired(
        state,
        [&] {
            const Bench::Stopwatch stopwatch;
            read = SymbolStatistics(*indexed).symbols(vocabulary, QDate(2026, 12, 12)).size();
            return stopwatch.seconds();
        },
        [&] {
            const Bench::Stopwatch stopwatch;
            recomputed = recomputeStatistics(*journal, vocabulary, QDate(2026, 12, 12)).size();
            return stopwatch.seconds();
        });
    if (read != recomputed)
        state.SkipWithError("The index holds other symbols than the texts");
}

// Opening it again after closing it, nothing written meanwhile, against its first opening.
void reopenSymbolsWindow(benchmark::State& state)
{
    ShownEntry shown(indexedCopy(QStringLiteral("window-again")), 1, true);
    int rows = 0;
    openWindow(shown, true, rows);
    Bench::paired(
        state, [&] { return openWindow(shown, false, rows); },
        [&] { return openWindow(shown, true, rows); });
}

// --- Saving one entry against analysing it.

// The main window showing a 300-word entry of a copy of the journal, saved with a change as the
// user saves it: a word added at the end, or taken away again.
class SavedEntry final {
public:
    explicit SavedEntry(const QString& folder)
        : m_shown(folder, entryIn(folder), true)
        , m_save(m_shown.child<QPushButton>("cmdSave"))
        , m_analyse(m_shown.child<QPushButton>("cmdAnalyze"))
    {}

    // Seconds until the window has saved; with `untilIndexed`, until the index has it too.
    double save(bool untilIndexed)
    {
        QTextEdit& editor = m_shown.editor();
        QTextCursor end(editor.document());
        end.movePosition(QTextCursor::End);
        if (m_added) {
            end.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, 5);
            end.removeSelectedText();
        } else {
            end.insertText(QStringLiteral(" Then"));
        }
        m_added = !m_added;
        Bench::layOutAndPaint(editor);
        const Bench::Stopwatch stopwatch;
        m_save->click();
        while (untilIndexed && m_shown.window().symbolIndexBusy())
            QThread::yieldCurrentThread();
        Bench::layOutAndPaint(editor);
        const double seconds = stopwatch.seconds();
        // The index's work is not left to the next run.
        while (m_shown.window().symbolIndexBusy())
            QThread::yieldCurrentThread();
        return seconds;
    }

    double analyse()
    {
        const Bench::Stopwatch stopwatch;
        m_analyse->click();
        Bench::layOutAndPaint(m_shown.editor());
        return stopwatch.seconds();
    }

    qint64 pending()
    {
        Cursor rs(m_shown.databases().cnDreams(),
                  QStringLiteral("SELECT count(*) FROM tblSymbolPending"));
        return rs.integer(0);
    }

private:
    static qint64 entryIn(const QString& folder)
    {
        const auto journal = openJournal(folder);
        return entryOfWords(*journal, 300);
    }

    ShownEntry m_shown;
    QPushButton* m_save;
    QPushButton* m_analyse;
    bool m_added = false;
};

// What the user waits for on saving, the index in place, against analysing the same entry.
void saveEntry(benchmark::State& state)
{
    SavedEntry saved(indexedCopy(QStringLiteral("save")));
    Bench::paired(
        state, [&] { return saved.save(false); }, [&] { return saved.analyse(); });
    if (saved.pending() != 0)
        state.SkipWithError("A saved entry was left unindexed");
}

// Saving in a journal with the index, against saving in one without: what the user waits for,
// or with `untilIndexed`, until the index has the entry.
void saveVersusNoIndex(benchmark::State& state, bool untilIndexed)
{
    const QString name =
        untilIndexed ? QStringLiteral("save-indexed") : QStringLiteral("save-wait");
    SavedEntry indexed(indexedCopy(name));
    const QString plainFolder = Bench::scratchFolder(name + QStringLiteral("-plain"));
    Bench::copyDatabases(journalFixture(), plainFolder);
    SavedEntry plain(plainFolder);
    Bench::paired(
        state, [&] { return indexed.save(untilIndexed); }, [&] { return plain.save(false); });
}

// The index's own work for one saved entry, within the save's transaction (the sync is the
// save's), against the analysis of the text.
void saveIndexWork(benchmark::State& state)
{
    const QString folder = indexedCopy(QStringLiteral("save-core"));
    const auto journal = openJournal(folder);
    const qint64 entry = entryOfWords(*journal, 300);
    const SymbolVocabulary vocabulary = readVocabulary();
    Databases databases(folder);
    const DreamDictionary dictionary(databases.rsKeywords());
    const QString text = textOf(*journal, entry);
    Statement write(*journal, QStringLiteral("UPDATE tblDreams SET JournalText = ? WHERE ID = ?"));
    bool added = false;
    const Bench::TimedRun program = [&] {
        added = !added;
        AtomicTransaction transaction(*journal);
        write.run({added ? text + QStringLiteral(" Then") : text, entry});
        const Bench::Stopwatch stopwatch;
        if (!SymbolIndex::indexWithinTransaction(*journal, [&] { return &vocabulary; }, {entry}))
            qFatal("The saved entry was not indexed with the save");
        const double seconds = stopwatch.seconds();
        transaction.commit();
        return seconds;
    };
    const Bench::TimedRun baseline = [&] {
        const Bench::Stopwatch stopwatch;
        benchmark::DoNotOptimize(dictionary.analyse(text));
        return stopwatch.seconds();
    };
    Bench::paired(state, program, baseline);
}

// --- Related dreams against comparing with every entry's text.

struct Scored {
    qint64 id;
    double score;
};

// The straightforward way: every text read and matched, each symbol's dreams counted, and every
// dream's vector compared with the entry's.
std::vector<Scored> relatedByReading(Connection& journal, const SymbolVocabulary& vocabulary,
                                     const QString& text, qint64 self, int limit)
{
    std::vector<std::pair<qint64, std::vector<std::pair<int, int>>>> dreams;
    std::unordered_map<int, qint64> dreamsWith;
    for (Cursor rs(journal, QStringLiteral("SELECT ID, JournalText FROM tblDreams")); !rs.eof();
         rs.moveNext()) {
        auto symbols = vocabulary.count(rs.text(1));
        for (const auto& [symbol, times] : symbols)
            ++dreamsWith[symbol];
        dreams.emplace_back(rs.integer(0), std::move(symbols));
    }
    const qint64 all = qint64(dreams.size());
    std::unordered_map<int, double> own;
    double ownNorm = 0;
    for (const auto& [symbol, times] : vocabulary.count(text)) {
        const double w = RelatedDreams::weight(times, dreamsWith[symbol], all);
        own[symbol] = w;
        ownNorm += w * w;
    }
    std::vector<Scored> scored;
    for (const auto& [id, symbols] : dreams) {
        if (id == self)
            continue;
        double dot = 0;
        double norm = 0;
        for (const auto& [symbol, times] : symbols) {
            const double w = RelatedDreams::weight(times, dreamsWith[symbol], all);
            norm += w * w;
            if (const auto it = own.find(symbol); it != own.end())
                dot += w * it->second;
        }
        if (dot > 0)
            scored.push_back({id, dot / std::sqrt(norm * ownNorm)});
    }
    const auto kept = scored.begin() + std::min<std::ptrdiff_t>(limit, std::ssize(scored));
    std::partial_sort(scored.begin(), kept, scored.end(),
                      [](const Scored& a, const Scored& b) { return a.score > b.score; });
    scored.erase(kept, scored.end());
    return scored;
}

void relatedDreams(benchmark::State& state)
{
    const auto journal = openJournal(indexedJournal());
    const SymbolVocabulary vocabulary = readVocabulary();
    const qint64 entry = entryOfWords(*journal, 300);
    const QString text = textOf(*journal, entry);
    std::vector<qint64> fromIndex;
    std::vector<qint64> fromTexts;
    const Bench::TimedRun program = [&] {
        const Bench::Stopwatch stopwatch;
        const auto related =
            RelatedDreams::find(*journal, vocabulary, vocabulary.count(text), entry);
        const double seconds = stopwatch.seconds();
        fromIndex.clear();
        for (const RelatedDreams::Dream& dream : related)
            fromIndex.push_back(dream.id);
        return seconds;
    };
    const Bench::TimedRun baseline = [&] {
        const Bench::Stopwatch stopwatch;
        const auto related = relatedByReading(*journal, vocabulary, text, entry, 10);
        const double seconds = stopwatch.seconds();
        fromTexts.clear();
        for (const Scored& dream : related)
            fromTexts.push_back(dream.id);
        return seconds;
    };
    Bench::paired(state, program, baseline);
    // Ties may fall either way; the best match must not.
    if (fromIndex.empty() || fromTexts.empty() || fromIndex.front() != fromTexts.front())
        state.SkipWithError("The index and the texts relate different dreams");
    state.counters["related"] = double(fromIndex.size());
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("symbols_keystroke", keystrokeMarks), 41);
    Bench::pairedRounds(RegisterBenchmark("symbols_keystroke_pass", keystrokePass), 41);
    Bench::pairedRounds(RegisterBenchmark("symbols_keystroke_whole", keystrokeWhole), 41);
    Bench::pairedRounds(RegisterBenchmark("symbols_keystroke_floor", keystrokeFloor), 41);
    Bench::pairedRounds(RegisterBenchmark("symbols_build", buildIndex), 3);
    Bench::pairedRounds(RegisterBenchmark("symbols_build_straight", buildIndexStraight), 3);
    Bench::pairedRounds(RegisterBenchmark("symbols_window", openSymbolsWindow), 9);
    Bench::pairedRounds(RegisterBenchmark("symbols_window_read", readSymbolStatistics), 9);
    Bench::pairedRounds(RegisterBenchmark("symbols_window_again", reopenSymbolsWindow), 21);
    Bench::pairedRounds(RegisterBenchmark("symbols_save", saveEntry), 21);
    Bench::pairedRounds(RegisterBenchmark("symbols_save_indexed", saveVersusNoIndex, true), 11);
    Bench::pairedRounds(RegisterBenchmark("symbols_save_wait", saveVersusNoIndex, false), 11);
    Bench::pairedRounds(RegisterBenchmark("symbols_save_index", saveIndexWork), 21);
    Bench::pairedRounds(RegisterBenchmark("symbols_related", relatedDreams), 7);
    return Bench::run(argc, argv);
}
