/*
 * Tests that UpdateFile opens an SQLite file named by a path and serves its tblKeywords rows
 * sorted by keyword through a Recordset. They also check that it refuses each kind of bad file
 * with a DbError whose message starts with a fixed prefix and reason, and that the connection it
 * hands out can neither write nor escape. Each test gets a fresh TestEnvironment from init, with
 * TMPDIR pointed at its own tmp folder so every private copy is visible; cleanup restores TMPDIR.
 * Fixtures are built with plain Qt SQL or by writing and corrupting bytes directly. folderState
 * snapshots the user's folder before opening, and verifyUntouched compares it after the UpdateFile
 * is destroyed and checks the temporary folder is empty.
 */
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "fakes/TestEnvironment.h"
#include "interpretation/UpdateFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <unistd.h>

#include <memory>
#include <optional>

namespace {

// Page size the byte offsets below assume, so page 3 of a fixture starts at 2 * pageSize, that is
// byte 8192.
constexpr qint64 pageSize = 4096;

// Writes a database file with plain Qt SQL, as any author of an update file could. Each row is
// inserted into tblKeywords as given, in column order.
void build(const QString& path, const QStringList& statements, const QList<QVariantList>& rows = {})
{
    // A fresh name per call, so build never shares a QSqlDatabase connection with another build
    // call or with the code under test.
    const QString name = QUuid::createUuid().toString();
    {
        // db and query live in this inner scope so both are gone before removeDatabase runs;
        // otherwise Qt would still see the connection as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("Cannot create %s", qUtf8Printable(path));
        QSqlQuery query(db);
        for (const QString& sql : statements) {
            if (!query.exec(sql))
                qFatal("%s failed: %s", qUtf8Printable(sql),
                       qUtf8Printable(query.lastError().text()));
        }
        for (const QVariantList& row : rows) {
            // One placeholder per value: a row of three values yields "INSERT INTO tblKeywords
            // VALUES (?,?,?)", so each row must supply the table's columns in order.
            query.prepare(QStringLiteral("INSERT INTO tblKeywords VALUES (%1)")
                              .arg(QStringList(row.size(), QStringLiteral("?")).join(u',')));
            for (const QVariant& value : row)
                query.addBindValue(value);
            if (!query.exec())
                qFatal("Cannot insert a row: %s", qUtf8Printable(query.lastError().text()));
        }
        // Finishing the query and closing the database ends this connection's use of the file
        // before any test opens it.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Replaces the whole file with the given bytes; a short write stops the run instead of leaving a
// half-made fixture.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qUtf8Printable(path));
}

// Filler that depends only on position, so the same size always yields the same bytes and a
// damaged fixture is the same on every run.
QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 151 + 7) & 0xff);
    return bytes;
}

// A sound file spanning several pages: page 2 is the table's root, page 3 one of its leaves.
void buildManyRows(const QString& path)
{
    // The recursive query counts i from 1 to 400, and 400 rows of about 60 bytes of text cannot
    // fit in one 4096-byte page.
    build(path,
          {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)"),
           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                          "< 400) INSERT INTO tblKeywords SELECT 'keyword ' || i, 'a meaning "
                          "long enough to fill a few pages, number ' || i FROM n")});
}

// Defaulted equality compares both fields, which lets QCOMPARE compare whole lists of rows.
struct Row {
    QString keyword;
    QString description;
    bool operator==(const Row&) const = default;
};

// Starts with moveFirst, so the result holds every row even when the recordset was already moved.
QList<Row> readAll(Recordset& rs)
{
    QList<Row> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.append({rs.field(u"Keyword").toString(), rs.field(u"Description").toString()});
    return rows;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print each Row as "(keyword | description)"; QTest takes ownership of the
// returned buffer and frees it with delete[], hence qstrdup.
template <>
char* toString(const Row& row)
{
    return qstrdup(qUtf8Printable(QStringLiteral("(%1 | %2)").arg(row.keyword, row.description)));
}
} // namespace QTest

// Each private slot is a test; QTest calls init before it and cleanup after it, so every test
// starts with an empty files folder and an empty tmp folder.
class TestUpdateFile final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsRowsInKeywordOrder();
    void quotedPathOpens();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void longestTextsAreRead();
    void anyStorageClassReadsAsText();
    void connectionCannotWriteOrRunViews();
    void privateCopyGoesAwayWithTheFile();
    void oddCharactersInTheTemporaryFolder();
    void runawayStatementIsStopped();

private:
    QString file(const QString& name) const { return m_files + u'/' + name; }
    QString makeFixture(const QString& kind) const;
    // Every entry of the user's folder with its size and content hash.
    QMap<QString, QByteArray> folderState() const;
    // Lists only the top level of the temporary folder, which holds one folder per private copy
    // while an UpdateFile is alive.
    QStringList privateFolders() const;
    void verifyUntouched(const QMap<QString, QByteArray>& before) const;

    // Owns the test's folders; m_files and m_temp both lie inside its path.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_files;
    QString m_temp;
    // TMPDIR as it was before init; left empty when the variable was unset, so cleanup unsets it
    // instead of setting it to an empty value.
    std::optional<QByteArray> m_oldTemp;
};

void TestUpdateFile::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_files = m_env->path() + QStringLiteral("/files");
    m_temp = m_env->path() + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(m_files));
    QVERIFY(QDir().mkpath(m_temp));
    // The private copies go here, so the test sees every one of them and nothing else.
    if (qEnvironmentVariableIsSet("TMPDIR"))
        m_oldTemp = qgetenv("TMPDIR");
    QVERIFY(qputenv("TMPDIR", QFile::encodeName(m_temp)));
    // On Unix QDir::tempPath follows TMPDIR, so this proves the private copies will be created
    // under m_temp.
    QCOMPARE(QDir::tempPath(), m_temp);
}

void TestUpdateFile::cleanup()
{
    // TMPDIR is restored before the environment is dropped, so no later test gets a temporary path
    // under this test's folder.
    QVERIFY(m_oldTemp ? qputenv("TMPDIR", *m_oldTemp) : qunsetenv("TMPDIR"));
    m_oldTemp.reset();
    m_env.reset();
}

QMap<QString, QByteArray> TestUpdateFile::folderState() const
{
    QMap<QString, QByteArray> state;
    // Hidden and system entries count as well, so a stray journal or lock file left beside the
    // user's file shows up as a change.
    const QFileInfoList entries = QDir(m_files).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Every entry gets its size; only regular files that open also get a hash, so an
        // unreadable fixture is described by its size alone.
        QByteArray description = QByteArray::number(entry.size());
        QFile content(entry.filePath());
        if (entry.isFile() && content.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (!hash.addData(&content))
                qFatal("Cannot read %s", qUtf8Printable(entry.filePath()));
            description += ' ' + hash.result().toHex();
        }
        // Keyed by file name, so comparing two snapshots catches added, removed, resized and
        // rewritten entries.
        state.insert(entry.fileName(), description);
    }
    return state;
}

QStringList TestUpdateFile::privateFolders() const
{
    return QDir(m_temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestUpdateFile::verifyUntouched(const QMap<QString, QByteArray>& before) const
{
    QCOMPARE(folderState(), before);
    QCOMPARE(privateFolders(), QStringList());
}

// Builds the named kind of bad file as files/<kind>.udj and returns its path; for "missing" the
// path is returned and nothing is created.
QString TestUpdateFile::makeFixture(const QString& kind) const
{
    const QString path = file(kind + QStringLiteral(".udj"));
    const QString table =
        QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)");
    const QVariantList apple{QStringLiteral("Apple"), QStringLiteral("Temptation.")};

    if (kind == u"missing") {
        // Nothing is made.
    } else if (kind == u"directory") {
        if (!QDir().mkpath(path))
            qFatal("Cannot create %s", qUtf8Printable(path));
    } else if (kind == u"empty") {
        writeBytes(path, {});
    } else if (kind == u"unreadable") {
        build(path, {table}, {apple});
        // Only the owner's write bit stays set, so opening for reading fails for anyone but root.
        if (!QFile::setPermissions(path, QFileDevice::WriteOwner))
            qFatal("Cannot protect %s", qUtf8Printable(path));
    } else if (kind == u"text") {
        writeBytes(path, "Keyword,Description\nApple,Temptation.\n");
    } else if (kind == u"magic-then-garbage") {
        // A correct 16-byte header followed by one page of filler, so the file passes a header
        // check but holds no readable database.
        writeBytes(path, QByteArray("SQLite format 3\0", 16) + garbage(pageSize - 16));
    } else if (kind == u"truncated") {
        buildManyRows(path);
        QFile cut(path);
        // Needs at least four pages so that half the size plus 100 bytes cuts mid-page: a
        // 20480-byte file becomes 10340 bytes, which ends inside page 3.
        if (cut.size() < 4 * pageSize || !cut.resize(cut.size() / 2 + 100))
            qFatal("Cannot cut %s", qUtf8Printable(path));
    } else if (kind == u"damaged-page") {
        buildManyRows(path);
        // After checking that page 3 is a table leaf, overwrites its bytes 1024 to 3071 with
        // filler while leaving the page header intact.
        QFile damaged(path);
        // 0x0d: a table's leaf page, full of rows.
        if (!damaged.open(QIODevice::ReadWrite) || !damaged.seek(2 * pageSize) ||
            damaged.read(1) != QByteArray(1, '\x0d') || !damaged.seek(2 * pageSize + 1024) ||
            damaged.write(garbage(2048)) != 2048)
            qFatal("Cannot damage page 3 of %s", qUtf8Printable(path));
    } else if (kind == u"rows-out-of-order") {
        // Swaps the row IDs of the first two rows of a leaf page: every row still reads, only the
        // integrity check sees the damage.
        buildManyRows(path);
        QFile damaged(path);
        if (!damaged.open(QIODevice::ReadWrite))
            qFatal("Cannot open %s", qUtf8Printable(path));
        // Reads the first three pages and keeps only the third, which begins at byte 8192.
        const QByteArray page = damaged.read(3 * pageSize).sliced(2 * pageSize);
        // A leaf page has an 8-byte header followed by big-endian 2-byte cell offsets, so cell n's
        // offset is at bytes 8 + 2n and 9 + 2n.
        const auto cellAt = [&](int cell) {
            return (static_cast<uchar>(page[8 + 2 * cell]) << 8) |
                   static_cast<uchar>(page[9 + 2 * cell]);
        };
        // Both rows have a one-byte size and a one-byte row ID ahead of their contents.
        const int first = cellAt(0);
        const int second = cellAt(1);
        // A byte that reads as non-negative is below 0x80 and is therefore a whole one-byte size;
        // the next byte must be row ID 1 or 2 before the two IDs are swapped, leaving cell 0 with
        // ID 2 ahead of ID 1.
        if (page[0] != '\x0d' || first + 1 >= pageSize || second + 1 >= pageSize ||
            page[first] < 0 || page[second] < 0 || page[first + 1] != 1 || page[second + 1] != 2 ||
            !damaged.seek(2 * pageSize + first + 1) || !damaged.putChar(2) ||
            !damaged.seek(2 * pageSize + second + 1) || !damaged.putChar(1))
            qFatal("Cannot damage page 3 of %s", qUtf8Printable(path));
    } else if (kind == u"no-table") {
        // The table has the right columns but the wrong name.
        build(path, {QStringLiteral("CREATE TABLE tblEntries (Keyword TEXT, Description TEXT)")});
    } else if (kind == u"view") {
        // A view named tblKeywords returns the row through tblBase, so only the kind of object can
        // lead to a refusal.
        build(path, {QStringLiteral("CREATE TABLE tblBase (Keyword TEXT, Description TEXT)"),
                     QStringLiteral("INSERT INTO tblBase VALUES ('Apple', 'Temptation.')"),
                     QStringLiteral("CREATE VIEW tblKeywords AS SELECT * FROM tblBase")});
    } else if (kind == u"virtual-table") {
        build(path,
              {QStringLiteral("CREATE VIRTUAL TABLE tblKeywords USING fts5(Keyword, Description)")},
              {apple});
    } else if (kind == u"virtual-table-behind-comment") {
        // With writable_schema on, the stored SQL is rewritten so that TABLE follows CREATE inside
        // a comment; the object is still a virtual table and must be refused for the same reason
        // as "virtual-table".
        build(path,
              {QStringLiteral("CREATE VIRTUAL TABLE tblKeywords USING fts5(Keyword, Description)"),
               QStringLiteral("PRAGMA writable_schema=ON"),
               QStringLiteral("UPDATE sqlite_schema SET sql = 'CREATE /* TABLE */ VIRTUAL TABLE "
                              "tblKeywords USING fts5(Keyword, Description)' WHERE name = "
                              "'tblKeywords'")},
              {apple});
    } else if (kind == u"no-keyword-column") {
        build(path, {QStringLiteral("CREATE TABLE tblKeywords (Word TEXT, Description TEXT)")},
              {apple});
    } else if (kind == u"no-description-column") {
        build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Meaning TEXT)")},
              {apple});
    } else if (kind == u"computed-column") {
        // The row gives only Keyword, since the generated Description column takes no inserted
        // value.
        build(path,
              {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT "
                              "GENERATED ALWAYS AS (upper(Keyword)))")},
              {{QStringLiteral("Apple")}});
    } else if (kind == u"too-many-columns") {
        QStringList columns{QStringLiteral("Keyword"), QStringLiteral("Description")};
        // Adds Extra2 up to Extra<maxColumns>, giving maxColumns + 1 columns in all; if maxColumns
        // were 10 the table would have 11.
        for (int column = columns.size(); column <= UpdateFile::maxColumns; ++column)
            columns.append(QStringLiteral("Extra%1").arg(column));
        QVariantList row = apple;
        // Pads the row with null values so it has one value per column, as build requires.
        row.resize(columns.size());
        build(path, {QStringLiteral("CREATE TABLE tblKeywords (%1)").arg(columns.join(u','))},
              {row});
    } else if (kind == u"no-rows") {
        build(path, {table});
    } else if (kind == u"too-many-rows") {
        // The recursion goes on while i <= maxRows, so i runs from 1 to maxRows + 1: for a limit
        // of 3 that is 1, 2, 3, 4 and four rows.
        build(path, {table, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                           "1 FROM n WHERE i <= %1) INSERT INTO tblKeywords "
                                           "SELECT 'k' || i, 'd' FROM n")
                                .arg(UpdateFile::maxRows)});
    } else if (kind == u"long-keyword") {
        // The first row is valid; the second has a keyword one character over the limit.
        build(path, {table},
              {apple, {QString(UpdateFile::maxKeywordLength + 1, u'k'), QStringLiteral("x")}});
    } else if (kind == u"long-description") {
        build(path, {table},
              {apple, {QStringLiteral("k"), QString(UpdateFile::maxDescriptionLength + 1, u'd')}});
    } else if (kind == u"huge-blob") {
        // Untyped columns keep the blob as a blob, twice the size the connection allows for a
        // value from an untrusted file.
        build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword, Description, Picture)")},
              {{QStringLiteral("Apple"), QStringLiteral("Temptation."),
                QByteArray(2 * Connection::untrustedMaxLength, 'p')}});
    } else if (kind == u"too-large") {
        // Sparse: takes no room on disk.
        QFile large(path);
        // One byte past the limit; the expected message reports maxFileSize in whole MB plus one.
        if (!large.open(QIODevice::WriteOnly) || !large.resize(UpdateFile::maxFileSize + 1))
            qFatal("Cannot grow %s", qUtf8Printable(path));
    } else {
        qFatal("Unknown fixture %s", qUtf8Printable(kind));
    }
    return path;
}

// Rows go in by ID but must come back sorted by Keyword: the double quote sorts before the letters
// A and B. The quotes, apostrophe and percent signs also check that text passes through unchanged.
void TestUpdateFile::readsRowsInKeywordOrder()
{
    const QString path = file(QStringLiteral("dreams.udj"));
    build(path,
          {QStringLiteral("CREATE TABLE tblKeywords (ID INTEGER PRIMARY KEY, Keyword TEXT, "
                          "Description TEXT)")},
          {{1, QStringLiteral("Bird's nest"), QStringLiteral("Home and family.")},
           {2, QStringLiteral("\"Quoted\" 100%"), QStringLiteral("A 50% chance of \"rain\".")},
           {3, QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    const auto before = folderState();
    {
        // Opened inside a scope so the UpdateFile and its private copy are gone before
        // verifyUntouched runs.
        UpdateFile update(path);
        QCOMPARE(update.path(), path);
        QCOMPARE(readAll(update.rows()),
                 (QList<Row>{{QStringLiteral("\"Quoted\" 100%"),
                              QStringLiteral("A 50% chance of \"rain\".")},
                             {QStringLiteral("Apple"), QStringLiteral("Temptation.")},
                             {QStringLiteral("Bird's nest"), QStringLiteral("Home and family.")}}));
        QCOMPARE(update.connection().path(), path);
    }
    verifyUntouched(before);
}

void TestUpdateFile::quotedPathOpens()
{
    const QString path = file(QStringLiteral("my dreams.udj"));
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)")},
          {{QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    // The path is wrapped in double quotes; path() must return it without them.
    UpdateFile update(u'"' + path + u'"');
    QCOMPARE(update.path(), path);
    QCOMPARE(update.rows().recordCount(), 1);
}

void TestUpdateFile::refusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Each data row is named after its fixture kind, so a failing kind shows up by name in the
    // output.
    const auto add = [](const char* kind, const QString& reason) {
        QTest::newRow(kind) << QString::fromLatin1(kind) << reason;
    };
    add("missing", QStringLiteral("the file does not exist."));
    add("directory", QStringLiteral("it is not a file."));
    add("unreadable", QStringLiteral("the file cannot be read (no permission)."));
    add("empty", QStringLiteral("it is empty."));
    add("text", QStringLiteral("it is not an update file (not an SQLite database)."));
    add("magic-then-garbage", QStringLiteral("it is damaged (file is not a database)."));
    // Only the start of the reason is fixed for these two kinds, since refusesBadFiles compares
    // with startsWith and ignores whatever follows the parenthesis.
    add("truncated", QStringLiteral("it is damaged ("));
    add("damaged-page", QStringLiteral("it is damaged ("));
    add("rows-out-of-order", QStringLiteral("it is damaged (On tree page 3 cell 0: Rowid 2 out of "
                                            "order)."));
    add("no-table", QStringLiteral("it holds no table of keywords."));
    add("view", QStringLiteral("its keyword table is of a kind that cannot be read safely."));
    add("virtual-table",
        QStringLiteral("its keyword table is of a kind that cannot be read safely."));
    add("virtual-table-behind-comment",
        QStringLiteral("its keyword table is of a kind that cannot be read safely."));
    add("no-keyword-column", QStringLiteral("its keyword table lacks the column Keyword."));
    add("no-description-column", QStringLiteral("its keyword table lacks the column Description."));
    add("computed-column",
        QStringLiteral("its keyword table has computed columns, which cannot be read safely."));
    add("too-many-columns",
        QStringLiteral("its keyword table has too many columns (%1; at most %2).")
            .arg(UpdateFile::maxColumns + 1)
            .arg(UpdateFile::maxColumns));
    add("no-rows", QStringLiteral("it holds no keywords."));
    add("too-many-rows", QStringLiteral("it holds too many keywords (%1; at most %2).")
                             .arg(UpdateFile::maxRows + 1)
                             .arg(UpdateFile::maxRows));
    add("long-keyword", QStringLiteral("a keyword is longer than 200 characters."));
    add("long-description", QStringLiteral("a meaning is longer than 20000 characters."));
    add("huge-blob", QStringLiteral("one of its rows is too large (over 1 MB)."));
    add("too-large", QStringLiteral("it is too large (%1 MB) to be an update file.")
                         .arg(UpdateFile::maxFileSize / (1024 * 1024) + 1));
}

void TestUpdateFile::refusesBadFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Root can read a file whatever its permissions, so the unreadable fixture would open and the
    // test would fail.
    if (kind == u"unreadable" && geteuid() == 0)
        QSKIP("root reads every file");

    const QString path = makeFixture(kind);
    // Taken after the fixture is made, so the bad file itself is part of what must stay unchanged.
    const auto before = folderState();
    try {
        // The constructor must throw; reaching the next line means the file was accepted.
        const UpdateFile update(path);
        QFAIL("The file was accepted.");
    } catch (const DbError& error) {
        const QString prefix = QStringLiteral("Cannot read the update file \"%1\": ").arg(path);
        QVERIFY2(error.message().startsWith(prefix + reason), qUtf8Printable(error.message()));
    }
    verifyUntouched(before);
}

void TestUpdateFile::longestTextsAreRead()
{
    const QString path = file(QStringLiteral("long.udj"));
    const QString keyword(UpdateFile::maxKeywordLength, u'k');
    // Exactly at both limits; each é takes two bytes in UTF-8, so a limit counted in bytes instead
    // of characters would reject this description.
    const QString description(UpdateFile::maxDescriptionLength, u'\u00e9');
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)")},
          {{keyword, description}});
    UpdateFile update(path);
    QCOMPARE(readAll(update.rows()), (QList<Row>{{keyword, description}}));
}

// A hostile file may hold anything where text belongs; it reads as text and crashes nothing.
void TestUpdateFile::anyStorageClassReadsAsText()
{
    const QString path = file(QStringLiteral("odd.udj"));
    // Untyped columns keep each value's own storage class: null, integer, real, text and blob.
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword, Description)")},
          {{QVariant(), QStringLiteral("for a null")},
           {42, 7},
           {2.5, QVariant()},
           {QStringLiteral("word"), QByteArray("\xc3\xa9\xff")},
           {QByteArray("\xc3\xa9"), QStringLiteral("blob keyword")}});
    const auto before = folderState();
    {
        UpdateFile update(path);
        // SQLite's order: null, numbers, text, blobs.
        QCOMPARE(readAll(update.rows()),
                 (QList<Row>{{QString(), QStringLiteral("for a null")},
                             {QStringLiteral("2.5"), QString()},
                             {QStringLiteral("42"), QStringLiteral("7")},
                             {QStringLiteral("word"), QStringLiteral("\u00e9\ufffd")},
                             {QStringLiteral("\u00e9"), QStringLiteral("blob keyword")}}));
    }
    verifyUntouched(before);
}

void TestUpdateFile::connectionCannotWriteOrRunViews()
{
    const QString path = file(QStringLiteral("armed.udj"));
    build(path,
          {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)"),
           QStringLiteral("CREATE TABLE tblLog (Entry TEXT)"),
           QStringLiteral("CREATE VIEW vwKeywords AS SELECT upper(Keyword) FROM tblKeywords"),
           QStringLiteral("CREATE TRIGGER trgLog AFTER INSERT ON tblKeywords BEGIN INSERT INTO "
                          "tblLog VALUES ('ran'); END")},
          {{QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    // The trigger fired while build inserted the row; emptying tblLog here means any later entry
    // could only come from a statement run through UpdateFile.
    TestEnvironment::exec(path, QStringLiteral("DELETE FROM tblLog"));
    const auto before = folderState();
    {
        UpdateFile update(path);
        QCOMPARE(update.rows().recordCount(), 1);

        QSqlQuery query(update.connection().database());
        // Reading a view through this connection must fail, and the error text must say the use is
        // prohibited.
        QVERIFY(!query.exec(QStringLiteral("SELECT * FROM vwKeywords")));
        QVERIFY2(query.lastError().text().contains(u"prohibited"),
                 qUtf8Printable(query.lastError().text()));
        // A path in the user's folder; verifyUntouched at the end proves that none of the
        // statements below created it.
        const QString escape = file(QStringLiteral("escape.db"));
        for (const QString& sql :
             {QStringLiteral("INSERT INTO tblKeywords VALUES ('Bird', 'Flight.')"),
              QStringLiteral("UPDATE tblKeywords SET Description = ''"),
              QStringLiteral("ATTACH DATABASE '%1' AS escape").arg(escape),
              QStringLiteral("VACUUM INTO '%1'").arg(escape),
              QStringLiteral("SELECT load_extension('%1')").arg(escape)})
            QVERIFY2(!query.exec(sql), qUtf8Printable(sql));
        // An empty log shows the trigger did not run inside UpdateFile.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM tblLog")) && query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    verifyUntouched(before);
}

void TestUpdateFile::privateCopyGoesAwayWithTheFile()
{
    const QString path = file(QStringLiteral("dreams.udj"));
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)")},
          {{QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    const auto before = folderState();
    {
        UpdateFile update(path);
        QSqlQuery query(update.connection().database());
        // Asks SQLite which file backs the main schema, which must be the private copy and not the
        // user's file.
        QVERIFY(query.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = "
                                          "'main'")) &&
                query.next());
        const QFileInfo copy(query.value(0).toString());
        // The copy must lie in the one folder UpdateFile created under the temporary folder.
        QCOMPARE(copy.absoluteDir().absolutePath(),
                 QDir(m_temp).absoluteFilePath(privateFolders().value(0)));
        QCOMPARE(privateFolders().size(), 1);
        // Nothing but the copy, not even a journal.
        QCOMPARE(
            copy.absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{copy.fileName()});
    }
    verifyUntouched(before);
}

void TestUpdateFile::oddCharactersInTheTemporaryFolder()
{
    // Characters with a meaning in a URI must reach SQLite as part of the file name.
    m_temp = m_env->path() + QStringLiteral("/tmp #1 ?mode=rw&x=%41 \u00e9");
    QVERIFY(QDir().mkpath(m_temp));
    QVERIFY(qputenv("TMPDIR", QFile::encodeName(m_temp)));
    QCOMPARE(QDir::tempPath(), m_temp);
    // The user's file name also holds characters with a meaning in a URI.
    const QString path = file(QStringLiteral("odd #2 ?x=50%.udj"));
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)")},
          {{QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    const auto before = folderState();
    {
        UpdateFile update(path);
        QCOMPARE(readAll(update.rows()),
                 (QList<Row>{{QStringLiteral("Apple"), QStringLiteral("Temptation.")}}));
    }
    verifyUntouched(before);
}

// No update file can be made slow enough for this within the size limits, so the statement comes
// from the program: it would never end by itself.
void TestUpdateFile::runawayStatementIsStopped()
{
    const QString path = file(QStringLiteral("dreams.udj"));
    build(path, {QStringLiteral("CREATE TABLE tblKeywords (Keyword TEXT, Description TEXT)")},
          {{QStringLiteral("Apple"), QStringLiteral("Temptation.")}});
    UpdateFile update(path);
    QSqlQuery query(update.connection().database());
    // The recursion has no end condition, so this query fails only if the connection stops it.
    QVERIFY(!query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n) SELECT count(*) FROM n")));
    // Set by the statement that was stopped, and cleared again by the next statement that
    // completes.
    QVERIFY(update.connection().lastStatementTimedOut());
    QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM tblKeywords")));
    QVERIFY(!update.connection().lastStatementTimedOut());
}

// Runs the tests without a GUI application; the moc include is needed because TestUpdateFile is
// declared in this source file.
QTEST_GUILESS_MAIN(TestUpdateFile)
#include "tst_updatefile.moc"
