// The import of an update file into the 50,000-keyword dictionary, through the real import
// window, against the import that reads the whole dictionary again before each keyword.

#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "interpretation/frmKeyUpdate.h"

#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int dictionarySize = 50000;

QString updateFile(int size)
{
    return Bench::fixture(QStringLiteral("update-%1.udj").arg(size));
}

// A fresh copy of the 50,000-keyword dictionary (and a small journal beside it) to import into.
QString freshDictionary()
{
    const QString folder = Bench::scratchFolder(QStringLiteral("import"));
    Bench::copyDatabases(Bench::fixture(QStringLiteral("dict50000")), folder);
    return folder;
}

qint64 keywordRows(const QString& folder)
{
    const Bench::SqlConnection connection(folder + QStringLiteral("/keywords.dll"));
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("SELECT count(*) FROM tblKeywords")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// The program's import: the window reads the file and lists its keywords, the new ones checked,
// and the user presses Import.
void importProgram(benchmark::State& state, int size)
{
    FakePlatform fake;
    for (auto _ : state) {
        const QString folder = freshDictionary();
        auto db = std::make_unique<Databases>(folder);
        fake.messages.shown.clear();
        const Bench::Stopwatch stopwatch;
        {
            frmKeyUpdate window(*db, fake.platform());
            window.setFileName(updateFile(size));
            if (!window.ProcessUpdateData()) {
                state.SkipWithError("The import window did not read the update file");
                break;
            }
            window.show();
            Bench::settle();
            window.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
            Bench::settle();
        }
        state.SetIterationTime(stopwatch.seconds());
        db.reset();
        if (fake.messages.shown.size() != 1 ||
            fake.messages.shown.first().icon != QMessageBox::Information ||
            keywordRows(folder) != dictionarySize + size / 2) {
            state.SkipWithError("The import did not add exactly the new keywords");
            break;
        }
    }
}

struct Row {
    QString keyword;
    QString description;
};

// Every row of a keyword table, in the program's dictionary order.
std::vector<Row> readAll(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(Databases::keywordsSql))
        qFatal("Cannot read the keywords: %s", qUtf8Printable(query.lastError().text()));
    std::vector<Row> rows;
    const int keyword = query.record().indexOf(QStringLiteral("Keyword"));
    const int description = query.record().indexOf(QStringLiteral("Description"));
    while (query.next())
        rows.push_back({query.value(keyword).toString(), query.value(description).toString()});
    return rows;
}

bool holds(const std::vector<Row>& rows, const QString& keyword)
{
    return std::any_of(rows.cbegin(), rows.cend(), [&keyword](const Row& row) {
        return row.keyword.compare(keyword, Qt::CaseInsensitive) == 0;
    });
}

// The straightforward import: the same list, the new keywords checked and first, then for every
// checked keyword the whole dictionary read again to see whether it holds it already, and the
// keyword added when not. All rows are written in one transaction, as the program does.
//
// Every checked keyword costs the same (a read of 50,000 rows; the dictionary grows by 2 % at
// most), about a tenth of a second, so a whole run takes minutes. Only every `sampleEvery`-th
// keyword is imported that way and timed; the others are checked against a set, untimed, and
// the total counts each checked keyword at the sampled keywords' mean. Returns that total, in
// seconds.
double importRereadingPerItem(const QString& updatePath, const QString& dictionaryPath,
                              QTreeWidget& list, int sampleEvery)
{
    const Bench::Stopwatch opening;
    list.clear();
    {
        const Bench::SqlConnection update(updatePath);
        for (const Row& row : readAll(update.database())) {
            auto* item = new QTreeWidgetItem(QStringList{row.keyword, row.description});
            item->setToolTip(1, row.description);
            list.addTopLevelItem(item);
        }
    }
    const Bench::SqlConnection dictionary(dictionaryPath);
    const std::vector<Row> snapshot = readAll(dictionary.database());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        const bool exists = item->text(0).trimmed().isEmpty() || holds(snapshot, item->text(0));
        item->setCheckState(0, exists ? Qt::Unchecked : Qt::Checked);
        item->setText(2, exists ? QStringLiteral("1") : QStringLiteral("0"));
    }
    list.sortItems(2, Qt::AscendingOrder);
    Bench::settle();

    QSqlDatabase db = dictionary.database();
    if (!db.transaction())
        qFatal("Cannot begin writing the dictionary");
    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES (?, ?)")))
        qFatal("Cannot prepare adding keywords: %s", qUtf8Printable(insert.lastError().text()));
    double seconds = opening.seconds();

    // Untimed stand-in for the re-read of the keywords not sampled.
    QSet<QString> known;
    for (const Row& row : snapshot)
        known.insert(row.keyword.toCaseFolded());
    int checked = 0;
    int sampled = 0;
    double sampledSeconds = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const bool timed = checked++ % sampleEvery == 0;
        const Bench::Stopwatch step;
        const QString keyword = item->text(0);
        if (timed ? holds(readAll(db), keyword) : known.contains(keyword.toCaseFolded()))
            continue;
        insert.addBindValue(keyword);
        insert.addBindValue(item->text(1));
        if (!insert.exec())
            qFatal("Cannot add a keyword: %s", qUtf8Printable(insert.lastError().text()));
        known.insert(keyword.toCaseFolded());
        if (timed) {
            sampledSeconds += step.seconds();
            ++sampled;
        }
    }
    const Bench::Stopwatch closing;
    if (!db.commit())
        qFatal("Cannot store the keywords");
    Bench::settle();
    seconds += closing.seconds();
    if (sampled > 0)
        seconds += sampledSeconds / sampled * checked;
    return seconds;
}

void importRereadPerItem(benchmark::State& state, int size)
{
    // VELLORAN_BENCH_FULL_BASELINES=1 times every keyword instead of a sample.
    const int sampleEvery = qEnvironmentVariableIntValue("VELLORAN_BENCH_FULL_BASELINES") ? 1 : 10;
    QTreeWidget list;
    list.setColumnCount(3);
    list.setColumnHidden(2, true);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.resize(317, 191);
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        qFatal("The list was not shown");
    for (auto _ : state) {
        const QString folder = freshDictionary();
        state.SetIterationTime(importRereadingPerItem(
            updateFile(size), folder + QStringLiteral("/keywords.dll"), list, sampleEvery));
        if (keywordRows(folder) != dictionarySize + size / 2) {
            state.SkipWithError("The import did not add exactly the new keywords");
            break;
        }
    }
    state.counters["sample_every"] = sampleEvery;
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::measured(RegisterBenchmark("import20000_program", importProgram, 20000), 1, 5);
    Bench::measured(RegisterBenchmark("import2000_program", importProgram, 2000), 1, 5);
    Bench::measured(RegisterBenchmark("import2000_reread", importRereadPerItem, 2000), 1, 3);
    return Bench::run(argc, argv);
}
