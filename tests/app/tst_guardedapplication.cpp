/*
 * Checks that the application object logs each error escaping an event handler as a critical line
 * naming the widget's class and object name. It also checks that a message goes to the reporter
 * callback when one is set, and that events keep arriving afterwards. A database error, a standard
 * exception and a plain int each lead to their own text.
 */
#include "app/GuardedApplication.h"
#include "data/DbError.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

// The last guard around event handlers: an error that escapes one is logged and told to the
// user, and the program goes on with the next event instead of ending.
class TestGuardedApplication final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escapedErrorIsLoggedToldAndSurvived_data();
    void escapedErrorIsLoggedToldAndSurvived();
    void withoutReporterTheLogLineIsAll();

private:
    // qApp is the GuardedApplication made in main, so this downcast holds only while that object
    // lives.
    static GuardedApplication& app() { return *static_cast<GuardedApplication*>(qApp); }
};

void TestGuardedApplication::escapedErrorIsLoggedToldAndSurvived_data()
{
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("told");
    QTest::newRow("database error")
        << QStringLiteral("database")
        << QStringLiteral("Cannot read \"/tmp/Dreams.dll\": database disk image is malformed.");
    QTest::newRow("standard error") << QStringLiteral("standard") << QStringLiteral("bad step");
    QTest::newRow("anything else")
        << QStringLiteral("other") << QStringLiteral("an error of unknown kind.");
}

void TestGuardedApplication::escapedErrorIsLoggedToldAndSurvived()
{
    QFETCH(QString, thrown);
    QFETCH(QString, told);
    QStringList reports;
    app().setReporter([&](const QString& message) { reports.append(message); });

    QPushButton button;
    button.setObjectName(QStringLiteral("cmdSave"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, this, [&] {
        // Only the first click throws; the second must reach the handler and count, which shows
        // delivery went on after the guard caught the error.
        if (++clicks > 1)
            return;
        if (thrown == QStringLiteral("database"))
            throw DbError(told);
        if (thrown == QStringLiteral("standard"))
            throw std::runtime_error("bad step");
        throw 42;
    });
    // ignoreMessage both hides the expected critical line and fails the test if that line never
    // comes.
    QTest::ignoreMessage(QtCriticalMsg,
                         qUtf8Printable(QStringLiteral("An event handler of QPushButton "
                                                       "\"cmdSave\" let an error escape: %1")
                                            .arg(told)));
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(reports, QStringList{GuardedApplication::messageFor(told)});

    // Events keep being delivered.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    bool timerFired = false;
    QTimer::singleShot(0, this, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    // Cleared so the next test runs with no reporter set.
    app().setReporter({});
}

void TestGuardedApplication::withoutReporterTheLogLineIsAll()
{
    bool reached = false;
    QTimer::singleShot(0, this, [&] {
        reached = true;
        throw std::runtime_error("late");
    });
    // The pattern is anchored at the end, so the logged line must finish with the exception's own
    // text.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("escape: late$")));
    QTRY_VERIFY(reached);
}

// The guard is the application object itself, so this test makes its own instead of QTest's.
int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    TestGuardedApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
