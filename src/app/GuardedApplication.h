#pragma once

#include <QApplication>

#include <functional>

// The application object with a last guard around every event handler. Handlers catch what they
// expect where the user acted; anything that still escapes one would otherwise end the process
// and lose what the user typed. It is logged and told to the user instead, and the program goes
// on with the next event.
class GuardedApplication final : public QApplication {
    Q_OBJECT
public:
    using Reporter = std::function<void(const QString& message)>;

    GuardedApplication(int& argc, char** argv);

    // Tells the user what escaped (a message box once the program's dialogs exist); until one is
    // set, the log line is all.
    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    bool notify(QObject* receiver, QEvent* event) override;

    // The text the user is shown for an escaped error whose own message is `what`.
    static QString messageFor(const QString& what);

private:
    void report(const QObject* receiver, const QString& what) noexcept;

    Reporter m_reporter;
    bool m_reporting = false;
};
