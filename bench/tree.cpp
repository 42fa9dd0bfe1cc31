// Rebuilding the journal tree of 20,000 entries in the shown main window and reading every year
// of it (the window reads a year when it is first opened), against the tree's own node builder
// filled from an outline read beforehand (the floor) and against one query per node. Program and
// baseline run alternately, round by round (Bench::paired), on the same tree.

#include "BenchSupport.h"

#include "data/Databases.h"
#include "data/LockWait.h"
#include "fakes/FakePlatform.h"
#include "journal/JournalOutline.h"
#include "journal/JournalTree.h"
#include "journal/frmMain.h"
#include "widgets/Artwork.h"

#include <QIcon>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Every year opened and closed again, as a user who looked into each would leave them.
void openEveryYear(QTreeWidget& tree)
{
    QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        root->child(i)->setExpanded(true);
        root->child(i)->setExpanded(false);
    }
}

// The main window over a copy of the 20,000-entry journal, shown; kept for all tree benchmarks,
// since opening that journal takes longer than the rebuilds measured.
class TreeWindow final {
public:
    TreeWindow()
        : m_folder(Bench::scratchFolder(QStringLiteral("tree")))
    {
        Bench::copyDatabases(Bench::fixture(QStringLiteral("journal")), m_folder);
        m_db = std::make_unique<Databases>(m_folder);
        m_window = std::make_unique<frmMain>(*m_db, m_fake.platform());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qFatal("The main window was not shown");
        m_tree = m_window->findChild<JournalTree*>(QStringLiteral("tvDreams"));
        if (!m_tree)
            qFatal("The main window lacks its journal tree");
        Bench::settle();
    }
    Q_DISABLE_COPY_MOVE(TreeWindow)

    static TreeWindow& shared()
    {
        static std::unique_ptr<TreeWindow> window;
        if (!window) {
            window = std::make_unique<TreeWindow>();
            Bench::atTeardown([] { window.reset(); });
        }
        return *window;
    }

    QString journal() const { return m_folder + QStringLiteral("/Dreams.dll"); }
    frmMain& window() { return *m_window; }
    JournalTree& tree() { return *m_tree; }
    // Puts the window's own tree back, every year read, as a rebuild by the window leaves it.
    // Every timed run starts from it, so neither side pays for clearing what the other built.
    void restore()
    {
        m_window->LoadDreamTree(true);
        openEveryYear(*m_tree);
        Bench::settle();
    }

private:
    QString m_folder;
    FakePlatform m_fake;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    JournalTree* m_tree = nullptr;
};

int nodeCount(const QTreeWidgetItem* node)
{
    int count = 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += nodeCount(node->child(i));
    return count;
}

int nodeCount(const QTreeWidget& tree)
{
    int count = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        count += nodeCount(tree.topLevelItem(i));
    return count;
}

QTreeWidgetItem* node(const QString& key, const QString& text, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, key); // where the tree keeps a node's key
    item->setIcon(0, icon);
    return item;
}

QString entryText(const QString& name, int year, int month, int day)
{
    return name + QStringLiteral(" (%1-%2-%3)").arg(month).arg(day).arg(year);
}

// The whole outline read beforehand, as the floor to fill the tree from.
struct MemoryOutline {
    std::vector<qint64> years;
    std::vector<std::vector<JournalOutline::Month>> months; // per year, in the same order
};

MemoryOutline readOutline(const QString& journal)
{
    LockWait wait;
    JournalOutline outline(journal, &wait);
    MemoryOutline result{outline.years(), {}};
    for (const qint64 year : result.years)
        result.months.push_back(outline.months(year, JournalOutline::Order::ByDay));
    return result;
}

// The floor: the tree's own node builder fed from memory, each year handed over in one step.
void fillFromMemory(JournalTree& tree, const MemoryOutline& data)
{
    tree.showYears(data.years);
    QTreeWidgetItem* root = tree.root();
    for (int i = 0; i < root->childCount(); ++i)
        tree.fillYear(*root->child(i), data.months[std::size_t(i)]);
}

// The straightforward tree: the years, then a query per year for its months and a query per
// month for its entries, each node added to the shown tree as it is read.
void fillQueryPerNode(QTreeWidget& tree, const QString& journal)
{
    const Bench::SqlConnection connection(journal);
    const QSqlDatabase db = connection.database();
    tree.clear();
    QTreeWidgetItem* root =
        node(QStringLiteral("MyDreams"), QStringLiteral("My Dreams"), Artwork::treeRoot());
    tree.addTopLevelItem(root);
    root->setExpanded(true);
    QSqlQuery years(db);
    QSqlQuery months(db);
    QSqlQuery entries(db);
    if (!years.exec(QStringLiteral("SELECT DISTINCT Year FROM tblDreams ORDER BY Year")) ||
        !months.prepare(
            QStringLiteral("SELECT DISTINCT Month FROM tblDreams WHERE Year = ? ORDER BY Month")) ||
        !entries.prepare(QStringLiteral("SELECT ID, Day, JournalName FROM tblDreams "
                                        "WHERE Year = ? AND Month = ? ORDER BY Day")))
        qFatal("Cannot read the journal: %s", qUtf8Printable(years.lastError().text()));
    const QLocale locale;
    while (years.next()) {
        const int year = years.value(0).toInt();
        const QString yearKey = QLatin1Char('_') + QString::number(year);
        QTreeWidgetItem* yearNode = node(yearKey, QString::number(year), Artwork::treeYear());
        root->addChild(yearNode);
        months.addBindValue(year);
        if (!months.exec())
            qFatal("Cannot read the months of %d", year);
        while (months.next()) {
            const int month = months.value(0).toInt();
            QTreeWidgetItem* monthNode =
                node(yearKey + QLatin1Char('_') + QString::number(month),
                     locale.standaloneMonthName(month, QLocale::LongFormat), Artwork::treeMonth());
            yearNode->addChild(monthNode);
            entries.addBindValue(year);
            entries.addBindValue(month);
            if (!entries.exec())
                qFatal("Cannot read the entries of %d-%d", year, month);
            while (entries.next())
                monthNode->addChild(node(
                    QLatin1Char('~') + entries.value(0).toString(),
                    entryText(entries.value(2).toString(), year, month, entries.value(1).toInt()),
                    Artwork::treeEntry()));
        }
    }
}

// One rebuild by the window, every year opened and closed again.
double rebuildByProgram(TreeWindow& window)
{
    window.restore();
    const Bench::Stopwatch stopwatch;
    window.window().LoadDreamTree(true);
    openEveryYear(window.tree());
    Bench::settle();
    return stopwatch.seconds();
}

// The window's rebuild against `fill`, a baseline filling the same tree, rebuilt and checked
// alike; `method` names the baseline in the message should the trees differ.
void treeVersus(benchmark::State& state, TreeWindow& window,
                const std::function<void(JournalTree&)>& fill, const char* method)
{
    int programNodes = 0;
    int baselineNodes = 0;
    Bench::paired(
        state,
        [&] {
            const double seconds = rebuildByProgram(window);
            programNodes = nodeCount(window.tree());
            return seconds;
        },
        [&] {
            window.restore();
            const Bench::Stopwatch stopwatch;
            fill(window.tree());
            Bench::settle();
            const double seconds = stopwatch.seconds();
            baselineNodes = nodeCount(window.tree());
            return seconds;
        });
    if (programNodes != baselineNodes) {
        const std::string message =
            "The window and " + std::string(method) + " built different trees";
        state.SkipWithError(message.c_str());
    }
    state.counters["nodes"] = programNodes;
    window.restore();
}

void treeVersusMemory(benchmark::State& state)
{
    TreeWindow& window = TreeWindow::shared();
    const MemoryOutline data = readOutline(window.journal());
    treeVersus(
        state, window, [&](JournalTree& tree) { fillFromMemory(tree, data); },
        "the memory filling");
}

void treeVersusQueryPerNode(benchmark::State& state)
{
    TreeWindow& window = TreeWindow::shared();
    treeVersus(
        state, window, [&](JournalTree& tree) { fillQueryPerNode(tree, window.journal()); },
        "the query per node");
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("tree_vs_memory", treeVersusMemory), 21);
    Bench::pairedRounds(RegisterBenchmark("tree_vs_querypernode", treeVersusQueryPerNode), 5);
    return Bench::run(argc, argv);
}
