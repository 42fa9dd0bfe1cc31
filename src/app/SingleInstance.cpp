#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Reads the frame at the start of `bytes` if it has fully arrived; bytes after it are ignored.
ReadResult readFrame(const QByteArray& bytes, InstanceRequest& request)
{
    if (bytes.size() < qsizetype(sizeof(quint32)))
        return ReadResult::Incomplete;
    // QDataStream writes the size big-endian.
    const quint32 size = qFromBigEndian<quint32>(bytes.constData());
    if (size > kMaxPayload)
        return ReadResult::Invalid;
    if (bytes.size() - qsizetype(sizeof(quint32)) < qsizetype(size))
        return ReadResult::Incomplete;
    auto decoded = decodePayload(bytes.mid(sizeof(quint32), size));
    if (!decoded)
        return ReadResult::Invalid;
    request = std::move(*decoded);
    return ReadResult::Complete;
}

// A file descriptor, closed when it goes.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {}
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    Q_DISABLE_COPY(FileDescriptor)
    ~FileDescriptor() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset()
    {
        // A socket being let go: there is nothing to do if closing it fails.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

std::optional<sockaddr_un> socketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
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

// The running instance's listening socket and the connections of later starts, each read
// without blocking until its request has arrived.
class SingleInstance::Server final : public QObject {
public:
    Server(SingleInstance& owner, FileDescriptor listener, QByteArray path)
        : m_owner(owner)
        , m_listener(std::move(listener))
        , m_path(std::move(path))
        , m_notifier(m_listener.get(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Server::acceptConnections);
    }
    Q_DISABLE_COPY_MOVE(Server)
    ~Server() override
    {
        m_notifier.setEnabled(false);
        // The socket file is ours while we hold the lock; without it nobody can reach us anyway.
        ::unlink(m_path.constData());
    }

private:
    struct Client {
        FileDescriptor fd;
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };

    void acceptConnections()
    {
        for (;;) {
            FileDescriptor fd(
                ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!fd) {
                if (errno == EINTR)
                    continue;
                return; // none waiting (EAGAIN), or one that gave up already
            }
            const int descriptor = fd.get();
            auto client = std::make_unique<Client>(Client{std::move(fd), nullptr, {}});
            client->notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
            Client* const raw = client.get();
            connect(raw->notifier.get(), &QSocketNotifier::activated, this,
                    [this, raw] { readFrom(raw); });
            m_clients.push_back(std::move(client));
        }
    }

    // One request per connection: the connection is closed before the request is handed on, so
    // that a receiver may even destroy the instance.
    void readFrom(Client* client)
    {
        bool ended = false;
        char chunk[4096];
        for (;;) {
            const ssize_t count = ::read(client->fd.get(), chunk, sizeof chunk);
            if (count > 0) {
                client->received.append(chunk, count);
                if (client->received.size() > qsizetype(sizeof(quint32) + kMaxPayload))
                    break;
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            ended = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        InstanceRequest request;
        const ReadResult result = readFrame(client->received, request);
        if (result == ReadResult::Incomplete && !ended)
            return;
        drop(client);
        if (result == ReadResult::Complete)
            Q_EMIT m_owner.requestReceived(request);
    }

    void drop(Client* client)
    {
        client->notifier->setEnabled(false);
        // Its notifier may be the one whose signal is being delivered: deleted once it returns.
        client->notifier.release()->deleteLater();
        const auto it = std::find_if(m_clients.begin(), m_clients.end(),
                                     [client](const auto& each) { return each.get() == client; });
        if (it != m_clients.end())
            m_clients.erase(it);
    }

    SingleInstance& m_owner;
    FileDescriptor m_listener;
    QByteArray m_path;
    QSocketNotifier m_notifier;
    std::vector<std::unique_ptr<Client>> m_clients;
};

SingleInstance::SingleInstance(QString runtimeDir, QString key, QObject* parent)
    : QObject(parent)
    , m_runtimeDir(QDir::cleanPath(QDir(std::move(runtimeDir)).absolutePath()))
    // Keep runtimeDir + key short: the whole path must fit sockaddr_un::sun_path (107
    // characters).
    , m_socketPath(m_runtimeDir + u'/' + key + ".socket"_L1)
    , m_lock(m_runtimeDir + u'/' + key + ".lock"_L1)
{
    // Age says nothing about whether the holder lives; only a dead holder makes the lock stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // Close first: closing removes the socket file, which after unlocking might belong to the
    // next primary.
    m_server.reset();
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
    if (m_server)
        return true;
    const QByteArray path = QFile::encodeName(m_socketPath);
    if (path.size() > kMaxSocketPath)
        return fail(u"The socket path %1 is %2 bytes long; the system allows %3."_s.arg(
            m_socketPath, QString::number(path.size()), QString::number(kMaxSocketPath)));

    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener)
        return fail(systemError("Cannot create a socket"));
    // Bound in a fresh owner-only folder, made owner-only itself and only then moved into place,
    // so that no other user can connect even for a moment. The move replaces a socket file left
    // by a holder that died: we hold the lock, so it is not anybody's now.
    QByteArray folder = QFile::encodeName(m_runtimeDir) + "/.XXXXXX";
    if (!::mkdtemp(folder.data()))
        return fail(systemError("Cannot create a folder for the socket"));
    const QByteArray bound = folder + "/s";
    const auto cleanUp = [&] {
        // Leftovers of a failed attempt; each may already be gone.
        ::unlink(bound.constData());
        ::rmdir(folder.constData());
    };
    const std::optional<sockaddr_un> address = socketAddress(bound);
    if (!address) {
        cleanUp();
        return fail(u"The socket folder's path is too long."_s);
    }
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
            0 ||
        ::chmod(bound.constData(), S_IRUSR | S_IWUSR) != 0 ||
        ::listen(listener.get(), SOMAXCONN) != 0 ||
        ::rename(bound.constData(), path.constData()) != 0) {
        const QString error = systemError("Cannot listen for later starts");
        cleanUp();
        return fail(error);
    }
    cleanUp();
    m_server = std::make_unique<Server>(*this, std::move(listener), path);
    return true;
}

bool SingleInstance::sendToPrimary(const InstanceRequest& request,
                                   std::chrono::milliseconds timeout)
{
    const std::optional<sockaddr_un> address = socketAddress(QFile::encodeName(m_socketPath));
    if (!address)
        return false;
    const QByteArray frame = encodeFrame(request);
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!socket)
            return false;
        // Bounds both a connection that waits for room in a full backlog and the writes.
        const qint64 remaining = std::max<qint64>(deadline.remainingTime(), 1);
        const timeval limit{time_t(remaining / 1000), suseconds_t(remaining % 1000 * 1000)};
        if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0)
            return false;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address),
                      sizeof *address) == 0) {
            for (qsizetype written = 0; written < frame.size();) {
                // MSG_NOSIGNAL: a primary that hung up must not end this process with SIGPIPE.
                const ssize_t count = ::send(socket.get(), frame.constData() + written,
                                             size_t(frame.size() - written), MSG_NOSIGNAL);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    return false;
                written += count;
            }
            // Written into the primary's socket: it is the primary's to read from here.
            return true;
        }
        // Missing or refused: the holder may still be starting up, with the lock but not
        // listening yet.
        if (deadline.remainingTimeAsDuration() <= kRetryInterval)
            return false;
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
