#include "app/GuardedApplication.h"

#include <cstdio>
#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report(receiver, QString::fromUtf8(error.what()));
    } catch (...) {
        report(receiver, QStringLiteral("an error of unknown kind."));
    }
    return false;
}

QString GuardedApplication::messageFor(const QString& what)
{
    return QStringLiteral("Something went wrong, and Velloran stopped what it was doing. It goes "
                          "on working; what was not saved is still in its window.\n\n%1")
        .arg(what);
}

void GuardedApplication::report(const QObject* receiver, const QString& what) noexcept
{
    try {
        qCritical("An event handler of %s \"%s\" let an error escape: %s",
                  receiver ? receiver->metaObject()->className() : "no object",
                  receiver ? qUtf8Printable(receiver->objectName()) : "", qUtf8Printable(what));
        // The message box runs an event loop of its own; an error escaping there is logged only.
        if (!m_reporter || m_reporting)
            return;
        m_reporting = true;
        m_reporter(messageFor(what));
        m_reporting = false;
    } catch (...) {
        m_reporting = false;
        // Nothing is left to tell the user with; the log line above was written.
        std::fputs("Velloran: an error escaped while another was being reported\n", stderr);
    }
}
