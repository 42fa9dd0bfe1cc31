#include "support/PrintEntry.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QLocale>
#include <QMarginsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// Sizes of the printed text. Block spacing is in pixels at the screen's standard resolution;
// the layout scales it to the printer.
constexpr qreal bodyPoints = 11;
constexpr qreal titlePoints = 18;
constexpr qreal headingPoints = 14;

QTextCharFormat textFormat(qreal points, bool bold = false)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

QTextBlockFormat spacedBlock(qreal above, qreal below)
{
    QTextBlockFormat format;
    format.setTopMargin(above);
    format.setBottomMargin(below);
    return format;
}

// Appends blocks to a new document; the document's first, empty block is used for the first.
class DocumentWriter final {
public:
    explicit DocumentWriter(QTextDocument& document)
        : m_cursor(&document)
    {}

    void startBlock(const QTextBlockFormat& block, const QTextCharFormat& chars)
    {
        if (m_empty) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(chars);
            m_empty = false;
        } else {
            m_cursor.insertBlock(block, chars);
        }
    }

    // insertText, not HTML: the entry's '<', '&' and quotes are printed as typed. Line breaks in
    // `text` start new blocks with the current block format.
    void write(const QString& text, const QTextCharFormat& chars)
    {
        m_cursor.insertText(text, chars);
    }

private:
    QTextCursor m_cursor;
    bool m_empty = true;
};

// The text in runs of marked and unmarked characters, the marked ones bold.
void writeMarked(DocumentWriter& writer, const QString& text,
                 const std::vector<std::pair<qsizetype, qsizetype>>& marks,
                 const QTextCharFormat& body)
{
    const qsizetype size = text.size();
    std::vector<bool> marked(static_cast<std::size_t>(size), false);
    for (const auto& [start, length] : marks) {
        if (length <= 0)
            continue;
        const qsizetype from = std::clamp<qsizetype>(start, 0, size);
        // Checked before adding, so a length running past everything cannot overflow.
        const qsizetype end = start > 0 && length > std::numeric_limits<qsizetype>::max() - start
                                  ? size
                                  : start + length;
        const qsizetype to = std::clamp<qsizetype>(end, from, size);
        std::fill(marked.begin() + from, marked.begin() + to, true);
    }
    QTextCharFormat bold = body;
    bold.setFontWeight(QFont::Bold);
    for (qsizetype run = 0; run < size;) {
        qsizetype end = run + 1;
        while (end < size && marked[end] == marked[run])
            ++end;
        writer.write(text.mid(run, end - run), marked[run] ? bold : body);
        run = end;
    }
}

// Set before a dialog opens, so the user can still change them in its page setup. A printer that
// cannot print that close to the edge keeps its own larger margins, which is what we want, so the
// result needs no check.
void setDefaultMargins(QPrinter& printer)
{
    static_cast<void>(printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
}

QString printerDescription(const QPrinter& printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

} // namespace

std::unique_ptr<QTextDocument> printableEntry(const EntryToPrint& entry)
{
    auto document = std::make_unique<QTextDocument>();
    // The printer's page margins frame the text; the document adds none of its own.
    document->setDocumentMargin(0);
    QFont font = document->defaultFont();
    font.setPointSizeF(bodyPoints);
    document->setDefaultFont(font);
    document->setMetaInformation(QTextDocument::DocumentTitle, entry.name);

    const QTextCharFormat body = textFormat(bodyPoints);
    DocumentWriter writer(*document);
    if (!entry.name.isEmpty()) {
        const QTextCharFormat title = textFormat(titlePoints, true);
        writer.startBlock(spacedBlock(0, 4), title);
        writer.write(entry.name, title);
    }
    if (entry.date.isValid()) {
        writer.startBlock(spacedBlock(0, 16), body);
        writer.write(QLocale().toString(entry.date, QLocale::LongFormat), body);
    }
    if (!entry.text.isEmpty()) {
        writer.startBlock(QTextBlockFormat(), body);
        writeMarked(writer, entry.text, entry.marks, body);
    }
    if (!entry.keywords.isEmpty()) {
        const QTextCharFormat heading = textFormat(headingPoints, true);
        writer.startBlock(spacedBlock(24, 8), heading);
        writer.write(QStringLiteral("Keywords found"), heading);
        const QTextCharFormat keyword = textFormat(bodyPoints, true);
        for (const auto& [word, meaning] : entry.keywords) {
            writer.startBlock(spacedBlock(0, 6), body);
            writer.write(word, keyword);
            writer.write(QStringLiteral(" \u2014 "), body);
            writer.write(meaning, body);
        }
    }
    return document;
}

QAbstractPrintDialog::PrintDialogOptions printDialogOptions(bool printersInstalled)
{
    // Paper size and copies stay for the user to choose; the whole entry is always printed.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    if (!printersInstalled)
        options |= QAbstractPrintDialog::PrintToFile;
    return options;
}

bool printEntry(QWidget* parent, PrintDialogs& dialogs, const EntryToPrint& entry)
{
    // The page size defaults to the one of the user's locale.
    QPrinter printer(QPrinter::HighResolution);
    return printEntry(parent, dialogs, printer, entry);
}

bool printEntry(QWidget* parent, PrintDialogs& dialogs, QPrinter& printer,
                const EntryToPrint& entry)
{
    setDefaultMargins(printer);
    const bool printersInstalled = !QPrinterInfo::availablePrinters().isEmpty();
    if (!dialogs.exec(parent, printer, printDialogOptions(printersInstalled)))
        return false;
    return printTo(printer, entry);
}

void previewEntry(QWidget* parent, PrintDialogs& dialogs, const EntryToPrint& entry)
{
    QPrinter printer(QPrinter::HighResolution);
    previewEntry(parent, dialogs, printer, entry);
}

void previewEntry(QWidget* parent, PrintDialogs& dialogs, QPrinter& printer,
                  const EntryToPrint& entry)
{
    setDefaultMargins(printer);
    // printTo logs a printer that cannot start; the preview then shows what was drawn.
    dialogs.preview(parent, printer,
                    [&entry](QPrinter& target) { static_cast<void>(printTo(target, entry)); });
}

bool printTo(QPrinter& printer, const EntryToPrint& entry)
{
    const std::unique_ptr<QTextDocument> document = printableEntry(entry);
    // The job's name in the print queue, and the PDF's title.
    printer.setDocName(entry.name.isEmpty() ? QStringLiteral("Dream journal entry") : entry.name);
    QPainter painter;
    if (!painter.begin(&printer)) {
        qWarning("Could not start printing on %s", qUtf8Printable(printerDescription(printer)));
        return false;
    }

    // Lay the text out at the printer's resolution in pages the size of the printable area; the
    // painter's origin is already at that area's corner. The layout moves a line that would cross
    // the foot of a page to the top of the next one.
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    layout->setPaintDevice(&printer);
    const QSizeF pageSize = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    document->setPageSize(pageSize);
    const qreal pageHeight = pageSize.height();
    static_cast<void>(layout->documentSize()); // finishes the layout before lines are read

    // Line by line rather than through the document layout's draw() (or QTextDocument::print(),
    // which uses it), which also draws the line just above the area asked for: clipped away on
    // paper, but its words would still be in the PDF's text twice. print() also gives no word
    // when the printer cannot start.
    painter.setPen(Qt::black); // paper is white whatever the desktop's colour scheme
    int page = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        const QPointF origin = lines->position();
        for (int index = 0; index < lines->lineCount(); ++index) {
            const QTextLine line = lines->lineAt(index);
            const int linePage = int((origin.y() + line.y()) / pageHeight);
            for (; page < linePage; ++page) {
                if (!printer.newPage()) {
                    qWarning("Printing on %s stopped at page %d",
                             qUtf8Printable(printerDescription(printer)), page + 2);
                    return false;
                }
            }
            line.draw(&painter, origin - QPointF(0, page * pageHeight));
        }
    }
    if (!painter.end()) {
        qWarning("Could not finish printing on %s", qUtf8Printable(printerDescription(printer)));
        return false;
    }
    return true;
}
