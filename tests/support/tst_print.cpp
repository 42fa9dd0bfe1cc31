/*
 * Checks printing of a journal entry by printing into a PDF in a temporary folder and reading it
 * back with the poppler tools pdftotext and pdfinfo, so what reaches paper is tested as text, line
 * order, page count and page size. Fake print dialogs stand in for the user's answer and record
 * the options and parent windows the code passed them. Every test that reads a PDF skips when
 * initTestCase did not find both tools. marksAreBold instead inspects the formatted document that
 * printableEntry builds, with no PDF at all.
 */
#include "fakes/FakePlatform.h"
#include "support/PrintEntry.h"

#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

using Keywords = QList<QPair<QString, QString>>;
using Marks = std::vector<std::pair<qsizetype, qsizetype>>;

namespace {

// A printer that writes a PDF into a folder of its own.
struct PdfPrinter {
    PdfPrinter()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path());
    }
    // Copying is disabled because the printer's output name points into this object's own
    // temporary folder.
    Q_DISABLE_COPY_MOVE(PdfPrinter)

    QString path() const { return dir.filePath(u"entry.pdf"_s); }

    // Declared before the printer, so the folder already exists when the constructor asks for
    // path() and is removed only after the printer is destroyed.
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
};

// The standard output of a poppler tool run on `pdf`; empty when it failed.
QString popplerOutput(const QString& tool, const QString& pdf)
{
    QProcess process;
    // Any tool other than pdftotext gets only the PDF path; pdftotext keeps the page layout,
    // writes UTF-8 and sends the text to standard output through the final "-".
    QStringList arguments{pdf};
    if (tool == u"pdftotext"_s)
        arguments = {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s};
    process.start(tool, arguments);
    // Waiting with -1 sets no time limit; a tool that could not start, crashed or exited non-zero
    // gives the empty string, which callers treat as failure.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    // Fonts may set ligatures ("fi") as one glyph; NFKC turns them back into letters.
    return QString::fromUtf8(process.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC);
}

// pdftotext ends every page with a form feed.
int pageCount(const QString& text)
{
    // A two-page PDF yields two form feeds and so two pages; the empty string from a failed tool
    // gives zero.
    return int(text.count(u'\f'));
}

// The first fragment not found after the one before it; empty when all are there in order.
QString firstOutOfOrder(const QString& text, const QStringList& fragments)
{
    qsizetype from = 0;
    for (const QString& fragment : fragments) {
        const qsizetype at = text.indexOf(fragment, from);
        if (at < 0)
            return fragment;
        // Each search resumes just past the previous match: for the text "a b c" and fragments
        // {"b", "a"}, "b" is found at 2, the search resumes at 3 and "a" is returned.
        from = at + fragment.size();
    }
    return {};
}

// Splits on form feeds as well as newlines, so a page break also ends a line, and trims the
// padding that pdftotext -layout puts around each line.
QStringList trimmedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(u"[\n\f]"_s)))
        lines.append(line.trimmed());
    return lines;
}

QString longDate(const QDate& date)
{
    // Formats with the default locale's long date format, the form the print tests expect to find
    // in the output.
    return QLocale().toString(date, QLocale::LongFormat);
}

// The document's bold fragments, in order.
QStringList boldFragments(const QTextDocument& document)
{
    QStringList bold;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            // Only a weight of exactly QFont::Bold counts; adjacent characters with the same
            // format form one fragment, which is why overlapping marks are expected as a single
            // run.
            if (fragment.fragment().charFormat().fontWeight() == QFont::Bold)
                bold.append(fragment.fragment().text());
        }
    }
    return bold;
}

} // namespace

class TestPrint final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dialogOptions_data();
    void dialogOptions();
    void cancellingPrintsNothing();
    void confirmedDialogPrintsTheEntry_data();
    void confirmedDialogPrintsTheEntry();
    void longEntryRunsOverSeveralPagesLosingNothing();
    void printsOnThePrintersPaperSize_data();
    void printsOnThePrintersPaperSize();
    void printerThatCannotStartIsOnlyLogged();
    void marksAreBold_data();
    void marksAreBold();
    void previewShowsTheEntryOverTheWindow();

private:
    // Set once in initTestCase and read by REQUIRE_POPPLER at the start of each test that reads a
    // PDF.
    bool m_popplerMissing = false;
};

void TestPrint::initTestCase()
{
    m_popplerMissing = QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||
                       QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty();
}

// Expands to an unbraced if, so it must stand as a statement of its own; QSKIP ends the current
// test function.
#define REQUIRE_POPPLER()                                                                          \
    if (m_popplerMissing)                                                                          \
    QSKIP("pdftotext and pdfinfo (poppler-utils, installed by scripts/setup) read the PDF back")

void TestPrint::dialogOptions_data()
{
    QTest::addColumn<bool>("printersInstalled");
    QTest::addColumn<bool>("printToFile");

    // With printers installed, printing to a file is not among the expected options.
    QTest::newRow("printer installed") << true << false;
    // "Print to File (PDF)" is then the only printer the dialog can offer.
    QTest::newRow("no printer") << false << true;
}

void TestPrint::dialogOptions()
{
    QFETCH(bool, printersInstalled);
    QFETCH(bool, printToFile);

    const QAbstractPrintDialog::PrintDialogOptions options = printDialogOptions(printersInstalled);
    // PrintToFile must be the opposite of printersInstalled, page range, selection and current
    // page must all be off, and the page size choice must be on.
    QCOMPARE(options.testFlag(QAbstractPrintDialog::PrintToFile), printToFile);
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintPageRange));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintSelection));
    QVERIFY(!options.testFlag(QAbstractPrintDialog::PrintCurrentPage));
    QVERIFY(options.testFlag(QAbstractPrintDialog::PrintShowPageSize));
}

void TestPrint::cancellingPrintsNothing()
{
    FakePrintDialogs dialogs;
    // The fake dialog refuses, so printEntry must return false and write no file.
    dialogs.answer = false;
    PdfPrinter pdf;

    QVERIFY(
        !printEntry(nullptr, dialogs, pdf.printer, {u"Name"_s, QDate(2024, 3, 5), u"Text"_s, {}}));

    QCOMPARE(dialogs.asked.size(), 1);
    // The expected options follow this machine's own printers, so the check holds whether or not
    // the runner has any.
    QCOMPARE(dialogs.asked.first(),
             printDialogOptions(!QPrinterInfo::availablePrinters().isEmpty()));
    QVERIFY(!QFile::exists(pdf.path()));
    // The dialog was offered the default margins to start from.
    const QMarginsF margins = pdf.printer.pageLayout().margins(QPageLayout::Millimeter);
    QCOMPARE(margins, QMarginsF(20, 20, 20, 20));
}

void TestPrint::confirmedDialogPrintsTheEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Keywords>("keywords");
    // Fragments of the printed text, in this order, once wrapped lines are joined with spaces.
    QTest::addColumn<QStringList>("inOrder");
    // Lines of the entry's text that must stay lines of their own.
    QTest::addColumn<QStringList>("ownLines");

    const QDate date(2024, 3, 5);
    QTest::newRow("plain") << u"Flying over the sea"_s
                           << u"I was flying.\nThen I landed.\n\nAnd woke up."_s << Keywords()
                           << QStringList{u"Flying over the sea"_s, longDate(date),
                                          u"I was flying."_s, u"Then I landed."_s,
                                          u"And woke up."_s}
                           << QStringList{u"I was flying."_s, u"Then I landed."_s,
                                          u"And woke up."_s};
    QTest::newRow("after an analysis")
        << u"The house"_s << u"A house by the sea, and a snake."_s
        << Keywords{{u"house"_s, u"The self and its rooms."_s}, {u"snake"_s, u"A hidden worry."_s}}
        << QStringList{u"The house"_s,
                       longDate(date),
                       u"A house by the sea, and a snake."_s,
                       u"Keywords found"_s,
                       u"house"_s,
                       u"The self and its rooms."_s,
                       u"snake"_s,
                       u"A hidden worry."_s}
        << QStringList();
    // Without a name the printed entry is expected to begin at the date.
    QTest::newRow("no name") << QString() << u"Only the text."_s << Keywords()
                             << QStringList{longDate(date), u"Only the text."_s} << QStringList();
    // Text that looks like markup or entities must be printed literally, exactly as typed, in the
    // body and in the keywords alike.
    QTest::newRow("special characters")
        << u"Café & Straße"_s << u"It's <b>not bold</b> & \"quoted\" l'été <br> &amp;"_s
        << Keywords{{u"<i>fish</i>"_s, u"Wealth & plenty"_s}}
        << QStringList{u"Café & Straße"_s, longDate(date),
                       u"It's <b>not bold</b> & \"quoted\" l'été <br> &amp;"_s, u"<i>fish</i>"_s,
                       u"Wealth & plenty"_s}
        << QStringList();
}

void TestPrint::confirmedDialogPrintsTheEntry()
{
    REQUIRE_POPPLER();
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(Keywords, keywords);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, ownLines);

    FakePrintDialogs dialogs;
    dialogs.answer = true;
    PdfPrinter pdf;
    // A confirmed dialog must make printEntry return true and write the PDF.
    QVERIFY(printEntry(nullptr, dialogs, pdf.printer, {name, QDate(2024, 3, 5), text, keywords}));

    const QString printed = popplerOutput(u"pdftotext"_s, pdf.path());
    QVERIFY2(!printed.isEmpty(), "pdftotext could not read the PDF");
    // simplified() collapses line breaks, form feeds and layout padding into single spaces, so
    // fragments wrapped across lines still match.
    const QString missing = firstOutOfOrder(printed.simplified(), inOrder);
    QVERIFY2(missing.isEmpty(),
             qPrintable(u"'%1' not printed in its place in:\n%2"_s.arg(missing, printed)));
    // The keyword heading must appear exactly when the entry has keywords.
    QCOMPARE(printed.contains(u"Keywords found"_s), !keywords.isEmpty());
    const QStringList lines = trimmedLines(printed);
    for (const QString& line : ownLines)
        QVERIFY2(lines.contains(line), qPrintable(u"'%1' is not a line of its own"_s.arg(line)));
}

void TestPrint::longEntryRunsOverSeveralPagesLosingNothing()
{
    REQUIRE_POPPLER();
    // Numbered words in paragraphs of varied length: any line lost or repeated at a page break
    // shows as a gap or a repeat in the numbers.
    QStringList words;
    QString text;
    for (int n = 1; n <= 4000; ++n) {
        // Zero-padded to four digits, so 7 becomes w0007 and 4000 becomes w4000, each matched
        // whole by the pattern below.
        const QString word = u"w%1"_s.arg(n, 4, 10, QChar(u'0'));
        words.append(word);
        text += word;
        // A paragraph ends where n is a multiple of 40 + n % 90: at n = 100 the divisor is 50 and
        // at n = 210 it is 70, so both end a paragraph, while n = 120 with divisor 70 does not.
        text += n % (40 + n % 90) == 0 ? u'\n' : u' ';
    }
    PdfPrinter pdf;
    // printTo prints straight to the printer, with no dialog.
    QVERIFY(printTo(pdf.printer, {u"A long night"_s, QDate(2023, 11, 30), text, {}}));

    const QString printed = popplerOutput(u"pdftotext"_s, pdf.path());
    // More than one form feed shows the entry spilled onto a second page.
    QVERIFY2(pageCount(printed) > 1, qPrintable(u"%1 page(s)"_s.arg(pageCount(printed))));
    QStringList found;
    const QRegularExpression numbered(u"\\bw\\d{4}\\b"_s);
    for (const QRegularExpressionMatch& match : numbered.globalMatch(printed))
        found.append(match.captured());
    // Comparing the whole list catches any word dropped, doubled or moved at a page break.
    QCOMPARE(found, words);
}

void TestPrint::printsOnThePrintersPaperSize_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");

    QTest::newRow("A4") << QPageSize::A4;
    QTest::newRow("Letter") << QPageSize::Letter;
    QTest::newRow("A5") << QPageSize::A5;
}

void TestPrint::printsOnThePrintersPaperSize()
{
    REQUIRE_POPPLER();
    QFETCH(QPageSize::PageSizeId, paper);

    PdfPrinter pdf;
    // setPageSize returns false when the printer rejects the size, which would leave the PDF on
    // some other paper.
    QVERIFY(pdf.printer.setPageSize(QPageSize(paper)));
    QVERIFY(printTo(pdf.printer, {u"Paper"_s, QDate(2024, 1, 1), u"Some text."_s, {}}));

    const QString info = popplerOutput(u"pdfinfo"_s, pdf.path());
    // pdfinfo reports the page size in points as "W x H pts", with decimals; the two groups
    // capture width and height.
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+) pts"_s).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    const QSizeF expected = QPageSize(paper).size(QPageSize::Point);
    // A tolerance of one point absorbs the rounding in pdfinfo's report and in the conversion to
    // points.
    QVERIFY2(qAbs(size.captured(1).toDouble() - expected.width()) < 1 &&
                 qAbs(size.captured(2).toDouble() - expected.height()) < 1,
             qPrintable(info));
}

void TestPrint::printerThatCannotStartIsOnlyLogged()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder in this path is never created, so the file cannot be opened and painting cannot
    // begin.
    const QString path = dir.filePath(u"missing-folder/entry.pdf"_s);
    printer.setOutputFileName(path);
    FakePrintDialogs dialogs;
    dialogs.answer = true;

    // Each ignoreMessage also requires that warning to appear, so the test fails if the failure
    // stops being logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^QPainter::begin"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not start printing on "_s));
    // Despite the confirmed dialog, printEntry must report failure, with the two warnings as its
    // only other effect.
    QVERIFY(!printEntry(nullptr, dialogs, printer, {u"Name"_s, QDate(2024, 3, 5), u"Text"_s, {}}));
    QVERIFY(!QFile::exists(path));
}

void TestPrint::marksAreBold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Marks>("marks");
    QTest::addColumn<QStringList>("bold");

    QTest::newRow("none") << u"A house by the sea."_s << Marks() << QStringList();
    // Start 2 and length 5 cover "house" in "A house by the sea.".
    QTest::newRow("one") << u"A house by the sea."_s << Marks{{2, 5}} << QStringList{u"house"_s};
    // Marks given out of order still come out in text order; start 15 with length 3 is "sea".
    QTest::newRow("in any order") << u"A house by the sea."_s << Marks{{15, 3}, {2, 5}}
                                  << QStringList{u"house"_s, u"sea"_s};
    // Two keywords over the same words ("black cat" and "cat") make one bold run.
    QTest::newRow("overlapping") << u"A black cat."_s << Marks{{2, 9}, {8, 3}}
                                 << QStringList{u"black cat"_s};
    // Positions count the paragraph breaks: "house" starts at 2, and after "A house." and two line
    // breaks, "snake" starts at 17.
    QTest::newRow("after line breaks") << u"A house.\n\nThen a snake."_s << Marks{{2, 5}, {17, 5}}
                                       << QStringList{u"house"_s, u"snake"_s};
    // Positions count UTF-16 code units, as QString does: the snake emoji takes two.
    QTest::newRow("after a character outside the BMP")
        << u"\U0001F40D snake"_s << Marks{{3, 5}} << QStringList{u"snake"_s};
    // Marks running past either end are expected to be clipped: -3 with length 5 keeps indices 0
    // and 1, and 8 with length 100 keeps 8 and 9.
    QTest::newRow("partly outside the text")
        << u"abcdefghij"_s << Marks{{-3, 5}, {8, 100}} << QStringList{u"ab"_s, u"ij"_s};
    // None of these marks covers a character of the ten: one ends before index 0, one starts at
    // the end, one is empty and one has a negative length.
    QTest::newRow("outside the text or empty")
        << u"abcdefghij"_s << Marks{{-9, 3}, {10, 4}, {4, 0}, {5, -2}} << QStringList();
    // Start 3 plus the largest qsizetype does not fit in a qsizetype, yet the row expects the mark
    // to run to the end of the text.
    QTest::newRow("longest length")
        << u"abcdefghij"_s << Marks{{3, std::numeric_limits<qsizetype>::max()}}
        << QStringList{u"defghij"_s};
}

void TestPrint::marksAreBold()
{
    QFETCH(QString, text);
    QFETCH(Marks, marks);
    QFETCH(QStringList, bold);

    // No name, date or keywords: only the text could be bold.
    const std::unique_ptr<QTextDocument> document =
        printableEntry({QString(), QDate(), text, {}, marks});

    QCOMPARE(boldFragments(*document), bold);
    // The marks may change only the formatting, never the characters.
    QCOMPARE(document->toPlainText(), text);
}

void TestPrint::previewShowsTheEntryOverTheWindow()
{
    REQUIRE_POPPLER();
    FakePrintDialogs dialogs;
    PdfPrinter pdf;
    QWidget window;
    const QDate date(2024, 3, 5);

    previewEntry(&window, dialogs, pdf.printer,
                 {u"The house"_s,
                  date,
                  u"A house by the sea."_s,
                  {{u"house"_s, u"The self and its rooms."_s}},
                  {{2, 5}}});

    // The preview must be shown over the given window, and over no other.
    QCOMPARE(dialogs.previewedOver, QList<const QWidget*>{&window});
    QVERIFY(dialogs.asked.isEmpty()); // no print dialog before the preview
    // The default 20 mm margins are expected to be set even though no dialog offered them.
    QCOMPARE(pdf.printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(20, 20, 20, 20));
    // The entry is read back from the printer's PDF after the preview, so its text must hold the
    // whole entry in order.
    const QString printed = popplerOutput(u"pdftotext"_s, pdf.path());
    const QString missing = firstOutOfOrder(
        printed.simplified(), {u"The house"_s, longDate(date), u"A house by the sea."_s,
                               u"Keywords found"_s, u"house"_s, u"The self and its rooms."_s});
    QVERIFY2(missing.isEmpty(),
             qPrintable(u"'%1' not previewed in its place in:\n%2"_s.arg(missing, printed)));
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
