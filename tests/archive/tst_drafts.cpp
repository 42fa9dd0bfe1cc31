/*
 * Tests DraftStore, which keeps at most one draft in a Drafts.db file inside a folder, and
 * DraftWriter, which takes save and discard requests and reports each one through its succeeded or
 * failed signal. init gives every test a new data folder. Most checks reopen the folder with a new
 * DraftStore, as the next start would, so they see only what reached the file. Any failure to make
 * or use the file arrives as a DbError whose message names the file and the reason. One test also
 * kills a separate writing process partway through and checks that the file is still sound.
 */
#include "archive/DraftStore.h"
#include "archive/DraftWriter.h"
#include "data/DbError.h"
#include "fakes/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Registers Draft with Qt's meta-type system, so it can be a column type for QTest::addColumn and
// be read back with QFETCH.
Q_DECLARE_METATYPE(Draft)

// The draft store beside the journal and the thread that writes it, without a window.
class TestDrafts final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noDraftAtFirst();
    void savedDraftReadsBack_data();
    void savedDraftReadsBack();
    void aLaterSaveReplacesTheDraft();
    void discardRemovesTheDraft();
    void fileIsPrivateAndDurable();
    void unusableFileIsNamed_data();
    void unusableFileIsNamed();
    void killedWhileWritingLeavesAWholeDraft();
    void writerKeepsTheOrderOfRequests();
    void writerReportsFailureAndRecovers();
    void writerFinishesItsRequestsWhenDestroyed();

private:
    // Owns the temporary environment; cleanup resets it, so no test sees files left by the one
    // before.
    std::unique_ptr<TestEnvironment> m_env;
    QString m_folder;
};

void TestDrafts::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->path() + u"/data"_s;
    QVERIFY(QDir().mkpath(m_folder));
}

void TestDrafts::cleanup()
{
    m_env.reset();
}

void TestDrafts::noDraftAtFirst()
{
    const DraftStore store(m_folder);
    // The store makes its file when it is constructed, before anything is saved.
    QCOMPARE(store.path(), m_folder + u"/Drafts.db"_s);
    QVERIFY(QFile::exists(store.path()));
    QCOMPARE(store.load(), std::nullopt);
}

void TestDrafts::savedDraftReadsBack_data()
{
    QTest::addColumn<Draft>("draft");

    // Cases: an entry with no ID, an ID of 2^40 that needs 64 bits, empty strings, and a name
    // shaped like SQL alongside a NUL inside the text. Each must load back unchanged.
    QTest::newRow("new entry") << Draft{std::nullopt, u"Flying"_s, u"Over the sea"_s,
                                        QDate(2026, 12, 12), true};
    QTest::newRow("stored entry, date kept")
        << Draft{7, u"Falling"_s, u"Down the stairs"_s, QDate(2025, 1, 31), false};
    QTest::newRow("stored entry, date changed")
        << Draft{7, u"Falling"_s, u"Down"_s, QDate(1980, 1, 1), true};
    QTest::newRow("ID beyond 32 bits")
        << Draft{qint64(1) << 40, u"Far"_s, u"Away"_s, QDate(2099, 12, 31), false};
    QTest::newRow("nothing typed yet")
        << Draft{std::nullopt, QString(), QString(), QDate(2026, 12, 12), true};
    QTest::newRow("quotes, breaks, accents and emoji")
        << Draft{std::nullopt, u"It's \"Ø\"; DROP TABLE tblDraft; --"_s,
                 u"Line one\n\tLine two\r\nδρόμος 🌙\u0000after a NUL"_s, QDate(2026, 2, 28), true};
}

void TestDrafts::savedDraftReadsBack()
{
    QFETCH(Draft, draft);
    {
        // The inner scope closes the first store before the second one opens.
        DraftStore store(m_folder);
        store.save(draft);
    }
    // Read through a new connection, as the next start does.
    const DraftStore again(m_folder);
    QCOMPARE(again.load(), draft);
}

void TestDrafts::aLaterSaveReplacesTheDraft()
{
    DraftStore store(m_folder);
    store.save(Draft{3, u"First"_s, u"one"_s, QDate(2026, 1, 1), false});
    const Draft later{std::nullopt, u"Second"_s, u"two"_s, QDate(2026, 1, 2), true};
    // Only one draft is kept, so this save replaces the first one.
    store.save(later);
    QCOMPARE(store.load(), later);
    QCOMPARE(DraftStore(m_folder).load(), later);
}

void TestDrafts::discardRemovesTheDraft()
{
    DraftStore store(m_folder);
    store.discard(); // none kept: nothing to do, no error
    store.save(Draft{std::nullopt, u"Name"_s, u"Text"_s, QDate(2026, 1, 1), true});
    store.discard();
    QCOMPARE(store.load(), std::nullopt);
    QCOMPARE(DraftStore(m_folder).load(), std::nullopt);
}

void TestDrafts::fileIsPrivateAndDurable()
{
    const DraftStore store(m_folder);
    const QFile::Permissions permissions = QFile::permissions(store.path());
    // The owner must be able to read and write the file, and no group or other permission bit may
    // be set.
    QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(permissions &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());

    // What a connection of the store's own sees: the journal's settings.
    const QString name = u"probe"_s;
    {
        // A named connection of its own, closed before removeDatabase; Qt warns when a connection
        // that is still in use is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(store.path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"PRAGMA journal_mode"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"delete"_s);
        QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"ok"_s);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestDrafts::unusableFileIsNamed_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("reason");

    QTest::newRow("folder missing") << u"no folder"_s << u"Cannot make the draft file"_s;
    QTest::newRow("not a database") << u"garbage"_s << u"not a database"_s;
    QTest::newRow("a folder in its place") << u"folder"_s << u"not a file"_s;
    QTest::newRow("someone else's table") << u"other table"_s << u"Cannot keep the draft in"_s;
}

void TestDrafts::unusableFileIsNamed()
{
    QFETCH(QString, setUp);
    QFETCH(QString, reason);

    QString folder = m_folder;
    // pathIn gives the file path a store in m_folder would use, so each broken setup is made where
    // the store will look.
    const QString path = DraftStore::pathIn(m_folder);
    if (setUp == u"no folder"_s) {
        folder = m_folder + u"/missing"_s;
    } else if (setUp == u"garbage"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' with no database header.
        file.write(QByteArray(4096, 'x'));
    } else if (setUp == u"folder"_s) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // A tblDraft table that already exists with only a Slot column.
        TestEnvironment::exec(path, u"CREATE TABLE tblDraft (Slot INTEGER PRIMARY KEY)"_s);
    }

    // The error may be thrown by the constructor or by save, and either is accepted. Reaching
    // QFAIL means neither one threw.
    try {
        DraftStore store(folder);
        store.save(Draft{std::nullopt, u"Name"_s, u"Text"_s, QDate(2026, 1, 1), true});
        QFAIL("no error");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        // The message must name the file in the folder the store was given, which for the missing
        // folder is a path under it.
        QVERIFY2(error.message().contains(DraftStore::pathIn(folder)), qPrintable(error.message()));
    }
}

// The way SQLite proves its own safety: a process killed in the middle of its writes leaves the
// last draft it finished or a later one, whole, and a sound file.
void TestDrafts::killedWhileWritingLeavesAWholeDraft()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Every line the probe prints must be a number, which is read as the last draft it reports
    // finished.
    probe.start(QStringLiteral(DRAFT_PROBE), {m_folder});
    QVERIFY(probe.waitForStarted());
    qint64 finished = 0;
    // Waits until the probe reports draft 25 or later, so the kill falls among later writes. If
    // the probe is silent for 30 seconds, the test fails.
    while (finished < 25) {
        QVERIFY2(probe.waitForReadyRead(30000), "the probe stopped writing");
        while (probe.canReadLine()) {
            const QByteArray line = probe.readLine().trimmed();
            bool number = false;
            const qint64 n = line.toLongLong(&number);
            QVERIFY2(number, line.constData());
            finished = n;
        }
    }
    probe.kill();
    QVERIFY(probe.waitForFinished());
    // kill ends the process without warning, so it exits as a crash.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);

    const std::optional<Draft> draft = DraftStore(m_folder).load();
    QVERIFY(draft);
    QVERIFY(draft->entryId);
    const qint64 n = *draft->entryId;
    // The draft found may be later than the last one reported, because a draft can finish before
    // its number is read. It is never an earlier one.
    QVERIFY2(n >= finished, qPrintable(u"draft %1 after %2 finished"_s.arg(n).arg(finished)));
    // Draft n is named "Draft n", has the text "n " repeated 4000 times, the date 2020-01-01, and
    // the flag set when n is even; for n = 26 that is "Draft 26", "26 26 …" and true. A whole
    // match rules out a mixture of two drafts.
    QCOMPARE(*draft, (Draft{n, u"Draft %1"_s.arg(n), u"%1 "_s.arg(n).repeated(4000),
                            QDate(2020, 1, 1), n % 2 == 0}));
    const QString name = u"check"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(DraftStore::pathIn(m_folder));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"ok"_s);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestDrafts::writerKeepsTheOrderOfRequests()
{
    DraftWriter writer(m_folder);
    QSignalSpy done(&writer, &DraftWriter::succeeded);
    QSignalSpy failed(&writer, &DraftWriter::failed);
    const Draft last{std::nullopt, u"Third"_s, u"three"_s, QDate(2026, 3, 3), true};
    // Five requests in all: save, discard, save, save, discard.
    writer.save(Draft{1, u"First"_s, u"one"_s, QDate(2026, 1, 1), false});
    writer.discard();
    writer.save(Draft{2, u"Second"_s, u"two"_s, QDate(2026, 2, 2), false});
    writer.save(last);
    // flush returns once the requests before it are done, so the file can be read right away.
    writer.flush();
    QCOMPARE(DraftStore(m_folder).load(), last);
    writer.discard();
    writer.flush();
    QCOMPARE(DraftStore(m_folder).load(), std::nullopt);
    // QTRY_COMPARE runs the event loop until five succeeded signals have arrived, one per request.
    QTRY_COMPARE(done.size(), 5);
    QCOMPARE(failed.size(), 0);
}

void TestDrafts::writerReportsFailureAndRecovers()
{
    // This folder is not made yet, so the first request cannot open the file.
    const QString folder = m_folder + u"/later"_s;
    DraftWriter writer(folder);
    QSignalSpy done(&writer, &DraftWriter::succeeded);
    QSignalSpy failed(&writer, &DraftWriter::failed);
    const Draft draft{std::nullopt, u"Name"_s, u"Text"_s, QDate(2026, 1, 1), true};

    writer.save(draft);
    QTRY_COMPARE(failed.size(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(DraftStore::pathIn(folder)), qPrintable(message));
    QCOMPARE(done.size(), 0);

    // Once the folder is there, the next request opens the file and succeeds.
    QVERIFY(QDir().mkpath(folder));
    // A failure does not stop the writer. Once the folder exists, the same save succeeds and no
    // second failure is counted.
    writer.save(draft);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(DraftStore(folder).load(), draft);
}

void TestDrafts::writerFinishesItsRequestsWhenDestroyed()
{
    const Draft draft{5, u"Kept"_s, u"On closing"_s, QDate(2026, 5, 5), false};
    {
        // Destroying the writer at the end of this scope must finish both pending saves, in order.
        DraftWriter writer(m_folder);
        writer.save(Draft{4, u"Earlier"_s, u"text"_s, QDate(2026, 4, 4), true});
        writer.save(draft);
    }
    QCOMPARE(DraftStore(m_folder).load(), draft);
}

QTEST_GUILESS_MAIN(TestDrafts)
#include "tst_drafts.moc"
