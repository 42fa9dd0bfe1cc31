// The import of an update file into the 50,000-keyword dictionary, through the real import
// window, against the sensible straightforward import (an indexed SELECT per keyword and the
// INSERT, in one transaction) and against its own import of a tenth of the keywords. Program and
// baseline run alternately, round by round (Bench::paired).

#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/FakePlatform.h"
#include "interpretation/frmKeyUpdate.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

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

// One import by the program into a fresh copy of the dictionary: the window reads the file and
// lists its keywords, the new ones checked, and the user presses Import. The dictionary's
// databases are open before (they are from start-up on); the timed part ends with the window
// closed.
double importByProgram(FakePlatform& fake, int size)
{
    const QString folder = freshDictionary();
    auto db = std::make_unique<Databases>(folder);
    fake.messages.shown.clear();
    const Bench::Stopwatch stopwatch;
    {
        frmKeyUpdate window(*db, fake.platform());
        window.setFileName(updateFile(size));
        if (!window.ProcessUpdateData())
            qFatal("The import window did not read the update file");
        window.show();
        Bench::settle();
        window.findChild<QPushButton*>(QStringLiteral("cmdImport"))->click();
        Bench::settle();
    }
    const double seconds = stopwatch.seconds();
    db.reset();
    if (fake.messages.shown.size() != 1 ||
        fake.messages.shown.first().icon != QMessageBox::Information ||
        keywordRows(folder) != dictionarySize + size / 2)
        qFatal("The program's import did not add exactly the new keywords");
    return seconds;
}

// The sensible straightforward import, with the same steps the user sees: the update file's rows
// listed, each keyword looked up in the dictionary with an indexed SELECT (the Keyword column
// compares without regard to letter case) and the new ones checked and put first; then, in one
// transaction, each checked keyword looked up again and inserted when still missing.
double importWithSelects(QTreeWidget& list, int size)
{
    const QString folder = freshDictionary();
    const Bench::SqlConnection dictionary(folder + QStringLiteral("/keywords.dll"));
    const Bench::Stopwatch stopwatch;
    list.clear();
    {
        const Bench::SqlConnection update(updateFile(size));
        QSqlQuery rows(update.database());
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT Keyword, Description FROM tblKeywords")))
            qFatal("Cannot read the update file: %s", qUtf8Printable(rows.lastError().text()));
        QList<QTreeWidgetItem*> items;
        while (rows.next()) {
            const QString description = rows.value(1).toString();
            auto* item = new QTreeWidgetItem(QStringList{rows.value(0).toString(), description});
            item->setToolTip(1, description);
            items.append(item);
        }
        list.addTopLevelItems(items);
    }
    QSqlDatabase db = dictionary.database();
    QSqlQuery lookUp(db);
    if (!lookUp.prepare(QStringLiteral("SELECT 1 FROM tblKeywords WHERE Keyword = ? LIMIT 1")))
        qFatal("Cannot prepare the look-up: %s", qUtf8Printable(lookUp.lastError().text()));
    const auto known = [&lookUp](const QString& keyword) {
        lookUp.addBindValue(keyword);
        if (!lookUp.exec())
            qFatal("Cannot look a keyword up: %s", qUtf8Printable(lookUp.lastError().text()));
        const bool found = lookUp.next();
        lookUp.finish();
        return found;
    };
    if (!db.transaction())
        qFatal("Cannot begin reading the dictionary");
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        const bool exists = known(item->text(0));
        item->setCheckState(0, exists ? Qt::Unchecked : Qt::Checked);
        item->setText(2, exists ? QStringLiteral("1") : QStringLiteral("0"));
    }
    if (!db.commit())
        qFatal("Cannot end reading the dictionary");
    list.sortItems(2, Qt::AscendingOrder);
    Bench::settle();

    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES (?, ?)")))
        qFatal("Cannot prepare adding keywords: %s", qUtf8Printable(insert.lastError().text()));
    if (!db.transaction())
        qFatal("Cannot begin writing the dictionary");
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        if (item->checkState(0) != Qt::Checked || known(item->text(0)))
            continue;
        insert.addBindValue(item->text(0));
        insert.addBindValue(item->text(1));
        if (!insert.exec())
            qFatal("Cannot add a keyword: %s", qUtf8Printable(insert.lastError().text()));
    }
    if (!db.commit())
        qFatal("Cannot store the keywords");
    Bench::settle();
    const double seconds = stopwatch.seconds();
    if (keywordRows(folder) != dictionarySize + size / 2)
        qFatal("The SELECT method did not add exactly the new keywords");
    return seconds;
}

void importVersusSelects(benchmark::State& state)
{
    FakePlatform fake;
    QTreeWidget list;
    list.setColumnCount(3);
    list.setColumnHidden(2, true);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.resize(317, 191);
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        qFatal("The list was not shown");
    Bench::paired(
        state, [&] { return importByProgram(fake, 20000); },
        [&] { return importWithSelects(list, 20000); });
}

// Linear: importing ten times the keywords takes about ten times as long.
void importVersusTenthOfIt(benchmark::State& state)
{
    FakePlatform fake;
    Bench::paired(
        state, [&] { return importByProgram(fake, 20000); },
        [&] { return importByProgram(fake, 2000); });
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("import20000_vs_select", importVersusSelects), 15);
    Bench::pairedRounds(RegisterBenchmark("import20000_vs_import2000", importVersusTenthOfIt), 11);
    return Bench::run(argc, argv);
}
