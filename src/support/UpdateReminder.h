#pragma once

#include "platform/Clock.h"
#include "platform/SettingsStore.h"

#include <QString>

#include <functional>

// Reminds the user to look for a newer version once more than 14 days have passed since the
// reminder last appeared. The very first start only records the date. The asking and the opening
// of the download page are handed in, so the rule stays free of windows.
class UpdateReminder final {
public:
    // Asks the user; true for Yes.
    using Ask = std::function<bool()>;
    using OpenDownloadPage = std::function<void()>;

    // The settings value holding the date of the last reminder, as "yyyy-MM-dd".
    static constexpr char settingKey[] = "LastUpdateReminder";
    // More days than this between the last reminder and today (either way) bring it back.
    static constexpr qint64 quietDays = 14;

    UpdateReminder(const Clock& clock, SettingsStore& settings, Ask ask,
                   OpenDownloadPage openDownloadPage);
    Q_DISABLE_COPY_MOVE(UpdateReminder)

    // The question put to the user: two sentences with one line break between them.
    static QString message();

    // Asks when the reminder is due, records today whenever it asks (whatever the answer) and on
    // the first start, and opens the download page on Yes.
    void ShowUpdateReminder();

private:
    void recordToday();

    const Clock& m_clock;
    SettingsStore& m_settings;
    Ask m_ask;
    OpenDownloadPage m_openDownloadPage;
};
