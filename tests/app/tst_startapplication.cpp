/*
 * Tests the start-up sequence with a recording host that stands in for the platform and logs each
 * call start-up makes. Each case checks the order of calls and the outcome for a scripted set of
 * answers. Start-up checks the file-type registration and opens the databases. It then either
 * hands the command line to a running instance, or shows the import window for a given file, or
 * otherwise the main window. Two more cases drive the real GUI host, with a real instance lock,
 * through a shown main window and a failed database.
 */
#include "app/GuiStartup.h"
#include "app/SingleInstance.h"
#include "app/StartApplication.h"
#include "data/DbError.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"
#include "journal/frmMain.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Records every call start-up makes, in order, and answers as the test scripts it.
class RecordingHost final : public StartupHost {
public:
    // The fake registry is held by reference and must outlive the host; openDatabases builds its
    // Databases in dataFolder.
    RecordingHost(FakeFileTypeRegistry& fileTypes, QString dataFolder)
        : m_fileTypes(fileTypes)
        , m_dataFolder(std::move(dataFolder))
    {}

    FileTypeRegistry& fileTypes() override { return m_fileTypes; }
    QString executablePath() const override { return QStringLiteral("/opt/velloran/velloran"); }
    // Logged before the Databases is built, so the call shows in the record even when opening
    // fails, as in the broken-file case.
    std::unique_ptr<Databases> openDatabases() override
    {
        calls.append(QStringLiteral("openDatabases"));
        return std::make_unique<Databases>(m_dataFolder);
    }
    // Not logged: the cases tell from whether ActivatePreviousInstance appears that a running
    // instance was seen.
    bool previousInstanceRunning() const override { return previousInstance; }
    // The command line is logged after a space, so an empty one records as the name followed by a
    // single space.
    bool ActivatePreviousInstance(const QString& commandLine) override
    {
        calls.append(QStringLiteral("ActivatePreviousInstance ") + commandLine);
        return previousAnswers;
    }
    bool takeOverFromPreviousInstance() override
    {
        calls.append(QStringLiteral("takeOver"));
        return previousGone;
    }
    bool showImportWindow(Databases&, const QString& fileName) override
    {
        calls.append(QStringLiteral("showImportWindow ") + fileName);
        return importReads;
    }
    void showMainWindow(Databases&) override { calls.append(QStringLiteral("showMainWindow")); }
    void reportStartupError(const QString& message) override
    {
        calls.append(QStringLiteral("reportStartupError"));
        errors.append(message);
    }

    // The defaults script a first start whose import succeeds; previousAnswers matters only when
    // previousInstance is true, and previousGone only when the running instance did not answer.
    bool previousInstance = false;
    bool previousAnswers = true;
    bool previousGone = false;
    bool importReads = true;
    // calls holds one entry per call made, in order; errors holds the text of each reported
    // start-up error.
    QStringList calls;
    QStringList errors;

private:
    FakeFileTypeRegistry& m_fileTypes;
    QString m_dataFolder;
};

} // namespace

class TestStartApplication final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dispatch_data();
    void dispatch();
    void registersTheFileTypeFirstOnlyWhenMissing_data();
    void registersTheFileTypeFirstOnlyWhenMissing();
    void databaseFailureIsReportedAndShowsNothing();
    void commandLineJoinsArguments_data();
    void commandLineJoinsArguments();

    void realHostShowsMainWindowAndComesForward();
    void realHostReportsMissingDatabase();

private:
    std::unique_ptr<TestEnvironment> m_env;
    FakePlatform m_fake;
};

// Each test gets a fresh environment, and the shared fake's records are cleared; registration
// starts as already done, so the other tests never register.
void TestStartApplication::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_fake.messages.shown.clear();
    m_fake.fileTypes.calls.clear();
    m_fake.fileTypes.registered = true;
}

void TestStartApplication::cleanup()
{
    m_env.reset();
}

void TestStartApplication::dispatch_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("previousInstance");
    QTest::addColumn<bool>("previousAnswers");
    QTest::addColumn<bool>("previousGone");
    QTest::addColumn<bool>("importReads");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("outcome");

    const QString open = QStringLiteral("openDatabases");
    const QString file = QStringLiteral("\"/home/me/my dreams.udj\"");
    QTest::newRow("no argument: main window") << QString() << false << true << false << true
                                              << QStringList{open, QStringLiteral("showMainWindow")}
                                              << int(StartOutcome::MainWindowShown);
    QTest::newRow("an argument: import window only")
        << file << false << true << false << true
        << QStringList{open, QStringLiteral("showImportWindow ") + file}
        << int(StartOutcome::ImportWindowShown);
    // The import window is still asked for; its false answer alone turns the outcome into
    // NothingShown.
    QTest::newRow("an unreadable update file: nothing shown")
        << file << false << true << false << false
        << QStringList{open, QStringLiteral("showImportWindow ") + file}
        << int(StartOutcome::NothingShown);
    // With another instance running and answering, start-up stops after handing over the command
    // line, even an empty one, and shows nothing of its own.
    QTest::newRow("second start: the first comes forward")
        << QString() << true << true << false << true
        << QStringList{open, QStringLiteral("ActivatePreviousInstance ")}
        << int(StartOutcome::HandedOver);
    QTest::newRow("second start with a file: handed over")
        << file << true << true << false << true
        << QStringList{open, QStringLiteral("ActivatePreviousInstance ") + file}
        << int(StartOutcome::HandedOver);
    // takeOver answers false, so this start ends without showing any window.
    QTest::newRow("first instance hangs: nothing shown")
        << QString() << true << false << false << true
        << QStringList{open, QStringLiteral("ActivatePreviousInstance "),
                       QStringLiteral("takeOver")}
        << int(StartOutcome::NothingShown);
    // Once takeOver succeeds, start-up goes on as a first start would: here to the main window,
    // since the command line is empty.
    QTest::newRow("first instance died: this one takes over")
        << QString() << true << false << true << true
        << QStringList{open, QStringLiteral("ActivatePreviousInstance "),
                       QStringLiteral("takeOver"), QStringLiteral("showMainWindow")}
        << int(StartOutcome::MainWindowShown);
}

void TestStartApplication::dispatch()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, previousInstance);
    QFETCH(bool, previousAnswers);
    QFETCH(bool, previousGone);
    QFETCH(bool, importReads);
    QFETCH(QStringList, calls);
    QFETCH(int, outcome);

    // Each row gets databases that open, so every row reaches the instance check.
    RecordingHost host(m_fake.fileTypes, m_env->freshDatabases());
    host.previousInstance = previousInstance;
    host.previousAnswers = previousAnswers;
    host.previousGone = previousGone;
    host.importReads = importReads;
    const StartResult result = StartApplication(host, commandLine);
    QCOMPARE(host.calls, calls);
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(result.databases); // opened before the instance check, as a later start also does
}

void TestStartApplication::registersTheFileTypeFirstOnlyWhenMissing_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("calls");
    // The registry is asked first in both rows; only when it says the type is missing does
    // start-up write the registration, with the executable path the host gives.
    QTest::newRow("registered: nothing written")
        << true << QStringList{QStringLiteral("IsFileTypeRegistered")};
    QTest::newRow("missing: registered")
        << false
        << QStringList{QStringLiteral("IsFileTypeRegistered"),
                       QStringLiteral("RegisterFileType /opt/velloran/velloran .udj "
                                      "DreamKeywordsUpdate Dream Keywords Update 1")};
}

void TestStartApplication::registersTheFileTypeFirstOnlyWhenMissing()
{
    QFETCH(bool, registered);
    QFETCH(QStringList, calls);
    m_fake.fileTypes.registered = registered;
    // Registration comes before the databases: it happens even when they cannot be opened.
    RecordingHost host(m_fake.fileTypes, m_env->path() + QStringLiteral("/missing"));
    const StartResult result = StartApplication(host, QString());
    QCOMPARE(m_fake.fileTypes.calls, calls);
    QCOMPARE(result.outcome, StartOutcome::DatabaseFailed);
}

void TestStartApplication::databaseFailureIsReportedAndShowsNothing()
{
    const QString folder = m_env->freshDatabases();
    // Plain text where keywords.dll belongs makes opening fail; the report must name that path and
    // contain "not a database".
    QFile broken(folder + QStringLiteral("/keywords.dll"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a database at all, just some words to fill a page of the file");
    broken.close();

    RecordingHost host(m_fake.fileTypes, folder);
    // previousInstance is set, yet the record shows no instance call: a database failure ends
    // start-up before the instance check.
    host.previousInstance = true;
    const StartResult result = StartApplication(host, QString());
    QCOMPARE(host.calls,
             (QStringList{QStringLiteral("openDatabases"), QStringLiteral("reportStartupError")}));
    QCOMPARE(result.outcome, StartOutcome::DatabaseFailed);
    QVERIFY(!result.databases);
    QVERIFY2(host.errors.value(0).contains(folder + QStringLiteral("/keywords.dll")),
             qPrintable(host.errors.value(0)));
    QVERIFY2(host.errors.value(0).contains(QStringLiteral("not a database")),
             qPrintable(host.errors.value(0)));
}

void TestStartApplication::commandLineJoinsArguments_data()
{
    // The rows show that the arguments after the program name are joined with single spaces, so
    // "/my" and "dreams.udj" give "/my dreams.udj"; quotes stay as typed, and one empty argument
    // gives an empty line.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("/a/b.udj")} << QStringLiteral("/a/b.udj");
    QTest::newRow("split path") << QStringList{QStringLiteral("/my"), QStringLiteral("dreams.udj")}
                                << QStringLiteral("/my dreams.udj");
    QTest::newRow("quotes kept") << QStringList{QStringLiteral("\"/a b.udj\"")}
                                 << QStringLiteral("\"/a b.udj\"");
    QTest::newRow("an empty argument") << QStringList{QString()} << QString();
}

void TestStartApplication::commandLineJoinsArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    // The program name fills argv[0] and is left out of the result; storage owns the bytes that
    // argv points into.
    std::vector<QByteArray> storage{QByteArrayLiteral("velloran")};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    // The pointers are taken only after storage has stopped growing.
    std::vector<const char*> argv;
    for (const QByteArray& each : storage)
        argv.push_back(each.constData());
    QCOMPARE(commandLineOf(int(argv.size()), argv.data()), commandLine);
}

void TestStartApplication::realHostShowsMainWindowAndComesForward()
{
    const QString program = m_env->freshDatabases(QStringLiteral("bin"));
    SingleInstance first(m_env->path(), QStringLiteral("velloran-test"));
    QVERIFY(first.tryLock());
    // The folder holding the fresh databases also serves as the program's folder, with the
    // executable path inside it.
    GuiStartupHost host(m_fake.platform(), first, false, program,
                        program + QStringLiteral("/velloran"));
    // Listening before start-up lets the later start below reach this instance.
    host.listen();
    const StartResult result = StartApplication(host, QString());
    QCOMPARE(result.outcome, StartOutcome::MainWindowShown);
    frmMain* window = host.mainWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(m_fake.messages.shown.isEmpty());

    // Minimising first gives the handed-over request something to undo: bringing the window
    // forward must restore it.
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());

    // A later start finds the lock taken and hands its request over.
    SingleInstance second(m_env->path(), QStringLiteral("velloran-test"));
    QVERIFY(!second.tryLock());
    // An activation request with no file, built from the environment as a real later start would
    // build it.
    QVERIFY(second.sendToPrimary(SingleInstance::requestFor(QString())));
    QTRY_VERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
    window->close();
}

void TestStartApplication::realHostReportsMissingDatabase()
{
    const QString program = m_env->path() + QStringLiteral("/empty-bin");
    SingleInstance only(m_env->path(), QStringLiteral("velloran-test"));
    QVERIFY(only.tryLock());
    // No journal beside the program and no templates: the user's data folder cannot be set up.
    GuiStartupHost host(m_fake.platform(), only, false, program,
                        program + QStringLiteral("/velloran"));
    const StartResult result = StartApplication(host, QString());
    QCOMPARE(result.outcome, StartOutcome::DatabaseFailed);
    // When opening has failed, no main window exists, and the user sees exactly one critical
    // message box naming Dreams.dll.
    QVERIFY(!host.mainWindow());
    QCOMPARE(m_fake.messages.shown.size(), 1);
    const MessageBoxRequest& shown = m_fake.messages.shown.first();
    QCOMPARE(shown.title, QStringLiteral("Velloran"));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QVERIFY2(shown.text.contains(QStringLiteral("Dreams.dll")), qPrintable(shown.text));
}

QTEST_MAIN(TestStartApplication)
#include "tst_startapplication.moc"
