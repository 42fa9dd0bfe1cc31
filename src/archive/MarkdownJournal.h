#pragma once

#include "archive/JournalEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The journal as Markdown, the form a text editor, a notes program or a static site reads.
//
// One file per dream, "2024-03-05 Flying over water.md":
//
//   ---
//   date: 2024-03-05
//   name: Flying over water
//   ---
//
//   I was flying...
//
// The front matter holds the date and the name; a name that plain YAML would misread (empty,
// blanks at an end, line breaks, quotes, a leading "#") is written in double quotes with JSON's
// escapes. After the front matter and a blank line comes the text exactly as written, then one
// line break, so that the file ends as text files do.
//
// Or the whole journal in one file, for reading: a heading per year, month and dream.
namespace MarkdownJournal {

QByteArray entryFile(const JournalEntry& entry);
// The entry of one dream's file. Throws ImportError naming `fileName`, the line and what is wrong.
JournalEntry readEntryFile(QByteArrayView data, const QString& fileName);

// The file names of the dreams' files, in step with `entries`: the date, then the name made safe
// for the common file systems (Linux, Windows, memory cards), no two the same even where letter
// case is not told apart.
QStringList fileNames(const std::vector<JournalEntry>& entries);
// `name` as part of a file name: no folder separators, control characters or characters other
// systems refuse, no direction controls that could disguise the file's type, no blanks or dots at
// the ends, and at most `maxBytes` bytes of UTF-8, cut between whole characters.
QString safeName(const QString& name, int maxBytes = 100);

// The whole journal in one file, titled `title`, dates written as `locale` writes them.
QByteArray document(const std::vector<JournalEntry>& entries, const QString& title,
                    const QLocale& locale = QLocale());

} // namespace MarkdownJournal
