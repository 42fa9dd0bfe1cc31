/*
 * Tests the web links and the update reminder against a fake platform that records opened
 * addresses, shown message boxes and stored settings, and that supplies a settable clock. Reminder
 * rows vary today's date and the stored date to check when the reminder asks, what it stores
 * afterwards and whether it opens the download page. Opener rows call each page method through a
 * member pointer while the fake browser either opens the address or refuses it. Help page rows lay
 * out files in a temporary program folder to check which local help page is chosen before the web
 * copy.
 */
#include "BuildInfo.h"
#include "fakes/FakePlatform.h"
#include "support/UpdateReminder.h"
#include "support/WebLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <tuple>

namespace {

using Opener = void (WebLinks::*)() const;

// The configured web address followed by `path`.
QUrl onSite(const QString& path)
{
    QString site = QString::fromUtf8(BuildInfo::webAddress);
    // Trailing slashes are dropped first so that joining with a path that starts with "/" gives
    // one slash; a site ending in "/" plus "/help" would otherwise give a double slash.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + path);
}

// Creates any missing parent folders, then writes a single doctype line so the page exists as a
// file; a failed QVERIFY here leaves only this helper, so callers check QTest::currentTestFailed
// afterwards.
void writeFile(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("<!DOCTYPE html>\n") > 0);
}

} // namespace

// Registering the pointer to a parameterless const WebLinks method lets it serve as a test data
// column read by QFETCH.
Q_DECLARE_METATYPE(Opener)

class tst_WebLinks final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reminder_data();
    void reminder();
    void reminderReportsDownloadPageNotOpened();
    void openers_data();
    void openers();
    void helpPage_data();
    void helpPage();
    void builtHelpPageIsFound();
};

void tst_WebLinks::reminder_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<bool>("opensDownload");

    const QDate today(2026, 12, 12);
    const QVariant todayText(QStringLiteral("2026-12-12"));
    const auto text = [](const char* date) {
        return QVariant(QString::fromLatin1(date));
    };
    const auto none = QMessageBox::NoButton;

    // A missing, empty or unreadable stored value is replaced by today's date without asking.
    QTest::newRow("first start") << today << QVariant() << none << false << todayText << false;
    QTest::newRow("empty value") << today << text("") << none << false << todayText << false;
    QTest::newRow("not a date") << today << text("garbage") << none << false << todayText << false;
    // A date 14 days before today stays quiet and keeps its value; from 15 days on, the user is
    // asked.
    QTest::newRow("14 days ago") << today << text("2026-11-28") << none << false
                                 << text("2026-11-28") << false;
    QTest::newRow("15 days ago, Yes")
        << today << text("2026-11-27") << QMessageBox::Yes << true << todayText << true;
    // Answering No still stores today's date, so the next question waits for another full span.
    QTest::newRow("15 days ago, No")
        << today << text("2026-11-27") << QMessageBox::No << true << todayText << false;
    // Dates ahead of today count the same way, so a stored date 15 days in the future also brings
    // the question.
    QTest::newRow("14 days ahead")
        << today << text("2026-12-26") << none << false << text("2026-12-26") << false;
    QTest::newRow("15 days ahead, No")
        << today << text("2026-12-27") << QMessageBox::No << true << todayText << false;
    // Calendar days, across a year end and a leap day.
    QTest::newRow("15 days across new year")
        << QDate(2027, 1, 5) << text("2026-12-21") << QMessageBox::No << true << text("2027-01-05")
        << false;
    // 2024 is a leap year, so 16 February to 1 March is 14 days and 15 February to 1 March is 15,
    // while 21 December 2026 to 5 January 2027 is 10 plus 5, also 15.
    QTest::newRow("14 days across 29 February")
        << QDate(2024, 3, 1) << text("2024-02-16") << none << false << text("2024-02-16") << false;
    QTest::newRow("15 days across 29 February")
        << QDate(2024, 3, 1) << text("2024-02-15") << QMessageBox::No << true << text("2024-03-01")
        << false;
}

void tst_WebLinks::reminder()
{
    QFETCH(QDate, today);
    QFETCH(QVariant, stored);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asks);
    QFETCH(QVariant, storedAfter);
    QFETCH(bool, opensDownload);

    FakePlatform fake;
    fake.clock.date = today;
    const QString key = QLatin1String(UpdateReminder::settingKey);
    // An invalid QVariant in the row means no value is stored at all.
    if (stored.isValid())
        fake.settings.values.insert(key, stored);
    // The single queued answer is used only if a box is actually shown.
    fake.messages.answers = {answer};

    WebLinks::ShowUpdateReminder(fake.platform());

    // asks decides whether exactly one box was shown, and if so its text, title, icon and buttons
    // are checked.
    QCOMPARE(fake.messages.shown.size(), asks ? 1 : 0);
    if (asks) {
        const MessageBoxRequest& box = fake.messages.shown.constFirst();
        QCOMPARE(box.text, QStringLiteral("There maybe an update to this software available\n"
                                          "Do you want to check for an update?"));
        QCOMPARE(box.title, QStringLiteral("Velloran"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(fake.settings.values.value(key), storedAfter);
    // Only a Yes opens the download page.
    QCOMPARE(fake.urls.opened,
             opensDownload ? QList<QUrl>{WebLinks::downloadPage()} : QList<QUrl>());

    // Whatever happened, a second start on the same day stays quiet and changes nothing.
    WebLinks::ShowUpdateReminder(fake.platform());
    // The date left by the first call is today or within 14 days, so the second call must leave
    // counts and stored value as they were.
    QCOMPARE(fake.messages.shown.size(), asks ? 1 : 0);
    QCOMPARE(fake.settings.values.value(key), storedAfter);
    QCOMPARE(fake.urls.opened.size(), opensDownload ? 1 : 0);
}

void tst_WebLinks::reminderReportsDownloadPageNotOpened()
{
    FakePlatform fake;
    // A stored date with a Yes answer and a browser that refuses the address must lead to a second
    // message box.
    fake.settings.values.insert(QLatin1String(UpdateReminder::settingKey),
                                QStringLiteral("2026-11-27"));
    fake.messages.answers = {QMessageBox::Yes};
    fake.urls.opens = false;
    QWidget window;

    WebLinks::ShowUpdateReminder(fake.platform(), &window);

    QCOMPARE(fake.urls.opened, QList<QUrl>{WebLinks::downloadPage()});
    // Two boxes are expected, the reminder and then the report that the download page did not
    // open, which names its address and is parented to the given window.
    QCOMPARE(fake.messages.shown.size(), 2);
    QVERIFY(fake.messages.shown.last().text.contains(WebLinks::downloadPage().toDisplayString()));
    QCOMPARE(fake.messages.lastParent, &window);
}

void tst_WebLinks::openers_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QUrl>("page");
    QTest::addColumn<bool>("opens");

    // The program folder used below holds no help page, so the web copy is opened.
    const QList<std::tuple<const char*, Opener, QString>> pages{
        {"help", &WebLinks::OpenHelpPage, QStringLiteral("/help")},
        {"home", &WebLinks::OpenHomePage, QStringLiteral("/")},
        {"download", &WebLinks::OpenDownloadPage, QStringLiteral("/download")},
        {"donation", &WebLinks::OpenDonationPage, QStringLiteral("/donate")},
        {"co-branding", &WebLinks::OpenCoBrandPage, QStringLiteral("/cobrand")},
    };
    // Each page gets two rows, one where the fake browser opens the address and one where it
    // refuses.
    for (const auto& [name, opener, path] : pages) {
        QTest::addRow("%s", name) << opener << onSite(path) << true;
        // No browser on the desktop.
        QTest::addRow("%s, not opened", name) << opener << onSite(path) << false;
    }
}

void tst_WebLinks::openers()
{
    QFETCH(Opener, opener);
    QFETCH(QUrl, page);
    QFETCH(bool, opens);

    const QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    FakePlatform fake;
    fake.urls.opens = opens;
    QWidget window;
    // The member pointer call runs the chosen opener on this WebLinks, which reports any failure
    // through fake.messages over the window.
    const WebLinks links(fake.urls, fake.messages, &window, programFolder.path());
    (links.*opener)();

    // Checks the row itself: each expected page must be a valid address whose scheme starts with
    // http.
    QVERIFY2(page.isValid() && page.scheme().startsWith(QLatin1String("http")),
             qPrintable(page.toString()));
    QCOMPARE(fake.urls.opened, QList<QUrl>{page});
    if (opens) {
        QVERIFY(fake.messages.shown.isEmpty());
        return;
    }
    // The user learns why nothing happened, over the window where the link was, and gets the
    // address whole on a line of its own to copy.
    QCOMPARE(fake.messages.shown.size(), 1);
    const MessageBoxRequest& box = fake.messages.shown.constFirst();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Velloran"));
    QCOMPARE(box.buttons, QMessageBox::Ok);
    QVERIFY2(box.text.contains(QStringLiteral("could not be opened")), qPrintable(box.text));
    // Splitting the text into lines checks that the address stands alone on one of them.
    QVERIFY2(box.text.split(QLatin1Char('\n')).contains(page.toString()), qPrintable(box.text));
    QCOMPARE(fake.messages.lastParent, &window);
}

void tst_WebLinks::helpPage_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    const QString beside = QStringLiteral("bin/help/index.html");
    // Where an installed program's share folder lies, relative to the temporary folder.
    const QString installed =
        QDir::cleanPath(QStringLiteral("bin/") + QLatin1String(BuildInfo::shareFromBin) +
                        QStringLiteral("/help/index.html"));

    QTest::newRow("beside the program") << QStringList{beside} << beside;
    // cleanPath resolves the relative steps of shareFromBin, so the row names the file where the
    // installed layout's help page lies.
    QTest::newRow("installed") << QStringList{installed} << installed;
    // With both pages present, the one beside the program is chosen.
    QTest::newRow("beside wins") << QStringList{installed, beside} << beside;
    QTest::newRow("missing") << QStringList() << QString();
    // A help folder without index.html counts as no help page.
    QTest::newRow("help folder without the page")
        << QStringList{QStringLiteral("bin/help/other.html")} << QString();
}

void tst_WebLinks::helpPage()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    // Deep enough that the installed layout's share folder stays inside it.
    const QTemporaryDir root;
    QVERIFY(root.isValid());
    // The three nested folders keep the installed layout inside the temporary root, and the
    // trailing slash lets each relative name be appended directly.
    const QString top = root.path() + QStringLiteral("/a/b/c/");
    for (const QString& file : files) {
        writeFile(top + file);
        // Stops at the first file that could not be written, since writeFile's checks end only the
        // helper.
        if (QTest::currentTestFailed())
            return;
    }

    FakePlatform fake;
    // The program folder is top/bin, the folder the row paths start from.
    WebLinks(fake.urls, fake.messages, nullptr, top + QStringLiteral("bin")).OpenHelpPage();

    // An empty expected path means the web copy; otherwise the cleaned local path as a file URL.
    const QUrl page = expected.isEmpty() ? onSite(QStringLiteral("/help"))
                                         : QUrl::fromLocalFile(QDir::cleanPath(top + expected));
    QCOMPARE(fake.urls.opened, QList<QUrl>{page});
}

// The build copies the help folder beside the program, so the built program shows its own page.
void tst_WebLinks::builtHelpPageIsFound()
{
    // helpPage is asked for the folder given by the VELLORAN_BUILT_DATABASES definition and must
    // find a local file there.
    const QUrl page = WebLinks::helpPage(QStringLiteral(VELLORAN_BUILT_DATABASES));
    QVERIFY2(page.isLocalFile(), qPrintable(page.toString()));
    QFile file(page.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A title shows the file is a real page rather than an empty file.
    QVERIFY(file.readAll().contains("<title>"));
}

QTEST_MAIN(tst_WebLinks)
#include "tst_weblinks.moc"
