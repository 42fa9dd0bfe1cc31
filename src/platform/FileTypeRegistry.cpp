#include "platform/FileTypeRegistry.h"

bool DesktopFileTypeRegistry::IsFileTypeRegistered()
{
    return true;
}

void DesktopFileTypeRegistry::RegisterFileType(const QString&, const QString&, const QString&,
                                               const QString&, int)
{}
