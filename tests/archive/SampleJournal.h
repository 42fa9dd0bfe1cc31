#pragma once

#include "archive/JournalEntry.h"

#include <QRandomGenerator>
#include <QString>

#include <vector>

// Journals for the archive's tests: written straight into a journal file, made up at random, and
// compared with a message that says where two differ.
namespace SampleJournal {

// Adds `entries` to the journal file in one transaction, in order.
void store(const QString& journalPath, const std::vector<JournalEntry>& entries);

// A journal of `count` entries by date, made from `random`: names and texts of any Unicode
// (controls, line breaks of every kind, tabs, emoji, right-to-left scripts, combining marks on
// their own), empty names and texts, a few long texts, and dreams of the same name on one day,
// some of them equal to the letter.
std::vector<JournalEntry> random(QRandomGenerator& random, int count);

// Empty when the two are equal; otherwise the first difference, for a test's message.
QString difference(const std::vector<JournalEntry>& expected,
                   const std::vector<JournalEntry>& actual);

// Sorted by date, name and text: for exports that keep the entries but not their order on a day.
std::vector<JournalEntry> sorted(std::vector<JournalEntry> entries);

} // namespace SampleJournal
