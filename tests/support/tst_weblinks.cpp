#include "BuildInfo.h"
#include "fakes/FakePlatform.h"
#include "support/UpdateReminder.h"
#include "support/WebLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Opener = void (WebLinks::*)() const;

// The configured web address followed by `path`.
QUrl onSite(const QString& path)
{
    QString site = QString::fromUtf8(BuildInfo::webAddress);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + path);
}

void writeFile(const QString& path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("<!DOCTYPE html>\n") > 0);
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class tst_WebLinks final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reminder_data();
    void reminder();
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

    QTest::newRow("first start") << today << QVariant() << none << false << todayText << false;
    QTest::newRow("empty value") << today << text("") << none << false << todayText << false;
    QTest::newRow("not a date") << today << text("garbage") << none << false << todayText << false;
    QTest::newRow("14 days ago") << today << text("2026-11-28") << none << false
                                 << text("2026-11-28") << false;
    QTest::newRow("15 days ago, Yes")
        << today << text("2026-11-27") << QMessageBox::Yes << true << todayText << true;
    QTest::newRow("15 days ago, No")
        << today << text("2026-11-27") << QMessageBox::No << true << todayText << false;
    QTest::newRow("14 days ahead")
        << today << text("2026-12-26") << none << false << text("2026-12-26") << false;
    QTest::newRow("15 days ahead, No")
        << today << text("2026-12-27") << QMessageBox::No << true << todayText << false;
    // Calendar days, across a year end and a leap day.
    QTest::newRow("15 days across new year")
        << QDate(2027, 1, 5) << text("2026-12-21") << QMessageBox::No << true << text("2027-01-05")
        << false;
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
    if (stored.isValid())
        fake.settings.values.insert(key, stored);
    fake.messages.answers = {answer};

    WebLinks::ShowUpdateReminder(fake.platform());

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
    QCOMPARE(fake.urls.opened,
             opensDownload ? QList<QUrl>{WebLinks::downloadPage()} : QList<QUrl>());

    // Whatever happened, a second start on the same day stays quiet and changes nothing.
    WebLinks::ShowUpdateReminder(fake.platform());
    QCOMPARE(fake.messages.shown.size(), asks ? 1 : 0);
    QCOMPARE(fake.settings.values.value(key), storedAfter);
    QCOMPARE(fake.urls.opened.size(), opensDownload ? 1 : 0);
}

void tst_WebLinks::openers_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QUrl>("page");

    // The program folder used below holds no help page, so the web copy is opened.
    QTest::newRow("help") << &WebLinks::OpenHelpPage << onSite(QStringLiteral("/help"));
    QTest::newRow("home") << &WebLinks::OpenHomePage << onSite(QStringLiteral("/"));
    QTest::newRow("download") << &WebLinks::OpenDownloadPage << onSite(QStringLiteral("/download"));
    QTest::newRow("donation") << &WebLinks::OpenDonationPage << onSite(QStringLiteral("/donate"));
    QTest::newRow("co-branding") << &WebLinks::OpenCoBrandPage
                                 << onSite(QStringLiteral("/cobrand"));
}

void tst_WebLinks::openers()
{
    QFETCH(Opener, opener);
    QFETCH(QUrl, page);

    const QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    FakeUrlOpener urls;
    const WebLinks links(urls, programFolder.path());
    (links.*opener)();

    QVERIFY2(page.isValid() && page.scheme().startsWith(QLatin1String("http")),
             qPrintable(page.toString()));
    QCOMPARE(urls.opened, QList<QUrl>{page});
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
    QTest::newRow("installed") << QStringList{installed} << installed;
    QTest::newRow("beside wins") << QStringList{installed, beside} << beside;
    QTest::newRow("missing") << QStringList() << QString();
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
    const QString top = root.path() + QStringLiteral("/a/b/c/");
    for (const QString& file : files) {
        writeFile(top + file);
        if (QTest::currentTestFailed())
            return;
    }

    FakeUrlOpener urls;
    WebLinks(urls, top + QStringLiteral("bin")).OpenHelpPage();

    const QUrl page = expected.isEmpty() ? onSite(QStringLiteral("/help"))
                                         : QUrl::fromLocalFile(QDir::cleanPath(top + expected));
    QCOMPARE(urls.opened, QList<QUrl>{page});
}

// The build copies the help folder beside the program, so the built program shows its own page.
void tst_WebLinks::builtHelpPageIsFound()
{
    const QUrl page = WebLinks::helpPage(QStringLiteral(VELLORAN_BUILT_DATABASES));
    QVERIFY2(page.isLocalFile(), qPrintable(page.toString()));
    QFile file(page.toLocalFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("<title>"));
}

QTEST_GUILESS_MAIN(tst_WebLinks)
#include "tst_weblinks.moc"
