// The dream analysis in the shown main window against the fastest straightforward method (a
// QString::indexOf loop per keyword), against the first method the analysis used (a
// QTextDocument::find loop per keyword), against showing its results alone and against showing the
// text once; and the matcher's build against reading the keywords. Program and baseline run
// alternately, round by round (Bench::paired).

#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "interpretation/DreamDictionary.h"
#include "journal/frmMain.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The main window over a copy of a fixture folder, shown, with an entry open as a user opens it.
class AnalysisWindow final {
public:
    AnalysisWindow(const QString& fixtureFolder, qint64 entry,
                   const QString& scratch = QStringLiteral("analysis"))
        : m_folder(Bench::scratchFolder(scratch))
        , m_entry(entry)
    {
        Bench::copyDatabases(Bench::fixture(fixtureFolder), m_folder);
        m_db = std::make_unique<Databases>(m_folder);
        m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("The main window was not shown");
        m_editor = m_window->findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
        m_found = m_window->findChild<QTreeWidget*>(QStringLiteral("lvKeywords"));
        m_analyse = m_window->findChild<QPushButton*>(QStringLiteral("cmdAnalyze"));
        if (!m_editor || !m_found || !m_analyse)
            qFatal("The main window lacks its editor, result list or Analyze button");
        openEntry();
    }
    Q_DISABLE_COPY_MOVE(AnalysisWindow)

    // Clicks the entry's node: the editor shows its text afresh, without marks, laid out.
    void openEntry() { Bench::showEntry(*m_window, *m_editor, m_entry); }

    // Presses "Analyze This Dream" and lets the window show the outcome.
    void analyse()
    {
        m_analyse->click();
        Bench::layOutAndPaint(*m_editor);
    }

    frmMain& window() { return *m_window; }
    QTextEdit& editor() { return *m_editor; }
    QTreeWidget& found() { return *m_found; }

private:
    QString m_folder;
    qint64 m_entry;
    FakePlatform m_fake;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    QTextEdit* m_editor = nullptr;
    QTreeWidget* m_found = nullptr;
    QPushButton* m_analyse = nullptr;
};

// What an analysis found: the keywords with their meanings, in dictionary order, and the text
// ranges to mark.
struct Found {
    QList<std::pair<QString, QString>> rows;
    std::vector<std::pair<qsizetype, qsizetype>> marks;
};

// The fastest straightforward search: each keyword looked for in the plain text with
// QString::indexOf, ignoring letter case, and kept where it stands as a whole word (searched on
// from a match's end, so one keyword's matches do not overlap).
Found findWithIndexOf(const QString& text, const Bench::Dictionary& dictionary)
{
    const auto wordCharacterAt = [&text](qsizetype at) {
        if (at < 0 || at >= text.size())
            return false;
        const QChar c = text.at(at);
        return c.isLetterOrNumber() || c.isMark();
    };
    Found found;
    for (qsizetype i = 0; i < dictionary.keywords.size(); ++i) {
        const QString& keyword = dictionary.keywords[i];
        bool occurs = false;
        qsizetype at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
        while (at >= 0) {
            const qsizetype end = at + keyword.size();
            const bool wholeWord = !wordCharacterAt(at - 1) && !wordCharacterAt(end);
            if (wholeWord) {
                found.marks.emplace_back(at, keyword.size());
                occurs = true;
            }
            at = text.indexOf(keyword, wholeWord ? end : at + 1, Qt::CaseInsensitive);
        }
        if (occurs)
            found.rows.append({keyword, dictionary.meanings[i]});
    }
    return found;
}

// Shows what was found: the keywords listed with their meanings in one step, every match made
// bold in one edit block, the whole text selected.
void showFound(QTextEdit& editor, QTreeWidget& list, const Found& found)
{
    QList<QTreeWidgetItem*> rows;
    for (const auto& [keyword, meaning] : found.rows) {
        auto* row = new QTreeWidgetItem(QStringList{keyword, meaning});
        row->setToolTip(1, meaning);
        rows.append(row);
    }
    list.clear();
    list.addTopLevelItems(rows);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor cursor(editor.document());
    cursor.beginEditBlock();
    for (const auto& [start, length] : found.marks) {
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
    }
    cursor.endEditBlock();
    editor.selectAll();
}

// The fastest straightforward analysis: the indexOf search, then its results shown. Returns how
// many keywords were found.
int analyseWithIndexOf(QTextEdit& editor, QTreeWidget& list, const Bench::Dictionary& dictionary)
{
    const Found found = findWithIndexOf(editor.toPlainText(), dictionary);
    showFound(editor, list, found);
    return static_cast<int>(found.rows.size());
}

// The analysis as first written: each keyword searched from the start of the document as a whole
// word with QTextDocument::find, again after each match, every match made bold on its own, and each
// keyword found listed with its meaning. Returns how many keywords were found.
int analyseWithFind(QTextEdit& editor, QTreeWidget& list, const Bench::Dictionary& dictionary)
{
    QTextDocument& document = *editor.document();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    list.clear();
    int listed = 0;
    for (qsizetype i = 0; i < dictionary.keywords.size(); ++i) {
        const QString& keyword = dictionary.keywords[i];
        bool found = false;
        for (QTextCursor match = document.find(keyword, 0, QTextDocument::FindWholeWords);
             !match.isNull();
             match = document.find(keyword, match, QTextDocument::FindWholeWords)) {
            match.mergeCharFormat(bold);
            found = true;
        }
        if (found) {
            list.addTopLevelItem(new QTreeWidgetItem(QStringList{keyword, dictionary.meanings[i]}));
            ++listed;
        }
    }
    editor.selectAll();
    return listed;
}

using Method = int (*)(QTextEdit&, QTreeWidget&, const Bench::Dictionary&);

// One timed analysis by the program: the entry shown afresh, then "Analyze This Dream".
Bench::TimedRun programRun(AnalysisWindow& window)
{
    return [&window] {
        window.openEntry();
        const Bench::Stopwatch stopwatch;
        window.analyse();
        return stopwatch.seconds();
    };
}

// The program against an analysis by `method` in the same window, on the same entry. The
// counters say how many keywords each found; the indexOf method must find what the program finds.
void analysisVersus(benchmark::State& state, const char* folder, qint64 entry, Method method)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    const Bench::Dictionary dictionary = Bench::readDictionary(
        Bench::fixture(QString::fromLatin1(folder) + QStringLiteral("/keywords.dll")));
    int found = 0;
    Bench::paired(state, programRun(window), [&] {
        window.openEntry();
        const Bench::Stopwatch stopwatch;
        found = method(window.editor(), window.found(), dictionary);
        Bench::layOutAndPaint(window.editor());
        return stopwatch.seconds();
    });
    window.openEntry();
    window.analyse();
    const int programFound = window.found().topLevelItemCount();
    if (programFound == 0)
        state.SkipWithError("The analysis found no keyword in the fixture's text");
    else if (method == analyseWithIndexOf && found != programFound)
        state.SkipWithError("The indexOf method and the program found different keywords");
    state.counters["keywords_found"] = programFound;
    state.counters["baseline_keywords_found"] = found;
    // Counted, not timed: the dictionary did not change, so one build serves every analysis.
    state.counters["matcher_builds"] = window.window().matcherBuilds();
    state.counters["analyses"] = static_cast<double>(state.iterations()) + 2;
}

// The program against showing the same text once: putting it into the editor and laying it
// out. Not a floor (the analysis only re-formats text already laid out), but what a reader can
// weigh the analysis's time against.
void analysisVersusShowingText(benchmark::State& state, const char* folder, qint64 entry)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    const QString text = window.editor().toPlainText();
    Bench::paired(state, programRun(window), [&] {
        window.editor().clear();
        Bench::settle();
        const Bench::Stopwatch stopwatch;
        window.editor().setPlainText(text);
        Bench::layOutAndPaint(window.editor());
        return stopwatch.seconds();
    });
}

// The program against showing its results alone: the same list and marks, found beforehand by
// the indexOf search, put into the window and laid out. Every analysis ends with this, however it
// found them, which bounds what it can gain over another; what the program takes beyond it is
// its own work.
void analysisVersusShowingResults(benchmark::State& state, const char* folder, qint64 entry)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    const Found found =
        findWithIndexOf(window.editor().toPlainText(),
                        Bench::readDictionary(Bench::fixture(QString::fromLatin1(folder) +
                                                             QStringLiteral("/keywords.dll"))));
    Bench::paired(state, programRun(window), [&] {
        window.openEntry();
        const Bench::Stopwatch stopwatch;
        showFound(window.editor(), window.found(), found);
        Bench::layOutAndPaint(window.editor());
        return stopwatch.seconds();
    });
}

// The program on a megabyte as one paragraph against the same text in paragraphs of 100 words
// (entries 1 and 2 of the "paragraph" fixture), each in a window of its own.
void paragraphVersusParagraphs(benchmark::State& state)
{
    AnalysisWindow single(QStringLiteral("paragraph"), 1, QStringLiteral("analysis-single"));
    AnalysisWindow paragraphs(QStringLiteral("paragraph"), 2,
                              QStringLiteral("analysis-paragraphs"));
    Bench::paired(state, programRun(single), programRun(paragraphs));
}

// What the first analysis builds, the dictionary with its matcher from the keyword recordset
// already read, against reading the same keywords from the database with a plain SELECT.
void matcherBuildVersusSelect(benchmark::State& state)
{
    const QString folder = Bench::scratchFolder(QStringLiteral("matcher"));
    Bench::copyDatabases(Bench::fixture(QStringLiteral("dict50000")), folder);
    Databases db(folder);
    Recordset& keywords = db.rsKeywords();
    for (keywords.moveFirst(); !keywords.eof(); keywords.moveNext()) {
        benchmark::DoNotOptimize(keywords.field(u"Keyword"));
        benchmark::DoNotOptimize(keywords.field(u"Description"));
    }
    const Bench::SqlConnection connection(Bench::fixture(QStringLiteral("dict50000/keywords.dll")));
    int built = 0;
    qsizetype read = 0;
    Bench::paired(
        state,
        [&] {
            const Bench::Stopwatch stopwatch;
            const DreamDictionary dictionary(keywords);
            const double seconds = stopwatch.seconds();
            built = dictionary.size();
            return seconds;
        },
        [&] {
            const Bench::Stopwatch stopwatch;
            QStringList words;
            QSqlQuery query(connection.database());
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT Keyword FROM tblKeywords ORDER BY Keyword")))
                qFatal("Cannot read the keywords");
            while (query.next())
                words.append(query.value(0).toString());
            const double seconds = stopwatch.seconds();
            read = words.size();
            return seconds;
        });
    if (built != read)
        state.SkipWithError("The matcher and the SELECT saw different numbers of keywords");
    state.counters["keywords"] = built;
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    // dict5000: entry 1 has 5,000 words. dict50000: entry 1 has 300 words, entry 2 has 50,000.
    Bench::pairedRounds(RegisterBenchmark("analysis5000_vs_indexof", analysisVersus, "dict5000", 1,
                                          analyseWithIndexOf),
                        41);
    Bench::pairedRounds(
        RegisterBenchmark("analysis5000_vs_find", analysisVersus, "dict5000", 1, analyseWithFind),
        5);
    Bench::pairedRounds(RegisterBenchmark("analysis5000_vs_showresults",
                                          analysisVersusShowingResults, "dict5000", 1),
                        21);
    Bench::pairedRounds(
        RegisterBenchmark("analysis5000_vs_showtext", analysisVersusShowingText, "dict5000", 1),
        21);
    Bench::pairedRounds(RegisterBenchmark("analysis300_vs_indexof", analysisVersus, "dict50000", 1,
                                          analyseWithIndexOf),
                        21);
    Bench::pairedRounds(
        RegisterBenchmark("analysis300_vs_find", analysisVersus, "dict50000", 1, analyseWithFind),
        5);
    Bench::pairedRounds(RegisterBenchmark("analysis300_vs_showresults",
                                          analysisVersusShowingResults, "dict50000", 1),
                        21);
    Bench::pairedRounds(
        RegisterBenchmark("analysis50000_vs_showtext", analysisVersusShowingText, "dict50000", 2),
        5);
    // paragraph: entry 1 is about a megabyte as one paragraph, entry 2 the same text in paragraphs
    // of 100 words.
    Bench::pairedRounds(RegisterBenchmark("paragraph1mb_vs_paragraphs", paragraphVersusParagraphs),
                        5);
    Bench::pairedRounds(RegisterBenchmark("matcher_vs_select", matcherBuildVersusSelect), 21);
    return Bench::run(argc, argv);
}
