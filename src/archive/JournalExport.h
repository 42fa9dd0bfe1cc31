#pragma once

#include "archive/JournalEntry.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Connection;

// Writing the journal out in the forms people read and other programs take in.
namespace JournalExport {

enum class Format {
    MarkdownFiles, // a folder with one Markdown file per dream
    MarkdownFile,  // one Markdown file, a heading per dream
    Json,          // one JSON file that Velloran imports again
    Html,          // one web page to read and print
};

struct Outcome {
    int entries = 0;      // dreams written
    int files = 0;        // files written whole
    bool stopped = false; // the user stopped it: the files written before stay
    QString failure;      // empty unless a file could not be written; then nothing more was
};

// The file name offered for a one-file format ("Dream journal.json").
QString suggestedFileName(Format format);

// The contents of the one file of a one-file format, titled `title`.
QByteArray contents(Format format, const std::vector<JournalEntry>& entries, const QString& title,
                    const QLocale& locale = QLocale());

// Writes `data` to `path` whole or not at all: until the last byte is written the file, if it
// existed, stays as it was. Empty when written; otherwise why not, naming the file.
QString writeFile(const QString& path, const QByteArray& data);

// The dreams' Markdown files that `folder` holds already, which an export there would replace.
QStringList existingFiles(const std::vector<JournalEntry>& entries, const QString& folder);

// Writes `entries` in `format` to `destination`: the folder to hold the dreams' files (made when
// missing) or the one file. `progress(done, total)` is told after each file; answering false stops
// the export there.
Outcome write(Format format, const std::vector<JournalEntry>& entries, const QString& destination,
              const QString& title, const std::function<bool(int done, int total)>& progress = {});
// The same for the dreams of `range`, read from `journal`. JSON is written as the journal stores
// the texts, a piece at a time, so exporting a large journal costs little more than writing the
// file. Throws DbError when the journal cannot be read; the file is then not written.
Outcome write(Format format, Connection& journal, const DateRange& range,
              const QString& destination, const QString& title,
              const std::function<bool(int done, int total)>& progress = {});

} // namespace JournalExport
