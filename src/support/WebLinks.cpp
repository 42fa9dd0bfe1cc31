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

WebLinks::WebLinks(UrlOpener& urls, QString programFolder)
    : m_urls(urls)
    , m_programFolder(std::move(programFolder))
{}

void WebLinks::OpenHelpPage() const
{
    m_urls.open(helpPage(m_programFolder));
}

void WebLinks::OpenHomePage() const
{
    m_urls.open(homePage());
}

void WebLinks::OpenDownloadPage() const
{
    m_urls.open(downloadPage());
}

void WebLinks::OpenDonationPage() const
{
    m_urls.open(donationPage());
}

void WebLinks::OpenCoBrandPage() const
{
    m_urls.open(coBrandPage());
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
        [&] { WebLinks(platform.urls).OpenDownloadPage(); });
    reminder.ShowUpdateReminder();
}
