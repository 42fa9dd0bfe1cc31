#pragma once

#include <QString>

// Where the journal and the dictionary live.
namespace DataFolder {

inline constexpr char journalFileName[] = "Dreams.dll";
inline constexpr char dictionaryFileName[] = "keywords.dll";

// `path` itself when it exists; otherwise the one file (or folder) in its folder whose name
// differs only in letter case ("dreams.dll" finds "Dreams.dll"); otherwise `path` unchanged.
QString findFileIgnoringCase(const QString& path);

// The folder that holds the databases. A program folder that holds the journal is used as it is
// (a build tree, a portable copy). Otherwise the per-user data folder is used, and the shipped
// empty journal and dictionary are copied into it from `templateFolder` where missing. Throws
// DbError naming the file and the reason when the folder cannot be prepared.
QString locate(const QString& programFolder, const QString& templateFolder);

// The installed program's template folder, found relative to its own folder.
QString installedTemplateFolder(const QString& programFolder);

} // namespace DataFolder
