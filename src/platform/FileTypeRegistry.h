#pragma once

#include <QString>

// The desktop's registration of update files (*.udj) with this program.
class FileTypeRegistry {
public:
    virtual ~FileTypeRegistry() = default;
    // True when update files already open with this program's executable.
    virtual bool IsFileTypeRegistered() = 0;
    virtual void RegisterFileType(const QString& executablePath, const QString& extension,
                                  const QString& typeName, const QString& description,
                                  int iconIndex) = 0;
};

// The desktop registration is not built yet: it reports the type as registered, so start-up
// writes nothing.
class DesktopFileTypeRegistry final : public FileTypeRegistry {
public:
    bool IsFileTypeRegistered() override;
    void RegisterFileType(const QString& executablePath, const QString& extension,
                          const QString& typeName, const QString& description,
                          int iconIndex) override;
};
