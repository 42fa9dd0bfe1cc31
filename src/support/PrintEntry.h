#pragma once

#include "platform/Dialogs.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPrinter;
class QTextDocument;
class QWidget;

// What the main window shows of one journal entry, as it is to be printed.
struct EntryToPrint {
    QString name;
    QDate date;
    // Plain text; its line breaks are kept.
    QString text;
    // Keyword and meaning, in the order the analysis listed them; empty before an analysis.
    QList<QPair<QString, QString>> keywords;
    // The analysis's marks in `text` as (start, length) in UTF-16 code units, in any order and
    // possibly overlapping; printed bold, as the text box shows them. Parts outside the text are
    // ignored.
    std::vector<std::pair<qsizetype, qsizetype>> marks = {};
};

// The entry as a document: the name as title, the date in the user's locale, the text with its
// marks, then the keywords found with their meanings. Every text goes in literally, never as
// markup. Parts that are empty (no name, no date, no keywords) are left out.
std::unique_ptr<QTextDocument> printableEntry(const EntryToPrint& entry);

// The print dialog offers no page range and, while a printer is installed, no print to file;
// without one, "Print to File (PDF)" is the only way to print, so it stays.
QAbstractPrintDialog::PrintDialogOptions printDialogOptions(bool printersInstalled);

// The print command: sets up the printer, lets the user confirm it in the print dialog modal to
// `parent`, then prints the entry. Cancelling, and any failure, end silently. True when the entry
// was printed.
bool printEntry(QWidget* parent, PrintDialogs& dialogs, const EntryToPrint& entry);
// The same on a printer the caller owns (tests hand in a PDF printer).
bool printEntry(QWidget* parent, PrintDialogs& dialogs, QPrinter& printer,
                const EntryToPrint& entry);

// The print preview command: shows the entry as it would be printed in a preview modal to
// `parent`, from which the user may also print it.
void previewEntry(QWidget* parent, PrintDialogs& dialogs, const EntryToPrint& entry);
// The same on a printer the caller owns.
void previewEntry(QWidget* parent, PrintDialogs& dialogs, QPrinter& printer,
                  const EntryToPrint& entry);

// Prints the entry, paged, into the printable area of the printer's page layout. A printer that
// cannot be started is logged, not reported. True when every page was printed.
bool printTo(QPrinter& printer, const EntryToPrint& entry);
