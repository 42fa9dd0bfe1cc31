#pragma once

#include "app/StartApplication.h"
#include "platform/Platform.h"

#include <QPointer>

#include <memory>

class GuardedApplication;
class QWidget;
class SingleInstance;
struct InstanceRequest;
class frmMain;

// Start-up on the real desktop: opens the databases from the data folder, talks to the running
// instance, shows the windows and brings them forward when a later start asks.
class GuiStartupHost final : public QObject, public StartupHost {
    Q_OBJECT
public:
    // `previousInstance`: the instance lock was held by another process when this one started.
    GuiStartupHost(Platform platform, SingleInstance& instance, bool previousInstance,
                   QString programFolder, QString executablePath, QObject* parent = nullptr);
    ~GuiStartupHost() override;
    Q_DISABLE_COPY_MOVE(GuiStartupHost)

    FileTypeRegistry& fileTypes() override;
    QString executablePath() const override;
    std::unique_ptr<Databases> openDatabases() override;
    bool previousInstanceRunning() const override;
    bool ActivatePreviousInstance(const QString& commandLine) override;
    bool takeOverFromPreviousInstance() override;
    bool showImportWindow(Databases& databases, const QString& fileName) override;
    void showMainWindow(Databases& databases) override;
    void reportStartupError(const QString& message) override;

    // Starts answering later starts; call once this process is the running instance.
    void listen();
    frmMain* mainWindow() const { return m_mainWindow.get(); }

    // Restores `window` if minimised and brings it to the front, using the later start's
    // activation token so the window manager lets it take focus.
    static void bringToFront(QWidget* window, const QByteArray& activationToken);

private:
    void onRequest(const InstanceRequest& request);

    Platform m_platform;
    SingleInstance& m_instance;
    bool m_previousInstance;
    QString m_programFolder;
    QString m_executablePath;
    Databases* m_databases = nullptr; // set once start-up opened them
    std::unique_ptr<frmMain> m_mainWindow;
};

// Runs the program: start-up, then the event loop. Returns the process exit status.
int runVelloran(GuardedApplication& app, SingleInstance& instance, bool previousInstance,
                const QString& commandLine);
