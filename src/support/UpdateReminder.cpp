#include "support/UpdateReminder.h"

#include <utility>

UpdateReminder::UpdateReminder(const Clock& clock, SettingsStore& settings, Ask ask,
                               OpenDownloadPage openDownloadPage)
    : m_clock(clock)
    , m_settings(settings)
    , m_ask(std::move(ask))
    , m_openDownloadPage(std::move(openDownloadPage))
{}

QString UpdateReminder::message()
{
    // "maybe" as one word is the program's wording. The break is '\n' rather than a lone carriage
    // return: Qt draws non-selectable label text with a lone '\r' turned into a blank, so only
    // '\n' gives the user two lines under every style.
    return QStringLiteral("There maybe an update to this software available\n"
                          "Do you want to check for an update?");
}

void UpdateReminder::ShowUpdateReminder()
{
    const QString stored = m_settings.value(QLatin1String(settingKey)).toString().trimmed();
    const QDate last = QDate::fromString(stored, Qt::ISODate);
    // A value that is not a date (edited by hand, damaged) counts as a first start: starting the
    // count afresh is better than nagging at every start or never again.
    if (!last.isValid()) {
        recordToday();
        return;
    }

    const qint64 days = m_clock.today().daysTo(last);
    if (days >= -quietDays && days <= quietDays)
        return;

    const bool yes = m_ask();
    recordToday();
    if (yes)
        m_openDownloadPage();
}

void UpdateReminder::recordToday()
{
    m_settings.setValue(QLatin1String(settingKey), m_clock.today().toString(Qt::ISODate));
}
