// The dream analysis in the shown main window against the per-keyword method and against laying
// out the text once; and the matcher's build against reading the keywords.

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

namespace {

// The main window over a copy of a fixture folder, shown, with an entry open as a user opens it.
class AnalysisWindow final {
public:
    AnalysisWindow(const QString& fixtureFolder, qint64 entry)
        : m_folder(Bench::scratchFolder(QStringLiteral("analysis")))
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
    void openEntry()
    {
        QTreeWidgetItem* node = m_window->nodeByKey(QLatin1Char('~') + QString::number(m_entry));
        if (!node)
            qFatal("The fixture's journal lacks entry %lld", m_entry);
        for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        QTreeWidget* tree = node->treeWidget();
        // The tree lays out the expanded nodes, then shows the entry's node away from its edges.
        Bench::settle();
        tree->scrollToItem(node, QAbstractItemView::PositionAtCenter);
        Bench::settle();
        // Near the start of the label's visible part: a long label runs past the tree's edges.
        const QRect label = tree->visualItemRect(node);
        Bench::click(tree->viewport(), QPoint(std::max(label.left(), 0) + 8, label.center().y()));
        if (m_editor->toPlainText().isEmpty())
            qFatal("Clicking entry %lld did not show its text", m_entry);
        Bench::layOutAndPaint(*m_editor);
    }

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

// The straightforward analysis: each keyword searched from the start of the document as a whole
// word, again after each match, every match made bold on its own, and each keyword found listed
// with its meaning. Returns how many keywords were found.
int analysePerKeyword(QTextEdit& editor, QTreeWidget& list, const Bench::Dictionary& dictionary)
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

// The program's analysis, after a first one that built the matcher.
void analyseProgram(benchmark::State& state, const char* folder, qint64 entry)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    window.analyse();
    int runs = 1;
    for (auto _ : state) {
        window.openEntry();
        const Bench::Stopwatch stopwatch;
        window.analyse();
        state.SetIterationTime(stopwatch.seconds());
        ++runs;
    }
    if (window.found().topLevelItemCount() == 0)
        state.SkipWithError("The analysis found no keyword in the fixture's text");
    state.counters["keywords_found"] = window.found().topLevelItemCount();
    state.counters["runs"] = runs;
    // Counted, not timed: the dictionary did not change, so one build serves every run.
    state.counters["matcher_builds"] = window.window().matcherBuilds();
}

void analysePerKeywordMethod(benchmark::State& state, const char* folder, qint64 entry)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    const Bench::Dictionary dictionary = Bench::readDictionary(
        Bench::fixture(QString::fromLatin1(folder) + QStringLiteral("/keywords.dll")));
    int found = 0;
    for (auto _ : state) {
        window.openEntry();
        const Bench::Stopwatch stopwatch;
        found = analysePerKeyword(window.editor(), window.found(), dictionary);
        Bench::layOutAndPaint(window.editor());
        state.SetIterationTime(stopwatch.seconds());
    }
    state.counters["keywords_found"] = found;
}

// The least any analysis that shows the text can cost: putting the text into the editor and
// laying it out once.
void layOutText(benchmark::State& state, const char* folder, qint64 entry)
{
    AnalysisWindow window(QString::fromLatin1(folder), entry);
    const QString text = window.editor().toPlainText();
    for (auto _ : state) {
        window.editor().clear();
        Bench::settle();
        const Bench::Stopwatch stopwatch;
        window.editor().setPlainText(text);
        Bench::layOutAndPaint(window.editor());
        state.SetIterationTime(stopwatch.seconds());
    }
}

// What the first analysis builds: the dictionary with its matcher, from the keyword recordset
// already read.
void matcherBuildProgram(benchmark::State& state)
{
    const QString folder = Bench::scratchFolder(QStringLiteral("matcher"));
    Bench::copyDatabases(Bench::fixture(QStringLiteral("dict50000")), folder);
    Databases db(folder);
    Recordset& keywords = db.rsKeywords();
    for (keywords.moveFirst(); !keywords.eof(); keywords.moveNext()) {
        benchmark::DoNotOptimize(keywords.field(u"Keyword"));
        benchmark::DoNotOptimize(keywords.field(u"Description"));
    }
    int size = 0;
    for (auto _ : state) {
        const Bench::Stopwatch stopwatch;
        const DreamDictionary dictionary(keywords);
        state.SetIterationTime(stopwatch.seconds());
        size = dictionary.size();
    }
    state.counters["keywords"] = size;
}

// Reading the same keywords from the database with a plain SELECT into memory.
void matcherBuildSelect(benchmark::State& state)
{
    const Bench::SqlConnection connection(Bench::fixture(QStringLiteral("dict50000/keywords.dll")));
    qsizetype size = 0;
    for (auto _ : state) {
        const Bench::Stopwatch stopwatch;
        QStringList keywords;
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT Keyword FROM tblKeywords ORDER BY Keyword")))
            qFatal("Cannot read the keywords");
        while (query.next())
            keywords.append(query.value(0).toString());
        state.SetIterationTime(stopwatch.seconds());
        size = keywords.size();
    }
    state.counters["keywords"] = static_cast<double>(size);
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    // dict5000: entry 1 has 5,000 words. dict50000: entry 1 has 300 words, entry 2 has 50,000.
    Bench::measured(RegisterBenchmark("analysis5000_program", analyseProgram, "dict5000", 1), 20,
                    5);
    Bench::measured(RegisterBenchmark("analysis5000_layout", layOutText, "dict5000", 1), 20, 5);
    Bench::measured(
        RegisterBenchmark("analysis5000_perkeyword", analysePerKeywordMethod, "dict5000", 1), 1, 3);
    Bench::measured(RegisterBenchmark("analysis300_program", analyseProgram, "dict50000", 1), 20,
                    5);
    Bench::measured(
        RegisterBenchmark("analysis300_perkeyword", analysePerKeywordMethod, "dict50000", 1), 1, 3);
    Bench::measured(RegisterBenchmark("analysis50000_program", analyseProgram, "dict50000", 2), 2,
                    3);
    Bench::measured(RegisterBenchmark("analysis50000_layout", layOutText, "dict50000", 2), 2, 3);
    // paragraph: entry 1 is about a megabyte as one paragraph, entry 2 the same text in paragraphs
    // of 100 words.
    Bench::measured(RegisterBenchmark("paragraph1mb_single", analyseProgram, "paragraph", 1), 1, 3);
    Bench::measured(RegisterBenchmark("paragraph1mb_paragraphs", analyseProgram, "paragraph", 2), 1,
                    3);
    Bench::measured(RegisterBenchmark("matcher_program", matcherBuildProgram), 5, 5);
    Bench::measured(RegisterBenchmark("matcher_select", matcherBuildSelect), 5, 5);
    return Bench::run(argc, argv);
}
