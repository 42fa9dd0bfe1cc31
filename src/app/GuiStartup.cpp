#include "app/GuiStartup.h"

#include "app/FirstPaint.h"
#include "app/GuardedApplication.h"
#include "app/SingleInstance.h"
#include "common/AppInfo.h"
#include "data/DataFolder.h"
#include "interpretation/frmKeyUpdate.h"
#include "journal/frmMain.h"
#include "platform/SystemPlatform.h"
#include "widgets/Artwork.h"

#include <QApplication>
#include <QFileInfo>

#include <optional>

GuiStartupHost::GuiStartupHost(Platform platform, SingleInstance& instance, bool previousInstance,
                               QString programFolder, QString executablePath, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_instance(instance)
    , m_previousInstance(previousInstance)
    , m_programFolder(std::move(programFolder))
    , m_executablePath(std::move(executablePath))
{
    connect(&m_instance, &SingleInstance::requestReceived, this, &GuiStartupHost::onRequest);
}

GuiStartupHost::~GuiStartupHost() = default;

FileTypeRegistry& GuiStartupHost::fileTypes()
{
    return m_platform.fileTypes;
}

QString GuiStartupHost::executablePath() const
{
    return m_executablePath;
}

std::unique_ptr<Databases> GuiStartupHost::openDatabases()
{
    const QString folder =
        DataFolder::locate(m_programFolder, DataFolder::installedTemplateFolder(m_programFolder));
    return std::make_unique<Databases>(folder);
}

bool GuiStartupHost::previousInstanceRunning() const
{
    return m_previousInstance;
}

bool GuiStartupHost::ActivatePreviousInstance(const QString& commandLine)
{
    return m_instance.sendToPrimary(SingleInstance::requestFor(commandLine));
}

bool GuiStartupHost::takeOverFromPreviousInstance()
{
    if (!m_instance.tryLock())
        return false;
    m_previousInstance = false;
    listen();
    return true;
}

bool GuiStartupHost::showImportWindow(Databases& databases, const QString& fileName)
{
    m_databases = &databases;
    return frmKeyUpdate::importFile(databases, m_platform, fileName, nullptr);
}

void GuiStartupHost::showMainWindow(Databases& databases)
{
    m_databases = &databases;
    m_mainWindow = std::make_unique<frmMain>(databases, m_platform);
    m_mainWindow->show();
}

void GuiStartupHost::reportStartupError(const QString& message)
{
    m_platform.messages.show(
        nullptr, MessageBoxRequest{QStringLiteral("Velloran cannot start.\n\n%1").arg(message),
                                   AppInfo::applicationTitle(), QMessageBox::Critical,
                                   QMessageBox::Ok, QMessageBox::Ok});
}

void GuiStartupHost::listen()
{
    QString error;
    // Without the rendezvous later starts cannot reach us; the program itself still works.
    if (!m_instance.listen(&error))
        qWarning("Later starts cannot reach this instance: %s", qUtf8Printable(error));
}

// A later start's request: the window comes forward and, for an update file, its import is
// offered over it. Started for an import only, a further file gets an import window of its own.
void GuiStartupHost::onRequest(const InstanceRequest& request)
{
    if (m_mainWindow) {
        bringToFront(m_mainWindow.get(), request.activationToken);
        if (request.kind == InstanceRequest::Kind::OpenFile)
            m_mainWindow->importUpdateFile(request.path);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QStringLiteral("frmKeyUpdate")) {
            bringToFront(window, request.activationToken);
            break;
        }
    }
    if (request.kind == InstanceRequest::Kind::OpenFile && m_databases)
        frmKeyUpdate::importFile(*m_databases, m_platform, request.path, nullptr);
}

void GuiStartupHost::bringToFront(QWidget* window, const QByteArray& activationToken)
{
    if (!activationToken.isEmpty()) {
        // Qt's platform plugins read these when asking the window manager for focus.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
        qputenv("DESKTOP_STARTUP_ID", activationToken);
    }
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

int runVelloran(GuardedApplication& app, SingleInstance& instance, bool previousInstance,
                const QString& commandLine)
{
    QApplication::setWindowIcon(Artwork::programIcon());
    const QFileInfo executable(QApplication::applicationFilePath());
    SystemPlatform system(executable.completeBaseName());
    // An error that escaped an event handler is told with the program's own message boxes, for
    // as long as they exist.
    struct EscapedErrors {
        GuardedApplication& app;
        ~EscapedErrors() { app.setReporter({}); }
    } escapedErrors{app};
    app.setReporter([&messages = system.platform().messages](const QString& text) {
        messages.show(QApplication::activeWindow(),
                      MessageBoxRequest{text, AppInfo::applicationTitle(), QMessageBox::Critical,
                                        QMessageBox::Ok, QMessageBox::Ok});
    });
    // Declared before the host so that the windows, which the host owns, close before the
    // databases they use.
    StartResult result;
    GuiStartupHost host(system.platform(), instance, previousInstance,
                        QApplication::applicationDirPath(), executable.absoluteFilePath());
    if (!previousInstance)
        host.listen();

    result = StartApplication(host, commandLine);
    // For the start-up benchmark (bench/startup.cpp): with VELLORAN_TIME_FIRST_PAINT set, the
    // moment the main window was first painted goes to standard output and the program ends.
    std::optional<AfterFirstPaint> timed;
    if (result.outcome == StartOutcome::MainWindowShown && host.mainWindow() &&
        qEnvironmentVariableIsSet("VELLORAN_TIME_FIRST_PAINT"))
        timed.emplace(*host.mainWindow(), printTimeAndQuit);
    switch (result.outcome) {
    case StartOutcome::MainWindowShown:
    case StartOutcome::ImportWindowShown:
        return app.exec();
    case StartOutcome::DatabaseFailed:
        return 1;
    case StartOutcome::HandedOver:
    case StartOutcome::NothingShown:
        break;
    }
    return 0;
}
