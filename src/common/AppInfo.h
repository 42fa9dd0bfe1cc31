#pragma once

#include <QString>

// The program's name as the user sees it; one place for every caption and message title.
namespace AppInfo {
// "Velloran": the application title, used for message boxes without a title of their own.
QString applicationTitle();
// "Velloran v1.10": the caption of every window.
QString windowCaption();
} // namespace AppInfo
