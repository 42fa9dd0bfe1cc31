#include "support/WebLinks.h"

#include "BuildInfo.h"
#include "common/AppInfo.h"
#include "support/UpdateReminder.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// The site's address without a trailing slash, so a configured "https://host/" does not give
// "https://host//download".
QString site()
{
    QString address = QString::fromUtf8(BuildInfo::webAddress);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QUrl sitePage(const QString& path)
{
    return QUrl(site() + path);
}

} // namespace

WebLinks::WebLinks(UrlOpener& urls, MessageBoxes& messages, QWidget* parent, QString programFolder)
    : m_urls(urls)
    , m_messages(messages)
    , m_parent(parent)
    , m_programFolder(std::move(programFolder))
{}

void WebLinks::open(const QUrl& page) const
{
    if (m_urls.open(page))
        return;
    // The address on a line of its own, so it is easy to select whole.
    const QString text = QStringLiteral("This address could not be opened:\n\n%1\n\n"
                                        "Perhaps no web browser is installed. You can copy the "
                                        "address from here and open it yourself.")
                             .arg(page.toDisplayString());
    // The only button is OK: what it returns says nothing.
    static_cast<void>(
        m_messages.show(m_parent, {text, AppInfo::applicationTitle(), QMessageBox::Warning,
                                   QMessageBox::Ok, QMessageBox::Ok}));
}

void WebLinks::OpenHelpPage() const
{
    open(helpPage(m_programFolder));
}

void WebLinks::OpenHomePage() const
{
    open(homePage());
}

void WebLinks::OpenDownloadPage() const
{
    open(downloadPage());
}

void WebLinks::OpenDonationPage() const
{
    open(donationPage());
}

void WebLinks::OpenCoBrandPage() const
{
    open(coBrandPage());
}

QUrl WebLinks::helpPage(const QString& programFolder)
{
    // Beside the program first (the build tree, a portable copy), then the installed share
    // folder; the web copy only when neither holds the page.
    const QString candidates[] = {
        programFolder + QStringLiteral("/help/index.html"),
        programFolder + QLatin1Char('/') + QLatin1String(BuildInfo::shareFromBin) +
            QStringLiteral("/help/index.html"),
    };
    if (!programFolder.isEmpty()) {
        for (const QString& candidate : candidates) {
            const QFileInfo file(QDir::cleanPath(candidate));
            if (file.isFile())
                return QUrl::fromLocalFile(file.absoluteFilePath());
        }
    }
    return onlineHelpPage();
}

QUrl WebLinks::onlineHelpPage()
{
    return sitePage(QStringLiteral("/help"));
}

QUrl WebLinks::homePage()
{
    return sitePage(QStringLiteral("/"));
}

QUrl WebLinks::downloadPage()
{
    return sitePage(QStringLiteral("/download"));
}

QUrl WebLinks::donationPage()
{
    return sitePage(QStringLiteral("/donate"));
}

QUrl WebLinks::coBrandPage()
{
    return sitePage(QStringLiteral("/cobrand"));
}

MessageBoxRequest WebLinks::updateReminderRequest()
{
    return MessageBoxRequest{UpdateReminder::message(), AppInfo::applicationTitle(),
                             QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::Yes};
}

void WebLinks::ShowUpdateReminder(Platform platform, QWidget* parent)
{
    UpdateReminder reminder(
        platform.clock, platform.settings,
        [&] { return platform.messages.show(parent, updateReminderRequest()) == QMessageBox::Yes; },
        [&] { WebLinks(platform.urls, platform.messages, parent).OpenDownloadPage(); });
    reminder.ShowUpdateReminder();
}
