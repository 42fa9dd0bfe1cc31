#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileTypeRegistry.h"
#include "platform/SettingsStore.h"

// The program's ways out to the desktop, handed to every window. The real set lives in
// SystemPlatform; tests hand in recording fakes.
struct Platform {
    MessageBoxes& messages;
    UrlOpener& urls;
    FileDialogs& files;
    PrintDialogs& printing;
    Clock& clock;
    SettingsStore& settings;
    FileTypeRegistry& fileTypes;
};
