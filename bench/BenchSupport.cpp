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
#include <utility>
#include <vector>

namespace {

// The private home of the running benchmark program; set for the whole of Bench::run.
const TestEnvironment* home = nullptr;
std::vector<std::function<void()>> teardowns;

} // namespace

int Bench::run(int argc, char* argv[])
{
    // Headless, and quiet about the offscreen platform's missing features. (qputenv fails only
    // when out of memory.)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const TestEnvironment environment; // points the XDG folders away from the real home
    home = &environment;
    QApplication app(argc, argv);
    // Child programs write their probe files here too, not into the shared /tmp.
    const QString temporary = scratchFolder(QStringLiteral("tmp"));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
    while (!teardowns.empty()) {
        teardowns.back()();
        teardowns.pop_back();
    }
    benchmark::Shutdown();
    home = nullptr;
    return ran > 0 ? 0 : 1; // a filter that matched nothing is a mistake worth seeing
}

void Bench::atTeardown(std::function<void()> release)
{
    teardowns.push_back(std::move(release));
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

Bench::SqlConnection::SqlConnection(const QString& path)
    : m_name(QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("Cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(db.lastError().text()));
}

Bench::SqlConnection::~SqlConnection()
{
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Bench::SqlConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

Bench::Dictionary Bench::readDictionary(const QString& path)
{
    const SqlConnection connection(path);
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(Databases::keywordsSql))
        qFatal("Cannot read %s: %s", qUtf8Printable(path),
               qUtf8Printable(query.lastError().text()));
    Dictionary result;
    while (query.next()) {
        result.keywords.append(query.value(QStringLiteral("Keyword")).toString());
        result.meanings.append(query.value(QStringLiteral("Description")).toString());
    }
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
