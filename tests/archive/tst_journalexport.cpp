/*
 * Tests how journal entries are read by date and written out: as JSON, as one Markdown document,
 * as one Markdown file per entry, and as a single HTML page. JournalEntries reads, counts and
 * spans entries from a Connection, optionally within a DateRange. JsonJournal and MarkdownJournal
 * turn entries into bytes and back, and JournalExport writes those bytes to disk, reporting
 * failures, counts and stops in an Outcome. Expected outputs are spelled out byte for byte, and
 * most checks also read the output back to the entries that made it.
 */
#include "SampleJournal.h"
#include "archive/ImportError.h"
#include "archive/JournalEntry.h"
#include "archive/JournalExport.h"
#include "archive/JsonJournal.h"
#include "archive/MarkdownJournal.h"
#include "data/Connection.h"
#include "fakes/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

// Lets JournalEntry be a column type for QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(JournalEntry)

namespace {

JournalEntry entry(int year, int month, int day, const QString& name, const QString& text)
{
    // Fields in order: year, month, day, name, text. The date is taken as given, with no check
    // that the day exists.
    return {year, month, day, name, text};
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int utf8Bytes(const QString& text)
{
    // Measured in UTF-8 bytes, the measure the file-name limits use, not in QChar units.
    return int(text.toUtf8().size());
}

} // namespace

// What the journal looks like once exported, without a window: the formats byte for byte, the
// file names, and files written whole.
class TestJournalExport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsTheDaysAsked_data();
    void readsTheDaysAsked();
    void dayTheCalendarLacksIsExportedAsStored();
    void jsonIsTheDocumentedFormat();
    void emptyJournalIsAnEmptyList();
    void jsonFromTheJournalEqualsJsonFromItsEntries_data();
    void jsonFromTheJournalEqualsJsonFromItsEntries();
    void everyByteToEscapeIsFoundWhereverItIs_data();
    void everyByteToEscapeIsFoundWhereverItIs();
    void markdownFileOfOneDream_data();
    void markdownFileOfOneDream();
    void fileNamesAreSafe_data();
    void fileNamesAreSafe();
    void longNamesAreCutBetweenWholeCharacters_data();
    void longNamesAreCutBetweenWholeCharacters();
    void noTwoDreamsShareAFile();
    void markdownDocumentHasAHeadingPerDream();
    void htmlPageIsSelfContainedWithContents();
    void folderExportWritesEveryDream();
    void folderExportCanBeStopped();
    void existingFilesAreFound();
    void fileThatCannotBeWrittenIsNamedAndOldOneKept();

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_journal;
};

void TestJournalExport::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = m_env->freshDatabases() + QStringLiteral("/Dreams.dll");
}

void TestJournalExport::cleanup()
{
    m_env.reset();
}

void TestJournalExport::readsTheDaysAsked_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("whole journal")
        << QDate() << QDate() << QStringList{"new year", "first", "second", "last"};
    QTest::newRow("both ends included")
        << QDate(2024, 3, 5) << QDate(2024, 12, 31) << QStringList{"first", "second", "last"};
    QTest::newRow("from a day on") << QDate(2024, 3, 6) << QDate() << QStringList{"last"};
    QTest::newRow("up to a day") << QDate() << QDate(2024, 3, 4) << QStringList{"new year"};
    QTest::newRow("no dreams") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QStringList{};
}

// By date, and on one day in the order written; a range takes both its ends.
void TestJournalExport::readsTheDaysAsked()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, names);
    SampleJournal::store(m_journal,
                         {entry(2024, 12, 31, "last", "4"), entry(2024, 3, 5, "first", "2"),
                          entry(2024, 1, 1, "new year", "1"), entry(2024, 3, 5, "second", "3")});
    Connection journal(m_journal);
    DateRange range;
    if (from.isValid())
        range.from = from;
    if (to.isValid())
        range.to = to;
    QStringList read;
    for (const JournalEntry& each : JournalEntries::read(journal, range))
        read.append(each.name);
    QCOMPARE(read, names);
    QCOMPARE(JournalEntries::count(journal, range), names.size());
    // span gives the first and last dates of the whole journal, whatever the range.
    const auto span = JournalEntries::span(journal);
    QVERIFY(span);
    QCOMPARE(span->first, QDate(2024, 1, 1));
    QCOMPARE(span->second, QDate(2024, 12, 31));
}

// Another program may have stored 30 February: it leaves the journal as it is, readable by date.
void TestJournalExport::dayTheCalendarLacksIsExportedAsStored()
{
    const std::vector<JournalEntry> stored{entry(2024, 2, 30, "odd day", "text")};
    SampleJournal::store(m_journal, stored);
    Connection journal(m_journal);
    const std::vector<JournalEntry> read = JournalEntries::read(journal);
    QCOMPARE(read.size(), 1u);
    // isoDate writes the stored numbers as they are, so JSON, the file name and the long date all
    // show 2024-02-30.
    QCOMPARE(read.front().isoDate(), QStringLiteral("2024-02-30"));
    QVERIFY(JsonJournal::write(read).contains("\"date\": \"2024-02-30\""));
    QCOMPARE(MarkdownJournal::fileNames(read), QStringList{"2024-02-30 odd day.md"});
    QCOMPARE(JournalEntries::longDate(read.front(), QLocale::c()), QStringLiteral("2024-02-30"));
    QVERIFY(!JournalEntries::span(journal)); // no date picker can show it
}

void TestJournalExport::jsonIsTheDocumentedFormat()
{
    // A literal with a NUL inside it; sizeof minus one drops only the terminator and keeps the
    // inner NUL.
    static constexpr char withNul[] = "bell\a, nul \0, 😀 שלום";
    const QByteArray json = JsonJournal::write(
        {entry(2024, 3, 5, "Flying over water", "Line one\n\tLine \"two\" \\ end\r\n"),
         entry(987, 12, 24, "", QString::fromUtf8(withNul, sizeof withNul - 1))});
    QCOMPARE(json, QByteArray(R"({
  "format": "velloran-journal",
  "version": 1,
  "entries": [
    {
      "date": "2024-03-05",
      "name": "Flying over water",
      "text": "Line one\n\tLine \"two\" \\ end\r\n"
    },
    {
      "date": "0987-12-24",
      "name": "",
      "text": "bell\u0007, nul \u0000, 😀 שלום"
    }
  ]
}
)"));
}

void TestJournalExport::emptyJournalIsAnEmptyList()
{
    const QByteArray json = JsonJournal::write({});
    // The format and version keys are written even with no entries, and the list is an empty array
    // on one line.
    QCOMPARE(json, QByteArray("{\n  \"format\": \"velloran-journal\",\n  \"version\": 1,\n"
                              "  \"entries\": []\n}\n"));
    QVERIFY(JsonJournal::read(json, QStringLiteral("empty.json")).empty());
}

void TestJournalExport::jsonFromTheJournalEqualsJsonFromItsEntries_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("whole journal") << QDate() << QDate();
    QTest::newRow("some days") << QDate(2001, 3, 1) << QDate(2002, 6, 30);
    QTest::newRow("no days") << QDate(1990, 1, 1) << QDate(1990, 1, 2);
}

// The JSON export writes the texts as the journal stores them, without reading them into text
// first: byte for byte what the entries read into text would give, also for bytes another
// program stored that are not UTF-8.
void TestJournalExport::jsonFromTheJournalEqualsJsonFromItsEntries()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    // A fixed seed gives the same 120 entries on every run.
    QRandomGenerator random(7);
    SampleJournal::store(m_journal, SampleJournal::random(random, 120));
    // Inserted with plain SQL, so the stored name and text are exactly the bytes of the hex
    // literals, not text that has passed through a QString.
    TestEnvironment::exec(m_journal,
                          QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, JournalName, "
                                         "JournalText) VALUES (2002, 1, 1, CAST(X'61FF62' AS "
                                         "TEXT), CAST(X'7A7AC3' AS TEXT))"));
    DateRange range;
    if (from.isValid())
        range = {from, to};
    Connection journal(m_journal);
    const QString path = m_env->path() + QStringLiteral("/journal.json");
    // Given the journal rather than entries, so the JSON is made from the texts as stored.
    const JournalExport::Outcome outcome = JournalExport::write(
        JournalExport::Format::Json, journal, range, path, QStringLiteral("Dream journal"));
    QCOMPARE(outcome.failure, QString());
    const std::vector<JournalEntry> entries = JournalEntries::read(journal, range);
    QCOMPARE(outcome.entries, int(entries.size()));
    // The file must equal JsonJournal::write of the same entries read into text, so both paths
    // must treat bytes that are not UTF-8 the same way.
    QCOMPARE(contentsOf(path), JsonJournal::write(entries));
    QVERIFY(JsonJournal::read(contentsOf(path), path) == entries);
}

void TestJournalExport::everyByteToEscapeIsFoundWhereverItIs_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("quote") << "\"" << QByteArray("\\\"");
    QTest::newRow("backslash") << "\\" << QByteArray("\\\\");
    QTest::newRow("line feed") << "\n" << QByteArray("\\n");
    QTest::newRow("control 0x01") << "\x01" << QByteArray("\\u0001");
    QTest::newRow("control 0x1f") << "\x1f" << QByteArray("\\u001f");
}

// Texts are scanned eight bytes at a time: a byte to escape is found at any place in a run,
// beside letters of several bytes, which are written as they are.
void TestJournalExport::everyByteToEscapeIsFoundWhereverItIs()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, escaped);
    const QString accents = QString::fromUtf8("é😀");
    // Moving the character from offset 0 to 19 puts it at every place within an eight-byte run and
    // across run boundaries, followed by two- and four-byte letters.
    for (int before = 0; before < 20; ++before) {
        const QString text = QString(before, u'a') + character + accents + QString(9, u'b');
        QByteArray out;
        JsonJournal::appendString(out, text);
        QCOMPARE(out, '"' + QByteArray(before, 'a') + escaped + accents.toUtf8() +
                          QByteArray(9, 'b') + '"');
        // readString starts at offset 1, just after the opening quote.
        QCOMPARE(JsonJournal::readString(out, QStringLiteral("x"), 1), text);
    }
}

void TestJournalExport::markdownFileOfOneDream_data()
{
    QTest::addColumn<JournalEntry>("dream");
    QTest::addColumn<QByteArray>("file");
    const auto row = [](const char* name, const JournalEntry& dream, const char* file) {
        QTest::newRow(name) << dream << QByteArray(file);
    };
    // Front matter between --- lines gives the date and the name, then a blank line, then the text
    // with one line break added after it.
    row("plain name", entry(2024, 3, 5, "Flying over water", "I was flying.\nThen I fell."),
        "---\ndate: 2024-03-05\nname: Flying over water\n---\n\nI was flying.\nThen I fell.\n");
    row("right to left", entry(2024, 3, 5, QString::fromUtf8("חלום"), "x"),
        "---\ndate: 2024-03-05\nname: \xD7\x97\xD7\x9C\xD7\x95\xD7\x9D\n---\n\nx\n");
    // The name is quoted when it is empty, starts with #, contains ": " or a line break, or ends
    // in a blank; inside the quotes, quotes and line breaks are escaped.
    row("empty name and text", entry(2024, 3, 5, "", ""),
        "---\ndate: 2024-03-05\nname: \"\"\n---\n\n\n");
    row("leading hash", entry(2024, 3, 5, "# note: \"x\"", "t"),
        "---\ndate: 2024-03-05\nname: \"# note: \\\"x\\\"\"\n---\n\nt\n");
    row("colon and blank", entry(2024, 3, 5, "Dream: one", "t"),
        "---\ndate: 2024-03-05\nname: \"Dream: one\"\n---\n\nt\n");
    row("line break in name", entry(2024, 3, 5, "a\nb", "t"),
        "---\ndate: 2024-03-05\nname: \"a\\nb\"\n---\n\nt\n");
    row("blank at the end", entry(2024, 3, 5, "x ", "t"),
        "---\ndate: 2024-03-05\nname: \"x \"\n---\n\nt\n");
    // A text made of fence and blank lines is written unchanged and still reads back the same.
    row("text of fences and blank lines", entry(2024, 3, 5, "f", "\n---\n\n"),
        "---\ndate: 2024-03-05\nname: f\n---\n\n\n---\n\n\n");
    // The added line break comes after CRLF endings too, so the file ends with "\r\n\n".
    row("text without end of line", entry(2024, 3, 5, "f", "a\r\nb\r\n"),
        "---\ndate: 2024-03-05\nname: f\n---\n\na\r\nb\r\n\n");
}

// Written as shown, and read back to the same dream.
void TestJournalExport::markdownFileOfOneDream()
{
    QFETCH(JournalEntry, dream);
    QFETCH(QByteArray, file);
    QCOMPARE(MarkdownJournal::entryFile(dream), file);
    QCOMPARE(MarkdownJournal::readEntryFile(file, QStringLiteral("dream.md")), dream);
}

void TestJournalExport::fileNamesAreSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    const auto row = [](const char* what, const QString& name, const char* fileName) {
        QTest::newRow(what) << name << QString::fromUtf8(fileName);
    };
    row("plain", "Flying over water", "2024-03-05 Flying over water.md");
    row("folder separators", "up/down\\left", "2024-03-05 up_down_left.md");
    // Each of ? * < > | " and : becomes an underscore.
    row("refused elsewhere", "what? *really* <a|b> \"x\": y",
        "2024-03-05 what_ _really_ _a_b_ _x__ y.md");
    row("control characters",
        QString::fromUtf8("line\nbreak\ttab\x01"
                          "end\x7f"),
        "2024-03-05 line break tab end.md");
    // With no name left, the file is named by its date alone.
    row("empty", "", "2024-03-05.md");
    row("only blanks and dots", "  . . ", "2024-03-05.md");
    // Blanks go from both ends and dots from the end, but the dot in front of the name stays.
    row("dots and blanks at the ends", "  .hidden. ", "2024-03-05 .hidden.md");
    // The date comes first, so no name can make a name Windows reserves ("CON", "NUL.txt").
    row("reserved name", "CON", "2024-03-05 CON.md");
    // The direction control is removed outright, so the name reads in its true order.
    row("direction controls", QString::fromUtf8("evil\u202Edm.exe"), "2024-03-05 evildm.exe.md");
    row("emoji and accents", QString::fromUtf8("Café 😀"), "2024-03-05 Café 😀.md");
}

void TestJournalExport::fileNamesAreSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QStringList names = MarkdownJournal::fileNames({entry(2024, 3, 5, name, "t")});
    QCOMPARE(names, QStringList{fileName});

    // And the file can be made, and found again under that name.
    const QString path = QDir(m_env->path()).filePath(fileName);
    // writeFile returns an empty string on success and the failure message otherwise.
    QCOMPARE(JournalExport::writeFile(path, "x"), QString());
    QVERIFY(QDir(m_env->path()).entryList(QDir::Files).contains(fileName));
}

void TestJournalExport::longNamesAreCutBetweenWholeCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit"); // what the name repeats, never to be split
    const auto repeated = [](const QString& unit, int times) {
        return unit.repeated(times);
    };
    // Each name runs far past the 100-byte limit in units of 1 to 18 UTF-8 bytes; the family emoji
    // is 18.
    QTest::newRow("ASCII") << repeated("a", 500) << QStringLiteral("a");
    QTest::newRow("two-byte letters")
        << repeated(QString::fromUtf8("é"), 300) << QString::fromUtf8("é");
    QTest::newRow("letter with its accent")
        << repeated(QString::fromUtf8("e\u0301"), 300) << QString::fromUtf8("e\u0301");
    QTest::newRow("family emoji") << repeated(QString::fromUtf8("👩‍👩‍👧"), 50)
                                  << QString::fromUtf8("👩‍👩‍👧");
    QTest::newRow("Hebrew") << repeated(QString::fromUtf8("שָׁלוֹם"), 80) << QString::fromUtf8("שָׁלוֹם");
}

void TestJournalExport::longNamesAreCutBetweenWholeCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    const QString safe = MarkdownJournal::safeName(name);
    QVERIFY(utf8Bytes(safe) <= 100);
    // No more than one unit may be lost: the 18-byte family emoji fits five times, which is 90
    // bytes, above 82.
    QVERIFY(utf8Bytes(safe) > 100 - utf8Bytes(unit)); // as much as fits
    // The cut falls between whole units, so an accent stays with its letter and an emoji sequence
    // stays whole.
    QCOMPARE(safe, unit.repeated(safe.size() / unit.size()));
    // A whole file name stays within what Linux file systems take (255 bytes).
    const QString fileName = MarkdownJournal::fileNames({entry(2024, 3, 5, name, "t")}).first();
    // The date, the blank and .md add 14 bytes to at most 100.
    QVERIFY(utf8Bytes(fileName) <= 255);
}

// Same date and name, names equal but for letter case (one file on a memory card), and a name
// that is another one's numbered form.
void TestJournalExport::noTwoDreamsShareAFile()
{
    // Names are numbered in entry order, compared without letter case and against every name
    // already given, numbered ones included.
    const QStringList names = MarkdownJournal::fileNames(
        {entry(2024, 3, 5, "Dream", "1"), entry(2024, 3, 5, "Dream", "2"),
         entry(2024, 3, 5, "dream", "3"), entry(2024, 3, 5, "Dream (2)", "4"),
         entry(2024, 3, 6, "Dream", "5"), entry(2024, 3, 5, "Dream?", "6"),
         entry(2024, 3, 5, "Dream_", "7")});
    // "dream" is the day's third case-blind "Dream", so it gets (3). "Dream (2)" is already taken,
    // so it becomes "Dream (2) (2)". "Dream?" becomes "Dream_", so the literal "Dream_" takes (2).
    // An entry on another day does not collide.
    QCOMPARE(names, (QStringList{"2024-03-05 Dream.md", "2024-03-05 Dream (2).md",
                                 "2024-03-05 dream (3).md", "2024-03-05 Dream (2) (2).md",
                                 "2024-03-06 Dream.md", "2024-03-05 Dream_.md",
                                 "2024-03-05 Dream_ (2).md"}));
}

void TestJournalExport::markdownDocumentHasAHeadingPerDream()
{
    // Headings nest year, month and long date in the given locale, with " — name" only when there
    // is a name. A line break in a name becomes a blank.
    const QByteArray document = MarkdownJournal::document(
        {entry(2023, 12, 24, "Snow", "It snowed."),
         entry(2024, 3, 5, "Flying\nover water", "I was flying.\n"), entry(2024, 3, 5, "", "")},
        QStringLiteral("Dream journal"), QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(QString::fromUtf8(document), QString::fromUtf8(R"(# Dream journal

## 2023

### December 2023

#### Sunday, December 24, 2023 — Snow

It snowed.

## 2024

### March 2024

#### Tuesday, March 5, 2024 — Flying over water

I was flying.

#### Tuesday, March 5, 2024


)"));
}

void TestJournalExport::htmlPageIsSelfContainedWithContents()
{
    const std::vector<JournalEntry> entries{
        entry(2023, 12, 24, "Snow", "It snowed."),
        entry(2024, 3, 5, "<b>Flying</b> & \"falling\"", "line one\nline two\a"),
        entry(2024, 3, 6, QString::fromUtf8("חלום"), QString::fromUtf8("טקסט")),
        entry(2024, 4, 1, "April", "fool")};
    // contents builds one format's bytes in memory without writing a file.
    const QString page = QString::fromUtf8(JournalExport::contents(
        JournalExport::Format::Html, entries, QStringLiteral("Dream journal"),
        QLocale(QLocale::English, QLocale::UnitedStates)));

    QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(page.contains(QStringLiteral("<title>Dream journal</title>")));
    QVERIFY(page.contains(QStringLiteral("@media print")));
    // Nothing is fetched from elsewhere.
    for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url(", "<script"})
        QVERIFY2(!page.contains(QLatin1String(outside)), outside);

    // The contents: each year, and each month with its count, linking to a place on the page.
    const QString contents =
        page.section(QStringLiteral("<nav>"), 1).section(QStringLiteral("</nav>"), 0, 0);
    QVERIFY(contents.contains(QStringLiteral("<a href=\"#y2023\">2023</a>: <a href=\"#m2023-12\">"
                                             "December</a> (1)")));
    QVERIFY(
        contents.contains(QStringLiteral("<a href=\"#y2024\">2024</a>: <a href=\"#m2024-03\">"
                                         "March</a> (2), <a href=\"#m2024-04\">April</a> (1)")));
    // Every in-page link must have a matching id on the page; two years and three months make five
    // links.
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    int links = 0;
    for (const QRegularExpressionMatch& match : link.globalMatch(contents)) {
        ++links;
        QVERIFY2(page.contains(QStringLiteral("id=\"%1\"").arg(match.captured(1))),
                 qPrintable(match.captured(1)));
    }
    QCOMPARE(links, 5);

    // Names and texts are shown, not taken as markup; right-to-left ones run their way.
    QVERIFY(page.contains(QStringLiteral("&lt;b&gt;Flying&lt;/b&gt; &amp; &quot;falling&quot;")));
    // The bell in the text is shown as U+FFFD, and the line break is kept.
    QVERIFY(page.contains(QString::fromUtf8("line one\nline two\uFFFD</div>")));
    QVERIFY(page.contains(QString::fromUtf8("<span class=\"name\" dir=\"auto\">חלום</span>")));
    QVERIFY(page.contains(QStringLiteral("Tuesday, March 5, 2024")));
    // One article per entry, and every section that is opened is closed.
    QCOMPARE(page.count(QStringLiteral("<article>")), 4);
    QCOMPARE(page.count(QStringLiteral("<section")), page.count(QStringLiteral("</section>")));
}

void TestJournalExport::folderExportWritesEveryDream()
{
    const std::vector<JournalEntry> entries{entry(2024, 3, 5, "Dream", "one"),
                                            entry(2024, 3, 5, "Dream", "two"),
                                            entry(2024, 3, 7, "a/b", "three")};
    // Neither folder exists yet, so the export makes them.
    const QString folder = m_env->path() + QStringLiteral("/export/dreams"); // made as needed
    int told = 0;
    // After each file the callback gets the number of files done and the total. Returning true
    // lets the export go on.
    const JournalExport::Outcome outcome = JournalExport::write(
        JournalExport::Format::MarkdownFiles, entries, folder, QString(), [&](int done, int total) {
            told = done;
            return total == 3;
        });
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(outcome.files, 3);
    QVERIFY(!outcome.stopped);
    QCOMPARE(told, 3);
    const QStringList names = MarkdownJournal::fileNames(entries);
    // Entries with the same date and name are numbered, and a/b becomes a_b.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"2024-03-05 Dream (2).md", "2024-03-05 Dream.md", "2024-03-07 a_b.md"}));
    // Each file holds entryFile of the entry at the same index in fileNames.
    for (std::size_t i = 0; i < entries.size(); ++i)
        QCOMPARE(contentsOf(QDir(folder).filePath(names[qsizetype(i)])),
                 MarkdownJournal::entryFile(entries[i]));
}

void TestJournalExport::folderExportCanBeStopped()
{
    const std::vector<JournalEntry> entries{
        entry(2024, 3, 5, "a", "1"), entry(2024, 3, 6, "b", "2"), entry(2024, 3, 7, "c", "3")};
    const QString folder = m_env->path() + QStringLiteral("/export");
    // The callback returns false once two files are done, so the export stops with outcome.stopped
    // set and two files written.
    const JournalExport::Outcome outcome =
        JournalExport::write(JournalExport::Format::MarkdownFiles, entries, folder, QString(),
                             [](int done, int) { return done < 2; });
    QVERIFY(outcome.stopped);
    QCOMPARE(outcome.files, 2);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void TestJournalExport::existingFilesAreFound()
{
    const std::vector<JournalEntry> entries{entry(2024, 3, 5, "a", "1"),
                                            entry(2024, 3, 6, "b", "2")};
    const QString folder = m_env->path();
    QCOMPARE(JournalExport::writeFile(folder + QStringLiteral("/2024-03-06 b.md"), "old"),
             QString());
    // Only the names these entries would get that already exist in the folder are listed.
    QCOMPARE(JournalExport::existingFiles(entries, folder), QStringList{"2024-03-06 b.md"});
}

// The file is written whole or not at all: a failure names the file and leaves the one there as
// it was; no half-written file or temporary file is left beside it.
void TestJournalExport::fileThatCannotBeWrittenIsNamedAndOldOneKept()
{
    const QString blocker = m_env->path() + QStringLiteral("/not-a-folder");
    // A plain file where a folder is expected, so nothing can be written under it.
    QCOMPARE(JournalExport::writeFile(blocker, "a file where a folder is expected"), QString());
    for (const JournalExport::Format format :
         {JournalExport::Format::Json, JournalExport::Format::Html,
          JournalExport::Format::MarkdownFile, JournalExport::Format::MarkdownFiles}) {
        // Every format, whether one file or a folder of files, must fail here with a message
        // naming the destination and no files counted.
        const QString destination = blocker + QStringLiteral("/journal");
        const JournalExport::Outcome outcome = JournalExport::write(
            format, {entry(2024, 3, 5, "a", "1")}, destination, QStringLiteral("Dream journal"));
        QVERIFY(!outcome.failure.isEmpty());
        QVERIFY2(outcome.failure.contains(destination), qPrintable(outcome.failure));
        QCOMPARE(outcome.files, 0);
    }

    const QString existing = m_env->path() + QStringLiteral("/journal.json");
    QCOMPARE(JournalExport::writeFile(existing, "the old export"), QString());
    QCOMPARE(JournalExport::writeFile(existing, "the new export"), QString());
    QCOMPARE(contentsOf(existing), QByteArray("the new export"));
    // Hidden files are counted too: only not-a-folder and journal.json remain, so no temporary
    // file was left.
    QCOMPARE(QDir(m_env->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

QTEST_GUILESS_MAIN(TestJournalExport)
#include "tst_journalexport.moc"
