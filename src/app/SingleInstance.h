#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalSocket;

// What a later start asks of the running instance.
struct InstanceRequest {
    // The values travel between processes: never renumber them.
    enum class Kind { Activate = 0, OpenFile = 1 };

    Kind kind = Kind::Activate;
    QString path; // the update file's path for OpenFile (the whole command line, as given)
    // DESKTOP_STARTUP_ID / XDG_ACTIVATION_TOKEN of the later start, so the window manager lets the
    // running instance take focus.
    QByteArray activationToken;

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// Keeps one instance per user: the first start holds a lock file and listens on a local socket
// that only its user may reach; a later start hands its request to it and exits.
//
// Typical use in main(), before QApplication exists:
//     SingleInstance instance(SingleInstance::defaultRuntimeDir(), SingleInstance::defaultKey(t));
//     const bool primary = instance.tryLock();
//     QApplication app(argc, argv);
//     if (!primary && instance.sendToPrimary(SingleInstance::requestFor(cmdLine)))
//         return 0;
//     if (!primary && !instance.tryLock()) // neither reachable nor lockable: give up
//         ...
//     instance.listen(&error);
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // runtimeDir: folder for the lock file and the socket; key: a file-name-safe base name.
    SingleInstance(QString runtimeDir, QString key, QObject* parent = nullptr);
    ~SingleInstance() override; // closes the server, then releases the lock

    // The per-user defaults: QStandardPaths::RuntimeLocation (XDG_RUNTIME_DIR) and
    // "<applicationTitle>-<uid>" made file-name safe. Usable before QCoreApplication exists.
    static QString defaultRuntimeDir();
    static QString defaultKey(const QString& applicationTitle);

    // Takes the lock if free, or if its holder has died. Needs no event loop; safe before
    // QCoreApplication. Creates the runtime folder (owner-only) when missing.
    [[nodiscard]] bool tryLock();
    bool isPrimary() const; // true while this object holds the lock

    // Primary only (needs QCoreApplication): start listening. False with an error text on failure.
    [[nodiscard]] bool listen(QString* error);

    // Secondary: connect (retrying up to `timeout` while the primary comes up), send, wait until
    // written. Blocking; needs no event loop. True when delivered to the primary's socket (it is
    // then the primary's to read, even if this process exits at once).
    [[nodiscard]] bool sendToPrimary(const InstanceRequest& request,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(2));

    // A request for this process: Activate when commandLine is empty, else OpenFile with it; the
    // activation token read from the environment.
    static InstanceRequest requestFor(const QString& commandLine);

Q_SIGNALS:
    void requestReceived(const InstanceRequest& request);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString m_runtimeDir;
    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};
