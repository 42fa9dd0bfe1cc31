#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

char* toString(const InstanceRequest& request)
{
    return QTest::toString(u"{kind %1, path \"%2\", token \"%3\"}"_s.arg(
        QString::number(static_cast<int>(request.kind)), request.path,
        QString::fromUtf8(request.activationToken)));
}

namespace {

using Kind = InstanceRequest::Kind;

const QString kKey = u"velloran-test"_s;
// The wire format is shared by every installed version that may meet at runtime, so the tests
// build frames by hand instead of through the code under test.
constexpr quint32 kMagic = 0x564C524E;
// Liveness limit for child processes, not a timing expectation.
constexpr int kProcessTimeoutMs = 60'000;

QString socketPath(const QString& folder)
{
    return folder + u'/' + kKey + u".socket"_s;
}

QByteArray payload(quint32 magic, quint8 kind, const QString& path, const QByteArray& token)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << magic << kind << path << token;
    return bytes;
}

QByteArray framed(const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << static_cast<quint32>(payload.size());
    out.writeRawData(payload.constData(), static_cast<int>(payload.size()));
    return bytes;
}

InstanceRequest received(const QSignalSpy& spy, qsizetype index = 0)
{
    return spy.at(index).at(0).value<InstanceRequest>();
}

// The running instance of a test, with a record of each request that reaches it.
struct Primary {
    explicit Primary(const QString& folder)
        : instance(folder, kKey)
    {}

    // Takes the lock and listens, as the program's first start does; false, with the reason
    // logged, when either fails.
    [[nodiscard]] bool start()
    {
        if (!instance.tryLock()) {
            qWarning("The instance lock is held by another");
            return false;
        }
        QString error;
        if (!instance.listen(&error)) {
            qWarning("Cannot listen: %s", qUtf8Printable(error));
            return false;
        }
        return true;
    }

    SingleInstance instance;
    QSignalSpy requests{&instance, &SingleInstance::requestReceived};
};

// A later start in `folder`: finds the lock taken and hands `request` to the running instance.
bool sendFromLaterStart(const QString& folder, const InstanceRequest& request)
{
    SingleInstance later(folder, kKey);
    return !later.tryLock() && later.sendToPrimary(request);
}

// Qt's own local socket, connected to the running instance in `folder`: a later start that sends
// bytes of the test's choosing.
bool connectRaw(QLocalSocket& client, const QString& folder)
{
    client.connectToServer(socketPath(folder));
    return client.waitForConnected(kProcessTimeoutMs);
}

// Starts the probe program (instance_probe.cpp) on `folder`, after its folder and key arguments.
void startProbe(QProcess& probe, const QString& folder, const QStringList& arguments)
{
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(INSTANCE_PROBE), QStringList{folder, kKey} + arguments);
}

// Sets or clears an environment variable for the lifetime of the guard.
class EnvGuard final {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        set(value.isEmpty() ? std::nullopt : std::optional(value));
    }
    ~EnvGuard() { set(m_had ? std::optional(m_old) : std::nullopt); }
    Q_DISABLE_COPY_MOVE(EnvGuard)

private:
    void set(const std::optional<QByteArray>& value)
    {
        // Both only fail on out-of-memory or an invalid name, neither of which applies here.
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestSingleInstance final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lockIsExclusivePerKey();
    void createsMissingRuntimeDirOwnerOnly();
    void socketIsOwnerOnlyAndGoesWithTheInstance();
    void requestArrives_data();
    void requestArrives();
    void sendWithoutListeningPrimaryFails_data();
    void sendWithoutListeningPrimaryFails();
    void badFrameIsDropped_data();
    void badFrameIsDropped();
    void frameArrivingByteByByte();
    void lockOfKilledHolderIsTakenOver();
    void simultaneousStartsGiveOnePrimary();
    void requestFor_data();
    void requestFor();
    void defaultKey_data();
    void defaultKey();

private:
    // The test's own folder for the lock and the socket.
    QString folder() const { return m_folder->path(); }

    std::optional<QTemporaryDir> m_folder;
};

void TestSingleInstance::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
}

void TestSingleInstance::cleanup()
{
    m_folder.reset();
}

void TestSingleInstance::lockIsExclusivePerKey()
{
    auto first = std::make_unique<SingleInstance>(folder(), kKey);
    SingleInstance second(folder(), kKey);
    SingleInstance otherKey(folder(), kKey + u"-other"_s);

    QVERIFY(first->tryLock());
    QVERIFY(first->isPrimary());
    QVERIFY(!second.tryLock());
    QVERIFY(!second.isPrimary());
    QVERIFY(otherKey.tryLock());

    first.reset();
    QVERIFY(second.tryLock());
    QVERIFY(second.isPrimary());
}

void TestSingleInstance::createsMissingRuntimeDirOwnerOnly()
{
    const QString runtimeDir = folder() + u"/run/velloran"_s;
    SingleInstance instance(runtimeDir, kKey);

    QVERIFY(instance.tryLock());
    const QFileInfo info(runtimeDir);
    QVERIFY(info.isDir());
    QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSingleInstance::socketIsOwnerOnlyAndGoesWithTheInstance()
{
    // Even with a umask that lets everybody in, only the user may reach the socket.
    const mode_t previous = ::umask(0);
    {
        Primary primary(folder());
        const bool listening = primary.start();
        ::umask(previous);
        QVERIFY(listening);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(socketPath(folder())).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        // Whether the owner's execute bit is set too says nothing about who may connect.
        QCOMPARE(status.st_mode & (S_IRUSR | S_IWUSR), mode_t(S_IRUSR | S_IWUSR));
        QCOMPARE(status.st_mode & (S_IRWXG | S_IRWXO), mode_t(0));
        // Nothing but the lock and the socket: the folder it was bound in is gone.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot),
                 (QStringList{kKey + u".lock"_s, kKey + u".socket"_s}));
    }
    QVERIFY(QDir(folder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot));
}

void TestSingleInstance::requestArrives_data()
{
    QTest::addColumn<InstanceRequest>("request");

    QTest::newRow("activate with token") << InstanceRequest{Kind::Activate, {}, "wm-token_TIME42"};
    QTest::newRow("activate without token") << InstanceRequest{Kind::Activate, {}, {}};
    QTest::newRow("open file") << InstanceRequest{
        Kind::OpenFile, u"\"/home/zoë/Träume 2024/it's \"new\".vdu\" --quiet ✓"_s, "x11-id"};
}

void TestSingleInstance::requestArrives()
{
    QFETCH(const InstanceRequest, request);
    Primary primary(folder());
    QVERIFY(primary.start());

    QVERIFY(sendFromLaterStart(folder(), request));

    QTRY_COMPARE(primary.requests.count(), 1);
    QCOMPARE(received(primary.requests), request);
}

void TestSingleInstance::sendWithoutListeningPrimaryFails_data()
{
    QTest::addColumn<bool>("lockHeld");

    QTest::newRow("nobody running") << false;
    QTest::newRow("holder not listening yet") << true;
}

void TestSingleInstance::sendWithoutListeningPrimaryFails()
{
    QFETCH(const bool, lockHeld);
    SingleInstance holder(folder(), kKey);
    if (lockHeld)
        QVERIFY(holder.tryLock());

    SingleInstance secondary(folder(), kKey);
    QVERIFY(!secondary.sendToPrimary(InstanceRequest{}, std::chrono::milliseconds(300)));
}

void TestSingleInstance::badFrameIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = payload(kMagic, 0, {}, "token");
    QTest::newRow("plain text") << QByteArray("hello, is anybody there?\n");
    QTest::newRow("wrong magic") << framed(payload(0xDEADBEEF, 0, {}, "token"));
    QTest::newRow("unknown kind") << framed(payload(kMagic, 7, u"/tmp/x"_s, "token"));
    QTest::newRow("payload cut short") << framed(good.left(good.size() - 2));
    QTest::newRow("trailing bytes") << framed(good + "junk");
    QTest::newRow("oversized frame") << framed(QByteArray(1024 * 1024, 'x')).left(4096);
    // magic, kind, a UTF-16 string of 3 bytes (UTF-16 needs an even count), null token
    QTest::newRow("odd string length")
        << framed(QByteArray::fromHex("564C524E 01 00000003 414243 FFFFFFFF"));
}

void TestSingleInstance::badFrameIsDropped()
{
    QFETCH(const QByteArray, bytes);
    Primary primary(folder());
    QVERIFY(primary.start());

    QLocalSocket intruder;
    QVERIFY(connectRaw(intruder, folder()));
    QCOMPARE(intruder.write(bytes), bytes.size());
    QVERIFY(intruder.flush());
    // The primary hangs up instead of waiting for more.
    QTRY_COMPARE(intruder.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(primary.requests.count(), 0);

    const InstanceRequest request{Kind::OpenFile, u"/tmp/after.vdu"_s, "t"};
    QVERIFY(sendFromLaterStart(folder(), request));
    QTRY_COMPARE(primary.requests.count(), 1);
    QCOMPARE(received(primary.requests), request);
}

void TestSingleInstance::frameArrivingByteByByte()
{
    Primary primary(folder());
    QVERIFY(primary.start());

    const InstanceRequest request{Kind::OpenFile, u"/srv/Träume/update 1.vdu"_s, "tok"};
    const QByteArray bytes = framed(payload(kMagic, 1, request.path, request.activationToken));
    QLocalSocket client;
    QVERIFY(connectRaw(client, folder()));
    for (const char byte : bytes) {
        QCOMPARE(primary.requests.count(), 0);
        QCOMPARE(client.write(&byte, 1), 1);
        QVERIFY(client.waitForBytesWritten(kProcessTimeoutMs));
        // Let the primary see each byte on its own.
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(primary.requests.count(), 1);
    QCOMPARE(received(primary.requests), request);
}

void TestSingleInstance::lockOfKilledHolderIsTakenOver()
{
    QProcess holder;
    startProbe(holder, folder(), {u"600000"_s});
    QVERIFY2(holder.waitForStarted(kProcessTimeoutMs), qPrintable(holder.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), kProcessTimeoutMs);
    QCOMPARE(holder.readLine(), QByteArray("primary\n"));

    Primary primary(folder());
    QVERIFY(!primary.instance.tryLock());
    holder.kill();
    QVERIFY(holder.waitForFinished(kProcessTimeoutMs));

    // Lock file and socket file are both left behind; the new primary must get past both.
    QVERIFY(primary.start());
    QVERIFY(sendFromLaterStart(folder(), InstanceRequest{}));
    QTRY_COMPARE(primary.requests.count(), 1);
}

void TestSingleInstance::simultaneousStartsGiveOnePrimary()
{
    constexpr int kStarts = 20;
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < kStarts; ++i) {
        auto& probe = probes.emplace_back(std::make_unique<QProcess>());
        // The primary quits once every other start has reached it.
        startProbe(*probe, folder(),
                   {QString::number(kProcessTimeoutMs), QString::number(kStarts - 1)});
    }
    QStringList lines;
    for (const auto& probe : probes) {
        QVERIFY2(probe->waitForFinished(2 * kProcessTimeoutMs), qPrintable(probe->errorString()));
        QCOMPARE(probe->exitStatus(), QProcess::NormalExit);
        lines += QString::fromUtf8(probe->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    lines.sort();

    QStringList expected{u"primary"_s, u"received %1"_s.arg(kStarts - 1)};
    for (int i = 0; i < kStarts - 1; ++i)
        expected += u"secondary delivered"_s;
    expected.sort();
    QCOMPARE(lines, expected);
}

void TestSingleInstance::requestFor_data()
{
    QTest::addColumn<QByteArray>("xdgActivationToken");
    QTest::addColumn<QByteArray>("desktopStartupId");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<InstanceRequest>("expected");

    QTest::newRow("plain start") << QByteArray() << QByteArray() << QString()
                                 << InstanceRequest{Kind::Activate, {}, {}};
    QTest::newRow("X11 launcher, update file")
        << QByteArray() << QByteArray("x11_TIME1") << u"/tmp/my update.vdu"_s
        << InstanceRequest{Kind::OpenFile, u"/tmp/my update.vdu"_s, "x11_TIME1"};
    QTest::newRow("Wayland launcher") << QByteArray("wl-token") << QByteArray() << QString()
                                      << InstanceRequest{Kind::Activate, {}, "wl-token"};
}

void TestSingleInstance::requestFor()
{
    QFETCH(const QByteArray, xdgActivationToken);
    QFETCH(const QByteArray, desktopStartupId);
    QFETCH(const QString, commandLine);
    QFETCH(const InstanceRequest, expected);
    const EnvGuard xdg("XDG_ACTIVATION_TOKEN", xdgActivationToken);
    const EnvGuard x11("DESKTOP_STARTUP_ID", desktopStartupId);

    QCOMPARE(SingleInstance::requestFor(commandLine), expected);
}

void TestSingleInstance::defaultKey_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expectedPrefix");

    QTest::newRow("plain") << u"Velloran"_s << u"Velloran"_s;
    QTest::newRow("separators and spaces") << u"Dream / Journal"_s << u"Dream___Journal"_s;
    QTest::newRow("non-ASCII") << u"Träume"_s << u"Tr_ume"_s;
}

void TestSingleInstance::defaultKey()
{
    QFETCH(const QString, title);
    QFETCH(const QString, expectedPrefix);

    QCOMPARE(SingleInstance::defaultKey(title),
             expectedPrefix + u'-' + QString::number(::getuid()));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
