#pragma once

#include "archive/JournalEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// The journal as one JSON file, for moving it between programs and back into Velloran:
//
//   {
//     "format": "velloran-journal",
//     "version": 1,
//     "entries": [
//       {
//         "date": "2024-03-05",
//         "name": "Flying over water",
//         "text": "I was flying..."
//       }
//     ]
//   }
//
// UTF-8, the entries by date. Dates are YYYY-MM-DD; names and texts are kept exactly, line breaks
// and all. A reader ignores fields it does not know; a later version number means a change an
// older reader must not guess at.
namespace JsonJournal {

inline constexpr char formatName[] = "velloran-journal";
inline constexpr int formatVersion = 1;

// Writes an export piece by piece, so that a large journal is never held whole in memory.
class Writer final {
public:
    Writer(); // begins with the format's name and version
    Q_DISABLE_COPY_MOVE(Writer)

    void add(const JournalEntry& entry);
    // Written as stored; bytes that are not UTF-8 are written as the program reads them (U+FFFD).
    void add(const StoredEntry& entry);
    // Ends the export, after the last entry.
    void finish();

    // What was written and not taken yet.
    qsizetype pending() const { return m_out.size(); }
    QByteArray take();

private:
    void beginEntry(int year, int month, int day);

    QByteArray m_out;
    bool m_first = true;
};

QByteArray write(const std::vector<JournalEntry>& entries);

// The entries of an export. Throws ImportError naming `fileName`, the line and what is wrong.
std::vector<JournalEntry> read(QByteArrayView data, const QString& fileName);

// Appends `text` to `out` as a JSON string, quotes included.
void appendString(QByteArray& out, const QString& text);
// The same for text in UTF-8; bytes that are not UTF-8 are written as U+FFFD.
void appendUtf8(QByteArray& out, QByteArrayView utf8);
// The text of the one JSON string that `quoted` holds (quotes included). Throws ImportError
// naming `fileName` and `line`.
QString readString(QByteArrayView quoted, const QString& fileName, int line);

} // namespace JsonJournal
