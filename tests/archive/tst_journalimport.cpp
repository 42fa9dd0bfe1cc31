/*
 * Tests the journal import end to end, without a window: exports written by the archive code are
 * read back, malformed JSON and Markdown files are refused with their file and line, and imports
 * are checked against a journal database. Each test gets its own TestEnvironment from init, and
 * m_journal names the journal database inside it. Tests fill that database through SampleJournal
 * or TestEnvironment, then open a Connection for JournalImport::read, preview, alreadyHeld and
 * add. The helpers below build export files line by line, so each expected line number in the data
 * tables can be counted from the strings that build the file.
 */
#include "SampleJournal.h"
#include "archive/ImportError.h"
#include "archive/JournalEntry.h"
#include "archive/JournalExport.h"
#include "archive/JournalImport.h"
#include "archive/JsonJournal.h"
#include "archive/MarkdownJournal.h"
#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "fakes/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// Lets the QTest data tables hold whole entries and export formats as column values.
Q_DECLARE_METATYPE(JournalEntry)
Q_DECLARE_METATYPE(JournalExport::Format)

namespace {

// Builds an entry from its date parts, name and text, so the test tables stay short.
JournalEntry entry(int year, int month, int day, const QString& name, const QString& text)
{
    return {year, month, day, name, text};
}

// Stops the whole test run through qFatal if the file cannot be opened or is written short, so no
// test goes on to read a partial file.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

// A JSON export of the given lines, one line each, so a test can say on which line a fault is.
QByteArray lines(const QStringList& each)
{
    return each.join(QLatin1Char('\n')).toUtf8() + '\n';
}

QByteArray exportOf(const QStringList& entryLines)
{
    QStringList all{QStringLiteral("{"), QStringLiteral("\"format\": \"velloran-journal\","),
                    QStringLiteral("\"version\": 1,"), QStringLiteral("\"entries\": [")};
    all += entryLines;
    all += QStringList{QStringLiteral("]"), QStringLiteral("}")};
    return lines(all);
}

} // namespace

// Bringing an export back into the journal, without a window: what comes back, what is refused
// and where, what counts as held already, and that an import stores all or nothing.
class TestJournalImport final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Gives each test a new environment, so databases and files from one test never reach the
    // next.
    void init();
    // Drops the environment after each test, before init builds the next one.
    void cleanup();

    void exportThenImportGivesBackTheSameEntries_data();
    void exportThenImportGivesBackTheSameEntries();
    void malformedJsonIsRefusedWithItsLine_data();
    void malformedJsonIsRefusedWithItsLine();
    void malformedMarkdownIsRefusedWithItsLine_data();
    void malformedMarkdownIsRefusedWithItsLine();
    void everyBadFileOfAFolderIsNamed();
    void handEditedMarkdownIsRead();
    void fiftyMegabyteFile();
    void fileLargerThanAnyExportIsRefusedUnread();
    void chosenFilesAreReadByKind_data();
    void chosenFilesAreReadByKind();
    void whatCountsAsHeldAlready_data();
    void whatCountsAsHeldAlready();
    void equalDreamsAreCountedOneForOne();
    void stoppedImportAddsNothing();
    void failedImportAddsNothing();
    void rowsStoredSinceThePreviewAreNotAddedTwice();

private:
    // Opens a connection of its own to the given database and reads every entry. Tests use it to
    // check what was actually stored, not only what the test's own connection sees.
    std::vector<JournalEntry> journalEntries(const QString& journal);

    // Owns the temporary folders and databases of the current test; it is replaced in init and
    // reset in cleanup.
    std::unique_ptr<TestEnvironment> m_env;
    // Path of the journal database in the fresh databases folder, rebuilt for each test.
    QString m_journal;
};

void TestJournalImport::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_journal = m_env->freshDatabases() + QStringLiteral("/Dreams.dll");
}

void TestJournalImport::cleanup()
{
    m_env.reset();
}

std::vector<JournalEntry> TestJournalImport::journalEntries(const QString& journal)
{
    Connection connection(journal);
    return JournalEntries::read(connection);
}

// Runs each of five seeds once per export format, giving ten rows in all.
void TestJournalImport::exportThenImportGivesBackTheSameEntries_data()
{
    QTest::addColumn<JournalExport::Format>("format");
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        QTest::addRow("JSON, journal %u", seed) << JournalExport::Format::Json << seed;
        QTest::addRow("Markdown files, journal %u", seed)
            << JournalExport::Format::MarkdownFiles << seed;
    }
}

// Random journals (any Unicode, empty names and texts, long texts, dreams of one name on one
// day) exported and imported into an empty journal come back to the letter; importing the same
// export again adds nothing.
void TestJournalImport::exportThenImportGivesBackTheSameEntries()
{
    QFETCH(JournalExport::Format, format);
    QFETCH(quint32, seed);
    // The fixed seed makes each row build the same random journal on every run, so a failing row
    // can be repeated.
    QRandomGenerator random(seed);
    SampleJournal::store(m_journal, SampleJournal::random(random, 80));
    const std::vector<JournalEntry> original = journalEntries(m_journal);
    QCOMPARE(original.size(), 80u);

    // JSON goes to one file, while the Markdown export writes a folder of files.
    const QString destination =
        m_env->path() + (format == JournalExport::Format::Json ? QStringLiteral("/journal.json")
                                                               : QStringLiteral("/dreams"));
    const JournalExport::Outcome written =
        JournalExport::write(format, original, destination, QStringLiteral("Dream journal"));
    QCOMPARE(written.failure, QString());

    // Imports into a second, empty database, so all 80 entries must count as fresh.
    const QString target =
        m_env->freshDatabases(QStringLiteral("empty")) + QStringLiteral("/Dreams.dll");
    Connection journal(target);
    const std::vector<JournalEntry> read = JournalImport::read({destination});
    QCOMPARE(JournalImport::preview(journal, read).fresh, 80);
    QCOMPARE(JournalImport::add(journal, read), std::optional<int>(80));

    const std::vector<JournalEntry> imported = JournalEntries::read(journal);
    // JSON keeps the order of dreams on one day; the files of a folder come in by name.
    const QString difference = format == JournalExport::Format::Json
                                   ? SampleJournal::difference(original, imported)
                                   : SampleJournal::difference(SampleJournal::sorted(original),
                                                               SampleJournal::sorted(imported));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A second preview of the same read entries must find every one held: 0 fresh and 80
    // duplicates, and add stores none.
    const JournalImport::Preview again = JournalImport::preview(journal, read);
    QCOMPARE(again.fresh, 0);
    QCOMPARE(again.duplicates, 80);
    QCOMPARE(JournalImport::add(journal, read), std::optional<int>(0));
    QCOMPARE(JournalEntries::count(journal), 80);
}

void TestJournalImport::malformedJsonIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    const QString good =
        QStringLiteral("{\"date\": \"2024-03-05\", \"name\": \"a\", \"text\": \"b\"}");
    const QByteArray sound = exportOf({good + u',', good});

    QTest::newRow("cut short in a text") << sound.left(sound.lastIndexOf("\"b\"}") + 2) << 6
                                         << "the file ends inside a text in quotes";
    QTest::newRow("cut short between entries")
        << sound.left(sound.indexOf("},\n") + 3) << 6 << "found the end of the file";
    QTest::newRow("empty file") << QByteArray() << 1 << "the file is empty";
    QTest::newRow("not JSON") << QByteArray("Dear diary,\n") << 1
                              << "expected a value, found \"D\"";
    QTest::newRow("a list, not an object")
        << QByteArray("\n[]") << 2 << "this file holds a list in brackets";
    QTest::newRow("another format")
        << lines({"{", "\"format\": \"notes\",", "\"version\": 1,", "\"entries\": []", "}"}) << 2
        << "its \"format\" is not \"velloran-journal\"";
    QTest::newRow("no format") << lines({"{", "\"version\": 1,", "\"entries\": []", "}"}) << 1
                               << "it has no \"format\" field";
    QTest::newRow("later version")
        << lines({"{", "\"format\": \"velloran-journal\",", "\"version\": 2,", "\"entries\": []",
                  "}"})
        << 3 << "version 2 of the journal format, newer than this Velloran reads (version 1)";
    QTest::newRow("version as text")
        << lines({"{", "\"format\": \"velloran-journal\",", "\"version\": \"1\",",
                  "\"entries\": []", "}"})
        << 3 << "the \"version\" must be a whole number, not a text in quotes";
    QTest::newRow("version 1.5") << lines({"{", "\"format\": \"velloran-journal\",",
                                           "\"version\": 1.5,", "\"entries\": []", "}"})
                                 << 3 << "there is no version 1.5";
    QTest::newRow("no version") << lines({"{", "\"format\": \"velloran-journal\",",
                                          "\"entries\": []", "}"})
                                << 1 << "no \"version\" field";
    QTest::newRow("no entries") << lines({"{", "\"format\": \"velloran-journal\",",
                                          "\"version\": 1", "}"})
                                << 1 << "no \"entries\" field";
    QTest::newRow("entries not a list")
        << lines({"{", "\"format\": \"velloran-journal\",", "\"version\": 1,", "\"entries\": {}",
                  "}"})
        << 4 << "the \"entries\" must be a list in brackets, not an object in braces";
    QTest::newRow("entry not an object") << exportOf({good + u',', "42"}) << 6
                                         << "entry 2 must be an object in braces, not a number";
    QTest::newRow("name is a number")
        << exportOf({"{", "\"date\": \"2024-03-05\",", "\"name\": 7,", "\"text\": \"b\"", "}"}) << 7
        << "the \"name\" of entry 1 must be a text in quotes, not a number";
    QTest::newRow("text is null") << exportOf({"{\"date\": \"2024-03-05\",", "\"name\": \"a\",",
                                               "\"text\": null}"})
                                  << 7
                                  << "the \"text\" of entry 1 must be a text in quotes, not null";
    QTest::newRow("date is a list")
        << exportOf({"{\"date\": [2024, 3, 5], \"name\": \"a\", \"text\": \"b\"}"}) << 5
        << "the \"date\" of entry 1 must be a text in quotes, not a list in brackets";
    QTest::newRow("no text") << exportOf({good + u',', "",
                                          "{\"date\": \"2024-03-05\", \"name\": \"a\"}"})
                             << 7 << "entry 2 has no \"text\" field";
    QTest::newRow("no date") << exportOf({"{\"name\": \"a\", \"text\": \"b\"}"}) << 5
                             << "entry 1 has no \"date\" field";
    QTest::newRow("30 February")
        << exportOf({"{\"date\": \"2024-02-30\", \"name\": \"a\", \"text\": \"b\"}"}) << 5
        << "the date \"2024-02-30\" of entry 1 is not a day of the calendar";
    QTest::newRow("date written otherwise")
        << exportOf({"{\"date\": \"5.3.2024\", \"name\": \"a\", \"text\": \"b\"}"}) << 5
        << "the date \"5.3.2024\" of entry 1 is not written YYYY-MM-DD";
    QTest::newRow("field given twice") << exportOf({"{\"date\": \"2024-03-05\", \"name\": \"a\",",
                                                    "\"name\": \"c\", \"text\": \"b\"}"})
                                       << 6 << "entry 1 gives the field \"name\" twice";
    QTest::newRow("line break inside a text")
        << exportOf({"{\"date\": \"2024-03-05\", \"name\": \"a\", \"text\": \"one", "two\"}"}) << 5
        << "runs past the end of its line";
    QTest::newRow("unknown escape")
        << exportOf({"{\"date\": \"2024-03-05\", \"name\": \"a\\x\", \"text\": \"b\"}"}) << 5
        << "holds \\\"x\", which is not an escape JSON knows";
    QTest::newRow("half a character")
        << exportOf({"{\"date\": \"2024-03-05\", \"name\": \"\\ud83d\", \"text\": \"b\"}"}) << 5
        << "\\ud83d, half of a character without its second half";
    QTest::newRow("not UTF-8") << QByteArray(exportOf({good}).replace("\"a\"", "\"caf\xE9\"")) << 5
                               << "is not UTF-8";
    QTest::newRow("missing comma") << exportOf({good, good}) << 6 << "expected \",\" or \"]\"";
    QTest::newRow("more after the end")
        << sound + "{}" << 9 << "there is more after the end of the journal";
    // A hundred opening brackets on one line exceed the nesting the reader allows before any
    // closing bracket is needed.
    QTest::newRow("nested too deep") << QByteArray(100, '[') << 1 << "nested deeper";
}

// Each named with its file and line; nothing of it is read.
void TestJournalImport::malformedJsonIsRefusedWithItsLine()
{
    // Each row expects exactly one problem, naming this file and the row's line. The reason must
    // contain the row's text, and the message must begin with the quoted path and the line.
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const QString path = m_env->path() + QStringLiteral("/journal.json");
    writeFile(path, content);
    try {
        // Nothing may come back: a malformed file has to raise ImportError instead of returning a
        // partial list.
        JournalImport::read({path});
        QFAIL("a malformed file was read");
    } catch (const ImportError& error) {
        QCOMPARE(error.problems().size(), 1u);
        const ImportError::Problem& problem = error.problems().front();
        QCOMPARE(problem.file, path);
        QVERIFY2(problem.reason.contains(reason), qPrintable(problem.reason));
        QCOMPARE(problem.line, line);
        QVERIFY(
            error.message().startsWith(QStringLiteral("\"%1\", line %2: ").arg(path).arg(line)));
    }
}

void TestJournalImport::malformedMarkdownIsRefusedWithItsLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no front matter")
        << QByteArray("# My dream\n\nI was flying.\n") << 1 << "begins with a line \"---\"";
    QTest::newRow("front matter without a date")
        << QByteArray("---\nname: Flying\n---\n\ntext\n") << 1 << "the front matter has no date";
    QTest::newRow("front matter not closed")
        << QByteArray("---\ndate: 2024-03-05\nname: Flying\n") << 3 << "is not closed";
    QTest::newRow("30 February") << QByteArray("---\nname: x\ndate: 2024-02-30\n---\n\nt\n") << 3
                                 << "the date \"2024-02-30\" is not a day of the calendar";
    QTest::newRow("date written otherwise")
        << QByteArray("---\ndate: March 5, 2024\n---\n\nt\n") << 2 << "is not written YYYY-MM-DD";
    QTest::newRow("not a key and value")
        << QByteArray("---\ndate: 2024-03-05\nFlying\n---\n") << 3 << "not \"key: value\"";
    QTest::newRow("quoted name cut short")
        << QByteArray("---\ndate: 2024-03-05\nname: \"Flying\n---\n\nt\n") << 3
        << "ends inside a text in quotes";
    QTest::newRow("date given twice")
        << QByteArray("---\ndate: 2024-03-05\nname: a\ndate: 2024-03-06\n---\n") << 4
        << "gives the date twice (first on line 2)";
    QTest::newRow("text not UTF-8")
        << QByteArray("---\ndate: 2024-03-05\n---\n\nfine\nstill fine\ncaf\xE9\n") << 7
        << "the text is not UTF-8";
}

void TestJournalImport::malformedMarkdownIsRefusedWithItsLine()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, reason);
    // The file name carries a date and a name, so only the file's content can cause the refusal.
    const QString path = m_env->path() + QStringLiteral("/2024-03-05 Flying.md");
    writeFile(path, content);
    try {
        JournalImport::read({path});
        QFAIL("a malformed file was read");
    } catch (const ImportError& error) {
        QCOMPARE(error.problems().size(), 1u);
        const ImportError::Problem& problem = error.problems().front();
        QCOMPARE(problem.file, path);
        QVERIFY2(problem.reason.contains(reason), qPrintable(problem.reason));
        QCOMPARE(problem.line, line);
    }
}

void TestJournalImport::everyBadFileOfAFolderIsNamed()
{
    // Two malformed Markdown files sit next to a good one and a text file. The expected problems
    // show that every bad .md file is reported, sorted by name, while the .txt file is never read.
    const QString folder = m_env->path() + QStringLiteral("/dreams");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/a.md"), "---\ndate: 2024-03-05\n---\n\nfine\n");
    writeFile(folder + QStringLiteral("/b.md"), "no front matter\n");
    writeFile(folder + QStringLiteral("/c.md"), "---\ndate: 2024-13-01\n---\n");
    writeFile(folder + QStringLiteral("/notes.txt"), "not a dream, not read");
    try {
        JournalImport::read({folder});
        QFAIL("a folder with malformed files was read");
    } catch (const ImportError& error) {
        QCOMPARE(error.problems().size(), 2u);
        QCOMPARE(error.problems()[0].file, folder + QStringLiteral("/b.md"));
        QCOMPARE(error.problems()[0].line, 1);
        QCOMPARE(error.problems()[1].file, folder + QStringLiteral("/c.md"));
        QCOMPARE(error.problems()[1].line, 2);
        // Two problems joined into one message give exactly one line break.
        QCOMPARE(error.message().count(QLatin1Char('\n')), 1);
    }
    // A folder this test wrote no dream files into is refused as well.
    QVERIFY_THROWS_EXCEPTION(ImportError, JournalImport::read({m_env->path() + "/xdg_data_home"}));
}

// A file someone wrote by hand or a notes program changed: other keys, comments, a byte order
// mark, a quoted date, line ends of another system, no line break at the end.
void TestJournalImport::handEditedMarkdownIsRead()
{
    const QString path = m_env->path() + QStringLiteral("/dream.md");
    // The byte order mark, a comment line, an unknown key, a quoted date, CRLF line ends and extra
    // spaces around the name must all be accepted.
    writeFile(path,
              "\xEF\xBB\xBF---\r\n# written by hand\r\ntags: [flying]\r\ndate: \"2024-03-05\"\r\n"
              "name:   Flying over water  \r\n---\r\n\r\nline one\r\nline two");
    const std::vector<JournalEntry> read = JournalImport::read({path});
    QCOMPARE(read.size(), 1u);
    // The name loses its surrounding spaces and the text keeps its inner CRLF. With no line break
    // at the end of the file, the text ends at "two".
    QCOMPARE(read.front(), entry(2024, 3, 5, "Flying over water", "line one\r\nline two"));

    // Without a blank line after the front matter and without a name, the entry gets an empty
    // name, and the final line break is not part of the text.
    writeFile(path, "---\ndate: 2024-03-05\n---\ntext right after\n");
    QCOMPARE(JournalImport::read({path}).front(), entry(2024, 3, 5, "", "text right after"));
}

// A large export is read as any other (one dream of 50 MB here); cut short near its end, the
// message points to the line where it stops.
void TestJournalImport::fiftyMegabyteFile()
{
    // 25 characters repeated two million times give a text of 50,000,000 characters, so the JSON
    // holds more than 50 MB.
    const QString text = QStringLiteral("I dreamt of a long road. ").repeated(2'000'000);
    const std::vector<JournalEntry> dreams{entry(2024, 3, 5, "short", "before"),
                                           entry(2024, 3, 6, "long", text),
                                           entry(2024, 3, 7, "short", "after")};
    const QByteArray json = JsonJournal::write(dreams);
    QVERIFY(json.size() > 50'000'000);
    const QString path = m_env->path() + QStringLiteral("/journal.json");
    writeFile(path, json);
    const std::vector<JournalEntry> read = JournalImport::read({path});
    // The three entries must come back whole and in order.
    QVERIFY(read == dreams);

    writeFile(path, json.left(json.size() / 2));
    try {
        JournalImport::read({path});
        QFAIL("a file cut short was read");
    } catch (const ImportError& error) {
        QCOMPARE(error.problems().front().line, 13);
        QVERIFY(error.problems().front().reason.contains(QStringLiteral("the file ends inside")));
    }
}

void TestJournalImport::fileLargerThanAnyExportIsRefusedUnread()
{
    const QString path = m_env->path() + QStringLiteral("/huge.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte past maxFileBytes is enough to be refused, and the reader must refuse before
    // reading any of it.
    QVERIFY(file.resize(JournalImport::maxFileBytes + 1)); // sparse: no room taken
    file.close();
    try {
        JournalImport::read({path});
        QFAIL("a file larger than any export was read");
    } catch (const ImportError& error) {
        QCOMPARE(error.problems().front().line, 0);
        QVERIFY2(error.message().contains(QStringLiteral("holds 1024 MB, more than any journal "
                                                         "export")),
                 qPrintable(error.message()));
    }
}

void TestJournalImport::chosenFilesAreReadByKind_data()
{
    // Each row names the files or folder chosen, and the names of the entries expected back in
    // order.
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("names"); // empty: refused
    QTest::newRow("one JSON file") << QStringList{"journal.json"} << QStringList{"j1", "j2"};
    QTest::newRow("JSON without its extension")
        << QStringList{"journal.txt"} << QStringList{"j1", "j2"};
    // By date, whatever order the files were chosen or named in.
    QTest::newRow("Markdown files") << QStringList{"a.MD", "b.md"} << QStringList{"b", "a"};
    QTest::newRow("a folder of them") << QStringList{"dreams"} << QStringList{"b", "a"};
    // Mixing a JSON export with Markdown files, or choosing two JSON exports, is refused as a
    // whole.
    QTest::newRow("JSON and Markdown") << QStringList{"journal.json", "a.MD"} << QStringList{};
    QTest::newRow("two JSON files") << QStringList{"journal.json", "journal.txt"} << QStringList{};
}

void TestJournalImport::chosenFilesAreReadByKind()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, names);
    const QDir dir(m_env->path());
    const QByteArray json =
        JsonJournal::write({entry(2024, 1, 1, "j1", "x"), entry(2024, 1, 2, "j2", "y")});
    // journal.txt gets the same JSON bytes, so the content decides the kind, not the extension.
    writeFile(dir.filePath("journal.json"), json);
    writeFile(dir.filePath("journal.txt"), json);
    QVERIFY(dir.mkpath("dreams"));
    // The same two Markdown entries go both loose in the folder and in "dreams", so the file rows
    // and the folder row expect the same order.
    for (const QString& file : {dir.filePath("a.MD"), dir.filePath("dreams/a.md")})
        writeFile(file, MarkdownJournal::entryFile(entry(2024, 2, 2, "a", "x")));
    for (const QString& file : {dir.filePath("b.md"), dir.filePath("dreams/b.md")})
        writeFile(file, MarkdownJournal::entryFile(entry(2024, 2, 1, "b", "x")));

    QStringList paths;
    for (const QString& name : chosen)
        paths.append(dir.filePath(name));
    // An empty list of names marks a row that must be refused.
    if (names.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(ImportError, JournalImport::read(paths));
        return;
    }
    QStringList read;
    for (const JournalEntry& each : JournalImport::read(paths))
        read.append(each.name);
    QCOMPARE(read, names);
}

// Every row but the first differs from the stored entry in one way only: the day, the letter case,
// how the accent is written, the last line break or the line ends.
void TestJournalImport::whatCountsAsHeldAlready_data()
{
    QTest::addColumn<JournalEntry>("imported");
    QTest::addColumn<bool>("held");
    const JournalEntry stored = entry(2024, 3, 5, QString::fromUtf8("Café"), "Line\n");
    QTest::newRow("the same") << stored << true;
    QTest::newRow("another day") << entry(2024, 3, 6, stored.name, stored.text) << false;
    QTest::newRow("name in other letter case")
        << entry(2024, 3, 5, QString::fromUtf8("café"), stored.text) << false;
    QTest::newRow("accent typed apart")
        << entry(2024, 3, 5, QString::fromUtf8("Cafe\u0301"), stored.text) << false;
    QTest::newRow("text without its last line break")
        << entry(2024, 3, 5, stored.name, "Line") << false;
    QTest::newRow("text with other line ends")
        << entry(2024, 3, 5, stored.name, "Line\r\n") << false;
}

// Same date, name and text, to the letter: a name the journal sorts without regard to case is
// still another name.
void TestJournalImport::whatCountsAsHeldAlready()
{
    QFETCH(JournalEntry, imported);
    QFETCH(bool, held);
    // The journal holds only the stored entry of the data table, so each row is compared with
    // exactly one row.
    SampleJournal::store(m_journal, {entry(2024, 3, 5, QString::fromUtf8("Café"), "Line\n")});
    Connection journal(m_journal);
    // alreadyHeld gives one flag per imported entry, and the preview's counts must agree with
    // those flags.
    QCOMPARE(JournalImport::alreadyHeld(journal, {imported}), std::vector<bool>{held});
    const JournalImport::Preview preview = JournalImport::preview(journal, {imported});
    QCOMPARE(preview.fresh, held ? 0 : 1);
    QCOMPARE(preview.duplicates, held ? 1 : 0);
}

// Each dream in the journal stands for one dream of the export.
void TestJournalImport::equalDreamsAreCountedOneForOne()
{
    const JournalEntry a = entry(2024, 3, 5, "a", "same");
    const JournalEntry b = entry(2024, 3, 5, "b", "same");
    // The journal holds a once and b twice.
    SampleJournal::store(m_journal, {a, b, b});
    Connection journal(m_journal);
    // The first a and the first two b match stored rows. The third b and the second a find no row
    // left to match, and c is new, so the flags run true, true, true, false, false, false.
    const std::vector<JournalEntry> imported{a, b, b, b, a, entry(2024, 3, 5, "c", "new")};
    QCOMPARE(JournalImport::alreadyHeld(journal, imported),
             (std::vector<bool>{true, true, true, false, false, false}));
    // Only the three unmatched entries are stored: one b, one a and c, bringing the journal from 3
    // to 6 rows.
    QCOMPARE(JournalImport::add(journal, imported), std::optional<int>(3));
    QCOMPARE(JournalEntries::count(journal), 6);
    // Now the journal holds a twice, b three times and c once, so every imported entry is matched
    // and none is fresh.
    QCOMPARE(JournalImport::preview(journal, imported).fresh, 0);
}

void TestJournalImport::stoppedImportAddsNothing()
{
    SampleJournal::store(m_journal, {entry(2020, 1, 1, "kept", "x")});
    Connection journal(m_journal);
    const std::vector<JournalEntry> imported{
        entry(2024, 3, 5, "a", "1"), entry(2024, 3, 6, "b", "2"), entry(2024, 3, 7, "c", "3")};
    QList<int> told;
    const std::optional<int> added =
        JournalImport::add(journal, imported, [&](int done, int total) {
            told.append(done);
            return !(done == 2 && total == 3);
        });
    // A stopped import returns no count, and the entries written before the stop must not stay in
    // the journal.
    QVERIFY(!added);
    QCOMPARE(told, (QList<int>{1, 2}));
    QCOMPARE(JournalEntries::count(journal), 1);
    // Even through a connection of its own.
    QCOMPARE(journalEntries(m_journal).size(), 1u);
}

void TestJournalImport::failedImportAddsNothing()
{
    // The trigger aborts any insert of a dream named "refused", so the second of three entries
    // fails in the database.
    TestEnvironment::exec(m_journal,
                          QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tblDreams "
                                         "WHEN NEW.JournalName = 'refused' BEGIN "
                                         "SELECT RAISE(ABORT, 'this dream is refused'); END"));
    SampleJournal::store(m_journal, {entry(2020, 1, 1, "kept", "x")});
    Connection journal(m_journal);
    try {
        JournalImport::add(journal, {entry(2024, 3, 5, "a", "1"), entry(2024, 3, 6, "refused", "2"),
                                     entry(2024, 3, 7, "c", "3")});
        QFAIL("an import the journal refused went through");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("this dream is refused")),
                 qPrintable(error.message()));
        QVERIFY(error.message().contains(m_journal));
    }
    // Entry "a", inserted before the failure, must be gone too, both through this connection and
    // through a new one.
    QCOMPARE(JournalEntries::count(journal), 1);
    QCOMPARE(journalEntries(m_journal).size(), 1u);
}

void TestJournalImport::rowsStoredSinceThePreviewAreNotAddedTwice()
{
    Connection journal(m_journal);
    const std::vector<JournalEntry> imported{entry(2024, 3, 5, "a", "1"),
                                             entry(2024, 3, 6, "b", "2")};
    // At preview time neither entry is in the journal.
    QCOMPARE(JournalImport::preview(journal, imported).fresh, 2);
    // Entry b is stored through another route between the preview and the add.
    TestEnvironment::addEntry(m_journal, 2024, 3, 6, QStringLiteral("b"), QStringLiteral("2"));
    // add checks the journal again instead of trusting the earlier preview: only a is stored, and
    // b is now held.
    QCOMPARE(JournalImport::add(journal, imported), std::optional<int>(1));
    QCOMPARE(JournalEntries::count(journal), 2);
}

QTEST_GUILESS_MAIN(TestJournalImport)
#include "tst_journalimport.moc"
