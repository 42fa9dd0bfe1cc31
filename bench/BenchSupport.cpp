#include "BenchSupport.h"

#include "data/Databases.h"
#include "fakes/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QUuid>

#include <memory>

namespace {

// The private home of the running benchmark program; set for the whole of Bench::run.
const TestEnvironment* home = nullptr;

} // namespace

int Bench::run(int argc, char* argv[])
{
    // Headless, and quiet about the offscreen platform's missing features.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    QApplication app(argc, argv);
    const TestEnvironment environment; // points the XDG folders away from the real home
    home = &environment;
    // Child programs write their probe files here too, not into the shared /tmp.
    const QString temporary = scratchFolder(QStringLiteral("tmp"));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home = nullptr;
    return 0;
}

QString Bench::fixture(const QString& relativePath)
{
    QString folder = qEnvironmentVariable("VELLORAN_BENCH_FIXTURES");
    if (folder.isEmpty())
        folder = QApplication::applicationDirPath() + QStringLiteral("/../fixtures");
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
    if ((folder.exists() && !folder.removeRecursively()) || !QDir().mkpath(folder.path()))
        qFatal("Cannot prepare %s", qUtf8Printable(folder.path()));
    return folder.path();
}

void Bench::copyDatabases(const QString& fixtureFolder, const QString& target)
{
    QDir folder(target);
    if ((folder.exists() && !folder.removeRecursively()) || !QDir().mkpath(target))
        qFatal("Cannot prepare %s", qUtf8Printable(target));
    for (const char* name : {"Dreams.dll", "keywords.dll"}) {
        const QString file = QLatin1Char('/') + QLatin1String(name);
        if (!QFile::copy(fixtureFolder + file, target + file))
            qFatal("Cannot copy %s into %s", name, qUtf8Printable(target));
    }
}

QString Bench::readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qUtf8Printable(path));
    return QString::fromUtf8(file.readAll());
}

Bench::Dictionary Bench::readDictionary(const QString& path)
{
    Dictionary result;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("Cannot open %s", qUtf8Printable(path));
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(Databases::keywordsSql))
            qFatal("Cannot read %s: %s", qUtf8Printable(path),
                   qUtf8Printable(query.lastError().text()));
        while (query.next()) {
            result.keywords.append(query.value(QStringLiteral("Keyword")).toString());
            result.meanings.append(query.value(QStringLiteral("Description")).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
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
