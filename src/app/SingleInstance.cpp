#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>

#include <optional>
#include <thread>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Frame: quint32 payload size, then the payload (magic, kind, path, token); all QDataStream.
constexpr quint32 kMagic = 0x564C524E; // "VLRN"
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// A path and a token are far below this; anything bigger is not one of ours.
constexpr quint32 kMaxPayload = 64 * 1024;
// sockaddr_un::sun_path holds 108 bytes including the terminating NUL.
constexpr qsizetype kMaxSocketPath = 107;
constexpr auto kRetryInterval = std::chrono::milliseconds(50);

QByteArray encodeFrame(const InstanceRequest& request)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << kMagic << static_cast<quint8>(request.kind) << request.path
            << request.activationToken;
    }
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << static_cast<quint32>(payload.size());
    out.writeRawData(payload.constData(), static_cast<int>(payload.size()));
    return frame;
}

std::optional<InstanceRequest> decodePayload(const QByteArray& payload)
{
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint8 kind = 0;
    InstanceRequest request;
    in >> magic >> kind >> request.path >> request.activationToken;
    if (in.status() != QDataStream::Ok || !in.atEnd() || magic != kMagic)
        return std::nullopt;
    switch (static_cast<InstanceRequest::Kind>(kind)) {
    case InstanceRequest::Kind::Activate:
    case InstanceRequest::Kind::OpenFile:
        request.kind = static_cast<InstanceRequest::Kind>(kind);
        return request;
    }
    return std::nullopt;
}

enum class ReadResult { Incomplete, Invalid, Complete };

// Reads one frame if it has fully arrived; leaves a partial one in the socket for the next call.
ReadResult readFrame(QLocalSocket& socket, InstanceRequest& request)
{
    QDataStream in(&socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok) {
        in.rollbackTransaction();
        return ReadResult::Incomplete;
    }
    if (size > kMaxPayload) {
        in.abortTransaction();
        return ReadResult::Invalid;
    }
    QByteArray payload(static_cast<qsizetype>(size), Qt::Uninitialized);
    // A short read marks the stream ReadPastEnd, which makes the commit below roll back.
    in.readRawData(payload.data(), static_cast<int>(size));
    if (!in.commitTransaction())
        return ReadResult::Incomplete;
    auto decoded = decodePayload(payload);
    if (!decoded)
        return ReadResult::Invalid;
    request = std::move(*decoded);
    return ReadResult::Complete;
}

// Creates the folder owner-only when missing; an existing one (e.g. XDG_RUNTIME_DIR) is left as is.
bool ensureDir(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // Another start may create it at the same moment: that is fine as long as it exists afterwards.
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(path).isDir();
}

} // namespace

SingleInstance::SingleInstance(QString runtimeDir, QString key, QObject* parent)
    : QObject(parent)
    , m_runtimeDir(QDir::cleanPath(QDir(std::move(runtimeDir)).absolutePath()))
    // Absolute, so QLocalServer does not place it under the temp folder. Keep runtimeDir + key
    // short: the whole path must fit sockaddr_un::sun_path (107 characters).
    , m_socketPath(m_runtimeDir + u'/' + key + ".socket"_L1)
    , m_lock(m_runtimeDir + u'/' + key + ".lock"_L1)
{
    // Age says nothing about whether the holder lives; only a dead holder makes the lock stale.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    // Close first: close() removes the socket file, which after unlocking might belong to the
    // next primary.
    m_server.close();
    m_lock.unlock();
}

QString SingleInstance::defaultRuntimeDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

QString SingleInstance::defaultKey(const QString& applicationTitle)
{
    // Bounded so that the socket path stays within sun_path even under a longish runtime folder.
    constexpr qsizetype kMaxTitle = 32;
    QString key = applicationTitle.left(kMaxTitle);
    for (QChar& c : key) {
        const char16_t u = c.unicode();
        const bool safe = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                          (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' || u == u'.';
        if (!safe)
            c = u'_';
    }
    return key + u'-' + QString::number(::getuid());
}

bool SingleInstance::tryLock()
{
    if (m_lock.isLocked())
        return true;
    if (!ensureDir(m_runtimeDir)) {
        qWarning("SingleInstance: cannot create %s", qUtf8Printable(m_runtimeDir));
        return false;
    }
    if (m_lock.tryLock(std::chrono::milliseconds(0)))
        return true;
    if (m_lock.error() != QLockFile::LockFailedError)
        qWarning("SingleInstance: cannot create lock file %s (error %d)",
                 qUtf8Printable(m_lock.fileName()), static_cast<int>(m_lock.error()));
    return false;
}

bool SingleInstance::isPrimary() const
{
    return m_lock.isLocked();
}

bool SingleInstance::listen(QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_lock.isLocked())
        return fail(u"Not the running instance: the lock is not held."_s);
    if (m_server.isListening())
        return true;
    const qsizetype encodedLength = QFile::encodeName(m_socketPath).size();
    if (encodedLength > kMaxSocketPath)
        return fail(u"The socket path %1 is %2 bytes long; the system allows %3."_s.arg(
            m_socketPath, QString::number(encodedLength), QString::number(kMaxSocketPath)));
    // We hold the lock, so a socket file left here belongs to a holder that died. The result is not
    // needed: if it could not be removed, listen() fails and says why.
    QLocalServer::removeServer(m_socketPath);
    // Qt binds the socket in a fresh owner-only folder and moves it into place only once it is
    // owner-only itself, so no other user can connect even for a moment.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_socketPath))
        return fail(m_server.errorString());
    return true;
}

bool SingleInstance::sendToPrimary(const InstanceRequest& request,
                                   std::chrono::milliseconds timeout)
{
    const QByteArray frame = encodeFrame(request);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        // Missing or refused fails at once; a full backlog waits.
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            if (socket.write(frame) != frame.size())
                return false;
            while (socket.bytesToWrite() > 0) {
                if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
                    return false;
            }
            // Written into the primary's socket: it is the primary's to read from here.
            socket.disconnectFromServer();
            return true;
        }
        if (deadline.remainingTimeAsDuration() <= kRetryInterval)
            return false;
        // The holder may still be starting up: it has the lock but is not listening yet.
        std::this_thread::sleep_for(kRetryInterval);
    }
}

InstanceRequest SingleInstance::requestFor(const QString& commandLine)
{
    InstanceRequest request;
    if (!commandLine.isEmpty()) {
        request.kind = InstanceRequest::Kind::OpenFile;
        request.path = commandLine;
    }
    // Wayland launchers set XDG_ACTIVATION_TOKEN, X11 ones DESKTOP_STARTUP_ID.
    request.activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    if (request.activationToken.isEmpty())
        request.activationToken = qgetenv("DESKTOP_STARTUP_ID");
    return request;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // A child of the server; deleted on disconnect so that clients do not pile up.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    InstanceRequest request;
    const ReadResult result = readFrame(*socket, request);
    if (result == ReadResult::Incomplete)
        return;
    // One request per connection: close it before emitting, so a receiver may even destroy us.
    disconnect(socket, nullptr, this, nullptr);
    if (result == ReadResult::Invalid)
        socket->abort();
    else
        socket->disconnectFromServer();
    socket->deleteLater();
    if (result == ReadResult::Complete)
        Q_EMIT requestReceived(request);
}
