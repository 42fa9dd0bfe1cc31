/*
 * Gives each test its own temporary home and databases. The constructor points the four XDG
 * variables at owner-only folders inside a QTemporaryDir, and `freshDatabases` copies the built
 * database files into a subfolder. The static helpers open short-lived SQLite connections through
 * `withDatabase` to insert an entry, run a statement or write a keyword update file.
 * `importThroughWindow` drives the main window's import and clicks Import in its modal window by
 * polling a timer. The XDG variables are set only in the constructor, so code that resolves
 * standard paths should run after it.
 */
#include "fakes/TestEnvironment.h"

#include "journal/frmMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Runs `work` on a throw-away connection to `path`, then removes the connection.
template <class Work>
auto withDatabase(const QString& path, Work work)
{
    // A fresh UUID as the connection name keeps repeated or overlapping calls from reusing or
    // replacing another connection registered under the same name.
    const QString name = QUuid::createUuid().toString();
    // The remover is declared before `db`, so it is destroyed after it: `removeDatabase` runs once
    // this scope holds no handle to the connection, also when `work` throws.
    struct Remover {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // A file that cannot be opened ends the whole test run through qFatal; callers never see a
    // failed connection.
    if (!db.open())
        qFatal("Cannot open %s", qUtf8Printable(path));
    // The return type follows `work`'s result, so `addEntry` gets its row ID back, while `exec`
    // and `writeUpdateFile` return 0 only to give the lambda a value.
    return work(db);
}

} // namespace

TestEnvironment::TestEnvironment()
{
    // The temporary folder is removed together with the object, so every XDG folder and copied
    // database goes with it.
    if (!m_dir.isValid())
        qFatal("No temporary folder for the test");
    for (const char* variable :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // Each folder is named after its variable in lower case, e.g. XDG_DATA_HOME becomes
        // <temp>/xdg_data_home.
        const QString folder = m_dir.filePath(QString::fromLatin1(variable).toLower());
        // Owner-only permissions (0700); Qt expects the runtime folder in particular to be private
        // to its owner and warns otherwise.
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner))
            qFatal("Cannot prepare %s", qUtf8Printable(folder));
        qputenv(variable, QFile::encodeName(folder));
    }
}

QString TestEnvironment::freshDatabases(const QString& name) const
{
    const QString folder = m_dir.filePath(name);
    if (!QDir().mkpath(folder))
        qFatal("Cannot create %s", qUtf8Printable(folder));
    for (const char* file : {"Dreams.dll", "keywords.dll"}) {
        const QString target = folder + QLatin1Char('/') + QLatin1String(file);
        // QFile::copy does not overwrite an existing file, so removing first lets a second call
        // with the same name start again from untouched copies.
        QFile::remove(target); // absent on first use
        // The owner read/write permissions make the copies writable even when the built files are
        // read-only.
        if (!QFile::copy(QStringLiteral(VELLORAN_BUILT_DATABASES "/") + QLatin1String(file),
                         target) ||
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            qFatal("Cannot copy the built %s", file);
    }
    return folder;
}

qint64 TestEnvironment::addEntry(const QString& journalPath, int year, int month, int day,
                                 const QString& name, const QString& text)
{
    return withDatabase(journalPath, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        // Positional placeholders, bound below in column order.
        query.prepare(QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, JournalName, "
                                     "JournalText) VALUES (?, ?, ?, ?, ?)"));
        for (const QVariant& value :
             {QVariant(year), QVariant(month), QVariant(day), QVariant(name), QVariant(text)})
            query.addBindValue(value);
        if (!query.exec())
            qFatal("Cannot add an entry: %s", qUtf8Printable(query.lastError().text()));
        // SQLite's new rowid, returned as the entry's ID.
        return query.lastInsertId().toLongLong();
    });
}

void TestEnvironment::exec(const QString& databasePath, const QString& sql)
{
    withDatabase(databasePath, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (!query.exec(sql))
            qFatal("%s failed: %s", qUtf8Printable(sql), qUtf8Printable(query.lastError().text()));
        return 0;
    });
}

void TestEnvironment::writeUpdateFile(const QString& path, const Rows& rows)
{
    withDatabase(path, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        // The table is created without IF NOT EXISTS, so `path` must not already hold a
        // tblKeywords table; Keyword compares without regard to letter case.
        if (!query.exec(QStringLiteral("CREATE TABLE tblKeywords (id INTEGER PRIMARY KEY, "
                                       "Keyword TEXT COLLATE NOCASE, Description TEXT)")) ||
            !db.transaction())
            qFatal("Cannot write %s: %s", qUtf8Printable(path),
                   qUtf8Printable(query.lastError().text()));
        // Prepared once and run once per row inside the transaction, so all rows are committed
        // together by the commit below.
        query.prepare(
            QStringLiteral("INSERT INTO tblKeywords (Keyword, Description) VALUES (?, ?)"));
        for (const auto& [keyword, description] : rows) {
            query.addBindValue(keyword);
            query.addBindValue(description);
            if (!query.exec())
                qFatal("Cannot write %s: %s", qUtf8Printable(path),
                       qUtf8Printable(query.lastError().text()));
        }
        if (!db.commit())
            qFatal("Cannot write %s", qUtf8Printable(path));
        return 0;
    });
}

void TestEnvironment::importThroughWindow(frmMain& window, const QString& updateFile)
{
    // The timer is started before `importUpdateFile`, so its timeouts are delivered from the event
    // loop of any modal window that call runs.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, &presser, [] {
        // Matching both the object name and visibility means only the import window is clicked,
        // never another modal box such as a message.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QStringLiteral("frmKeyUpdate") && modal->isVisible())
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdImport")),
                              Qt::LeftButton);
    });
    // Polls every 10 ms; the timer stops when `presser` is destroyed on return.
    presser.start(10);
    window.importUpdateFile(updateFile);
}
