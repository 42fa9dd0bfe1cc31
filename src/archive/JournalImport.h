#pragma once

#include "archive/JournalEntry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Connection;

// Bringing a journal export back in: Velloran's JSON, or the Markdown files it writes one per
// dream. An entry the journal already holds (same date, name and text, to the letter) is skipped,
// so importing the same export twice adds nothing the second time; each entry in the journal
// stands for one entry of the export, so two equal dreams in an export both come back into an
// empty journal.
namespace JournalImport {

// Larger than any journal's export, small enough to read into memory.
inline constexpr qint64 maxFileBytes = qint64(1) << 30;

// The entries of an export: one JSON file, Markdown files, or a folder of Markdown files. Every
// file is checked before anything is imported; throws ImportError naming each file that is wrong,
// its line and what is wrong.
std::vector<JournalEntry> read(const QStringList& paths);
std::vector<JournalEntry> readJson(const QString& path);
// Dreams on the same day come in the order of their file names ("Dream.md" before
// "Dream (2).md").
std::vector<JournalEntry> readMarkdown(const QStringList& files);
std::vector<JournalEntry> readMarkdownFolder(const QString& folder);

// For each entry, whether the journal holds it already. Throws DbError.
std::vector<bool> alreadyHeld(Connection& journal, const std::vector<JournalEntry>& entries);

struct Preview {
    int fresh = 0;      // would be added
    int duplicates = 0; // held already, would be skipped
};
Preview preview(Connection& journal, const std::vector<JournalEntry>& entries);

// Adds the entries the journal does not hold yet, in one transaction: all of them, or, after a
// failure or when `progress(done, total)` answers false, none. The journal is compared again under
// the write lock, so rows another program stored since the preview are not added twice. Returns
// how many were added, none when stopped. Throws DbError, having added nothing.
std::optional<int> add(Connection& journal, const std::vector<JournalEntry>& entries,
                       const std::function<bool(int done, int total)>& progress = {});

} // namespace JournalImport
