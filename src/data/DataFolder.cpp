#include "data/DataFolder.h"

#include "BuildInfo.h"
#include "data/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Copies under a temporary name and renames, so two starts racing on first use never leave a
// half-copied database, and an existing journal is never overwritten.
void copyTemplate(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        throw DbError(QStringLiteral("Cannot create \"%1\": the program's template \"%2\" is "
                                     "missing. Please reinstall Velloran.")
                          .arg(target, source));
    QTemporaryFile partial(target + QStringLiteral(".XXXXXX"));
    QFile input(source);
    if (!partial.open() || !input.open(QIODevice::ReadOnly))
        throw DbError(
            QStringLiteral("Cannot create \"%1\": %2")
                .arg(target, partial.isOpen() ? input.errorString() : partial.errorString()));
    if (partial.write(input.readAll()) != input.size() || !partial.flush())
        throw DbError(
            QStringLiteral("Cannot create \"%1\": %2").arg(target, partial.errorString()));
    partial.close(); // QTemporaryFile creates it readable and writable by the user only
    if (partial.rename(target)) {
        partial.setAutoRemove(false); // it is the target now
        return;
    }
    // When another start won the race, `partial` is removed by its destructor.
    if (!QFileInfo::exists(target))
        throw DbError(
            QStringLiteral("Cannot create \"%1\": %2").arg(target, partial.errorString()));
}

bool holds(const QString& folder, const char* fileName)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(fileName);
    return QFileInfo::exists(DataFolder::findFileIgnoringCase(path));
}

} // namespace

QString DataFolder::findFileIgnoringCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return path;
    const QDir folder = info.dir();
    const QString wanted = info.fileName();
    // Folders too: a folder in the file's place must be reported as what it is, not as missing.
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return path;
}

QString DataFolder::installedTemplateFolder(const QString& programFolder)
{
    return QDir::cleanPath(programFolder + QLatin1Char('/') +
                           QLatin1String(BuildInfo::shareFromBin));
}

QString DataFolder::locate(const QString& programFolder, const QString& templateFolder)
{
    if (holds(programFolder, journalFileName))
        return programFolder;

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw DbError(QStringLiteral("Cannot create the data folder \"%1\".").arg(folder));
    for (const char* name : {journalFileName, dictionaryFileName}) {
        if (!holds(folder, name))
            copyTemplate(templateFolder + QLatin1Char('/') + QLatin1String(name),
                         folder + QLatin1Char('/') + QLatin1String(name));
    }
    return folder;
}
