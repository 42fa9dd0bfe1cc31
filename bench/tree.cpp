// Rebuilding the journal tree of 20,000 entries in the shown main window and reading every year
// of it (the window reads a year when it is first opened), against filling the same tree from
// memory and against one query per node.

#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "widgets/Artwork.h"
#include "journal/frmMain.h"

#include <QIcon>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int keyRole = Qt::UserRole; // where the main window keeps a node's key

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
        m_tree = m_window->findChild<QTreeWidget*>(QStringLiteral("tvDreams"));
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
    QTreeWidget& tree() { return *m_tree; }
    // Puts the window's own tree back after a benchmark filled the widget by other means.
    void restore() { m_window->LoadDreamTree(true); }

private:
    QString m_folder;
    FakePlatform m_fake;
    std::unique_ptr<Databases> m_db;
    std::unique_ptr<frmMain> m_window;
    QTreeWidget* m_tree = nullptr;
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
    item->setData(0, keyRole, key);
    item->setIcon(0, icon);
    return item;
}

QString entryText(const QString& name, int year, int month, int day)
{
    return name + QStringLiteral(" (%1-%2-%3)").arg(month).arg(day).arg(year);
}

// Every node of the tree, keys, texts and pictures ready, as the floor to fill it from.
struct MemoryTree {
    struct Node {
        QString key;
        QString text;
    };
    struct Month {
        Node node;
        std::vector<Node> entries;
    };
    struct Year {
        Node node;
        std::vector<Month> months;
    };
    std::vector<Year> years;
    QIcon root = Artwork::treeRoot();
    QIcon year = Artwork::treeYear();
    QIcon month = Artwork::treeMonth();
    QIcon entry = Artwork::treeEntry();
};

MemoryTree readTree(const QString& journal)
{
    MemoryTree result;
    const Bench::SqlConnection connection(journal);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID, Year, Month, Day, JournalName FROM tblDreams "
                                   "ORDER BY Year, Month, Day")))
        qFatal("Cannot read the journal: %s", qUtf8Printable(query.lastError().text()));
    const QLocale locale;
    while (query.next()) {
        const int year = query.value(1).toInt();
        const int month = query.value(2).toInt();
        const QString yearKey = QLatin1Char('_') + QString::number(year);
        if (result.years.empty() || result.years.back().node.key != yearKey)
            result.years.push_back({{yearKey, QString::number(year)}, {}});
        auto& months = result.years.back().months;
        const QString monthKey = yearKey + QLatin1Char('_') + QString::number(month);
        if (months.empty() || months.back().node.key != monthKey)
            months.push_back(
                {{monthKey, locale.standaloneMonthName(month, QLocale::LongFormat)}, {}});
        months.back().entries.push_back(
            {QLatin1Char('~') + query.value(0).toString(),
             entryText(query.value(4).toString(), year, month, query.value(3).toInt())});
    }
    return result;
}

// The floor: the same nodes built from memory while detached, handed to the tree in one step.
void fillFromMemory(QTreeWidget& tree, const MemoryTree& data)
{
    tree.clear();
    QTreeWidgetItem* root =
        node(QStringLiteral("MyDreams"), QStringLiteral("My Dreams"), data.root);
    tree.addTopLevelItem(root);
    root->setExpanded(true);
    QList<QTreeWidgetItem*> years;
    years.reserve(static_cast<qsizetype>(data.years.size()));
    for (const MemoryTree::Year& year : data.years) {
        QTreeWidgetItem* yearNode = node(year.node.key, year.node.text, data.year);
        for (const MemoryTree::Month& month : year.months) {
            QTreeWidgetItem* monthNode = node(month.node.key, month.node.text, data.month);
            for (const MemoryTree::Node& entry : month.entries)
                monthNode->addChild(node(entry.key, entry.text, data.entry));
            yearNode->addChild(monthNode);
        }
        years.append(yearNode);
    }
    root->addChildren(years);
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

// Every year opened and closed again, as a user who looked into each would leave them.
void openEveryYear(QTreeWidget& tree)
{
    QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        root->child(i)->setExpanded(true);
        root->child(i)->setExpanded(false);
    }
}

void treeProgram(benchmark::State& state)
{
    TreeWindow& window = TreeWindow::shared();
    for (auto _ : state) {
        const Bench::Stopwatch stopwatch;
        window.window().LoadDreamTree(true);
        openEveryYear(window.tree());
        Bench::settle();
        state.SetIterationTime(stopwatch.seconds());
    }
    state.counters["nodes"] = nodeCount(window.tree());
}

void treeFromMemory(benchmark::State& state)
{
    TreeWindow& window = TreeWindow::shared();
    const MemoryTree data = readTree(window.journal());
    for (auto _ : state) {
        const Bench::Stopwatch stopwatch;
        fillFromMemory(window.tree(), data);
        Bench::settle();
        state.SetIterationTime(stopwatch.seconds());
    }
    state.counters["nodes"] = nodeCount(window.tree());
    window.restore();
}

void treeQueryPerNode(benchmark::State& state)
{
    TreeWindow& window = TreeWindow::shared();
    for (auto _ : state) {
        const Bench::Stopwatch stopwatch;
        fillQueryPerNode(window.tree(), window.journal());
        Bench::settle();
        state.SetIterationTime(stopwatch.seconds());
    }
    state.counters["nodes"] = nodeCount(window.tree());
    window.restore();
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::measured(RegisterBenchmark("tree_program", treeProgram), 10, 5);
    Bench::measured(RegisterBenchmark("tree_memory", treeFromMemory), 20, 5);
    Bench::measured(RegisterBenchmark("tree_querypernode", treeQueryPerNode), 3, 3);
    return Bench::run(argc, argv);
}
