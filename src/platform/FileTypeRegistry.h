#pragma once

#include <QString>
#include <QtGlobal>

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

// The freedesktop registration, in the user's own XDG folders: a shared-mime-info package gives
// *.udj files their MIME type, a desktop entry opens that type with this program, and GIO records
// the entry as the type's default handler. The check asks GIO for the handler, as file managers
// do.
class DesktopFileTypeRegistry final : public FileTypeRegistry {
public:
    // The program whose registration is checked; empty stands for the running program.
    explicit DesktopFileTypeRegistry(QString executablePath = {});
    Q_DISABLE_COPY_MOVE(DesktopFileTypeRegistry)

    bool IsFileTypeRegistered() override;
    // Writes the MIME package, the update files' icons and the desktop entry, makes the entry the
    // type's default handler and refreshes the desktop's caches. The type, its description and
    // its icon are the ones the shipped MIME package declares. A step that fails is passed over:
    // the check fails again at the next start, which then tries again.
    void RegisterFileType(const QString& executablePath, const QString& extension,
                          const QString& typeName, const QString& description,
                          int iconIndex) override;

    struct ProbeFile {
        QString folder; // always ends in "/"
        QString name;   // empty when every probe name is taken
    };
    // Full path, symbolic links resolved, of the program that opening a file with this extension
    // (with or without its dot) would start, or empty when there is none.
    static QString GetAssociatedExecutable(const QString& extension);
    // A free name "tmp<N>.<extension>" in the folder named by TEMP, or in the system's temporary
    // folder when TEMP is not set.
    static ProbeFile GetTempProbeFile(const QString& extension);

    // The MIME type of update files, as the shipped MIME package declares it.
    static QString mimeType();
    // The desktop entry's name, which is also its ID for the MIME associations.
    static QString desktopEntryName() { return QStringLiteral("velloran.desktop"); }

private:
    QString m_executablePath;
};
