/*
 * Builds the program's title and the window caption that adds the build version.
 */
#include "common/AppInfo.h"

#include "BuildInfo.h"

QString AppInfo::applicationTitle()
{
    return QStringLiteral("Velloran");
}

QString AppInfo::windowCaption()
{
    return applicationTitle() + QStringLiteral(" v") + QLatin1String(BuildInfo::version);
}
