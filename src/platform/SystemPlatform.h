/*
 * Owns one real instance of each desktop service and hands out a Platform of references to them.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/SystemDialogs.h"

// The real desktop services of a running program.
class SystemPlatform final {
public:
    explicit SystemPlatform(const QString& applicationName);
    Q_DISABLE_COPY_MOVE(SystemPlatform)

    Platform platform() { return m_platform; }

private:
    SystemMessageBoxes m_messages;
    SystemUrlOpener m_urls;
    SystemFileDialogs m_files;
    SystemPrintDialogs m_printing;
    SystemClock m_clock;
    SystemSettingsStore m_settings;
    DesktopFileTypeRegistry m_fileTypes;
    // Declared last, so every member it refers to is built before it.
    Platform m_platform;
};
