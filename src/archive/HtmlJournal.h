#pragma once

#include "archive/JournalEntry.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <vector>

// The journal as one web page to read and print: a table of contents by year and month, then
// each dream with its date, name and text. Self-contained (its style inside, nothing fetched), so
// it can be mailed or kept as one file; names and texts in right-to-left scripts run their own way.
namespace HtmlJournal {

QByteArray page(const std::vector<JournalEntry>& entries, const QString& title,
                const QLocale& locale = QLocale());

} // namespace HtmlJournal
