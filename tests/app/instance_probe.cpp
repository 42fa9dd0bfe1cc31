// Test helper: starts like the program does and reports which role it got.
//   instance_probe <runtimeDir> <key> <holdMs> [quitAfterRequests]
// Primary: prints "primary" (or "primary (takeover)"), stays up holdMs ms or until
// quitAfterRequests requests have arrived, then prints "received N".
// Secondary: prints "secondary delivered".
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: instance_probe <runtimeDir> <key> <holdMs> [quitAfterRequests]\n",
                   stderr);
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const bool locked = instance.tryLock(); // before the application object, as the program does
    QCoreApplication app(argc, argv);
    const int holdMs = QByteArray(argv[3]).toInt();
    const int quitAfter = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    QTextStream out(stdout);

    bool takeover = false;
    if (!locked) {
        if (instance.sendToPrimary(SingleInstance::requestFor(QString()))) {
            out << "secondary delivered" << Qt::endl;
            return 0;
        }
        // Neither reachable nor locked by a live process: the holder died.
        if (!instance.tryLock()) {
            out << "secondary failed" << Qt::endl;
            return 1;
        }
        takeover = true;
    }

    QString error;
    if (!instance.listen(&error)) {
        out << "listen failed: " << error << Qt::endl;
        return 1;
    }
    out << (takeover ? "primary (takeover)" : "primary") << Qt::endl;

    int received = 0;
    QObject::connect(&instance, &SingleInstance::requestReceived, &app, [&] {
        ++received;
        if (received == quitAfter)
            QCoreApplication::quit();
    });
    QTimer::singleShot(holdMs, &app, &QCoreApplication::quit);
    const int rc = QCoreApplication::exec();
    out << "received " << received << Qt::endl;
    return rc;
}
