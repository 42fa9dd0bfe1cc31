#pragma once

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

class QWidget;

// The program's web pages, and the one place their addresses are kept. Each opener hands its
// address to the desktop; when nothing there can open it (no browser installed), a warning over
// `parent` gives the address for the user to copy.
class WebLinks final {
public:
    // `programFolder` is where the help folder is looked for: beside the program, then in the
    // installed share folder.
    WebLinks(UrlOpener& urls, MessageBoxes& messages, QWidget* parent,
             QString programFolder = QCoreApplication::applicationDirPath());
    Q_DISABLE_COPY_MOVE(WebLinks)

    void OpenHelpPage() const;
    void OpenHomePage() const;
    void OpenDownloadPage() const;
    void OpenDonationPage() const;
    void OpenCoBrandPage() const;

    // The help page shipped with the program as a local file when it can be found from
    // `programFolder`, otherwise its copy on the web site.
    static QUrl helpPage(const QString& programFolder);
    static QUrl onlineHelpPage();
    static QUrl homePage();
    static QUrl downloadPage();
    static QUrl donationPage();
    static QUrl coBrandPage();

    // The update reminder of the main window, asked in a message box over `parent` (null before
    // the window is shown); Yes opens the download page.
    static void ShowUpdateReminder(Platform platform, QWidget* parent = nullptr);
    // The box the reminder shows.
    static MessageBoxRequest updateReminderRequest();

private:
    void open(const QUrl& page) const;

    UrlOpener& m_urls;
    MessageBoxes& m_messages;
    QWidget* m_parent;
    QString m_programFolder;
};
