/*
 * Tests JournalBackups, which makes at most one checked copy of Dreams.dll per day of a FakeClock
 * in a backups folder, rotates old copies, lists them, and restores a chosen copy over the
 * journal. The anonymous-namespace helpers read files and journals, build sample entries, and
 * damage a copy in ways meant to fail different checks: plain garbage, a cut, one damaged page, or
 * two row IDs swapped in SQLite's page layout. init sets the clock to 2025-03-05, and tests move
 * it forward to simulate days. Every restore takes a LockWait, and errors arrive as DbError
 * messages that name the file concerned.
 */
#include "SampleJournal.h"
#include "archive/JournalBackups.h"
#include "archive/JournalEntry.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LockWait.h"
#include "fakes/FakePlatform.h"
#include "fakes/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

// The page size the damage helpers assume the copies use; every page offset below is a multiple of
// it.
constexpr qint64 pageSize = 4096;

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, so the comparison fails instead of
    // throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<JournalEntry> entriesOf(const QString& path)
{
    // Opened read-only, so reading a copy cannot change it.
    Connection connection(path, nullptr, Connection::Access::ReadOnly);
    return JournalEntries::read(connection);
}

std::vector<JournalEntry> dreams(int count, const QString& name)
{
    std::vector<JournalEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({2024, 1 + i % 12, 1 + i % 28, name, QStringLiteral("t")});
    return entries;
}

// The first page (from 0) of a table's rows, which rows fill and which is not the file's first.
qint64 firstLeafPage(const QByteArray& file)
{
    // Page 0 is skipped because it also holds the file header. In SQLite's format a page's first
    // byte is its type, 0x0d for a table leaf, and byte 4 is the low byte of its cell count, so
    // the page must hold more than one row.
    for (qint64 page = 1; (page + 1) * pageSize <= file.size(); ++page) {
        if (file[page * pageSize] == '\x0d' && uchar(file[page * pageSize + 4]) > 1)
            return page;
    }
    // qFatal ends the whole run, since the damage kinds that need such a page cannot go on without
    // one.
    qFatal("The copy has no page of rows beyond its first");
}

QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 151 + 7) & 0xff);
    return bytes;
}

// Damages the copy at `path` the way a failing disk or a cut-short copy would.
void damage(const QString& path, const QString& kind)
{
    QByteArray bytes = contentsOf(path);
    if (kind == u"garbage") {
        bytes = garbage(bytes.size());
    } else if (kind == u"cut short") {
        // Keeps half of the file plus 100 bytes; a 40960-byte copy becomes 20580 bytes, so the
        // pages at the end are lost.
        bytes.truncate(bytes.size() / 2 + 100);
    } else if (kind == u"garbage in a page") {
        // Overwrites 2048 bytes, starting 1024 bytes into the first leaf page, and leaves the file
        // header intact.
        bytes.replace(firstLeafPage(bytes) * pageSize + 1024, 2048, garbage(2048));
    } else if (kind == u"rows out of order") {
        // Swaps the row IDs of the first two rows of a page: every row still reads; only the
        // integrity check sees it.
        const qint64 page = firstLeafPage(bytes) * pageSize;
        const auto cell = [&](int n) {
            // A leaf page's cell pointer array starts at byte 8. Each entry is a two-byte
            // big-endian offset from the start of the page to one row.
            return page + ((uchar(bytes[page + 8 + 2 * n]) << 8) | uchar(bytes[page + 9 + 2 * n]));
        };
        const qint64 first = cell(0);
        const qint64 second = cell(1);
        // A row starts with its payload size and then its row ID. The check requires a one-byte
        // size, with row IDs 1 and 2 right after it.
        if (bytes[first] < 0 || bytes[second] < 0 || bytes[first + 1] != 1 ||
            bytes[second + 1] != 2)
            qFatal("The first rows of the page are not rows 1 and 2");
        // Writing 2 and 1 swaps the IDs in place, so no length changes.
        bytes[first + 1] = 2;
        bytes[second + 1] = 1;
    } else if (kind == u"empty") {
        bytes.clear();
    }
    QFile file(path);
    // The copy is overwritten in place, and a short write ends the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot damage %s", qUtf8Printable(path));
}

} // namespace

// The journal's automatic copies without a window: one a day, checked, rotated over a year, and
// restored only from a sound copy.
class TestJournalBackups final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copyIsMadeOnceADayAndLeavesTheJournalAlone();
    void rotationOverASimulatedYear_data();
    void rotationOverASimulatedYear();
    void failedCopyLeavesNothingBehind();
    void unfinishedCopyIsNeverListedAndIsRemoved();
    void copiesAreListedNewestFirst();
    void restoreKeepsTheJournalThenReplacesIt();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();

private:
    QString copyOn(const QDate& day) const
    {
        // For example, backups/Dreams-2025-03-05.dll.
        return m_folder + QStringLiteral("/backups/Dreams-") + day.toString(Qt::ISODate) +
               QStringLiteral(".dll");
    }
    QStringList backupFiles() const
    {
        // Hidden files are listed too, so an unfinished copy left behind would show up.
        return QDir(m_folder + QStringLiteral("/backups"))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<TestEnvironment> m_env;
    QString m_folder;
    QString m_journal;
    // JournalBackups reads the day from this clock, and the tests set its date directly.
    FakeClock m_clock;
};

void TestJournalBackups::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_folder = m_env->freshDatabases();
    m_journal = m_folder + QStringLiteral("/Dreams.dll");
    m_clock.date = QDate(2025, 3, 5);
}

void TestJournalBackups::cleanup()
{
    m_env.reset();
}

void TestJournalBackups::copyIsMadeOnceADayAndLeavesTheJournalAlone()
{
    SampleJournal::store(m_journal, dreams(300, QStringLiteral("dream")));
    const QByteArray before = contentsOf(m_journal);
    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);

    // backUpIfDue returns true when it has made the day's copy. The journal's bytes must not
    // change.
    QVERIFY(backups.backUpIfDue(journal));
    QCOMPARE(contentsOf(m_journal), before); // only read
    QCOMPARE(backupFiles(), QStringList{"Dreams-2025-03-05.dll"});
    QCOMPARE(JournalBackups::entryCount(copyOn(m_clock.date)), 300);
    QVERIFY(entriesOf(copyOn(m_clock.date)) == entriesOf(m_journal));

    // Later the same day: the day's copy stands, even when the journal changed.
    SampleJournal::store(m_journal, dreams(1, QStringLiteral("later")));
    // A second call on the same day makes nothing. The copy keeps its 300 entries, though the
    // journal now holds 301.
    QVERIFY(!backups.backUpIfDue(journal));
    QCOMPARE(backupFiles(), QStringList{"Dreams-2025-03-05.dll"});
    QCOMPARE(JournalBackups::entryCount(copyOn(m_clock.date)), 300);

    m_clock.date = m_clock.date.addDays(1);
    // On the next day a new copy is made, holding all 301 entries.
    QVERIFY(backups.backUpIfDue(journal));
    QCOMPARE(JournalBackups::entryCount(copyOn(m_clock.date)), 301);
}

void TestJournalBackups::rotationOverASimulatedYear_data()
{
    QTest::addColumn<QList<QDate>>("daysUsed");
    QTest::addColumn<QStringList>("kept");
    // Every day from from to to, both ends included.
    const auto range = [](QDate from, const QDate& to) {
        QList<QDate> days;
        for (; from <= to; from = from.addDays(1))
            days.append(from);
        return days;
    };
    const auto iso = [](const QList<QDate>& days) {
        QStringList names;
        for (const QDate& day : days)
            names.append(QStringLiteral("Dreams-%1.dll").arg(day.toString(Qt::ISODate)));
        names.sort();
        return names;
    };
    QList<QDate> firsts;
    for (int month = 1; month <= 12; ++month)
        firsts.append(QDate(2025, month, 1));

    // A full year keeps the twelve month firsts and the last seven days, which is 19 files.
    QTest::newRow("every day of a year")
        << range(QDate(2025, 1, 1), QDate(2025, 12, 31))
        << iso(firsts + range(QDate(2025, 12, 25), QDate(2025, 12, 31)));
    // With July to September unused, October's first copy is the one made on October 10.
    QTest::newRow("months without a copy")
        << range(QDate(2025, 1, 1), QDate(2025, 3, 31)) +
               range(QDate(2025, 10, 10), QDate(2025, 12, 31))
        << iso(QList<QDate>{QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1),
                            QDate(2025, 10, 10), QDate(2025, 11, 1), QDate(2025, 12, 1)} +
               range(QDate(2025, 12, 25), QDate(2025, 12, 31)));
    // A month older than the twelve newest goes, however few copies there are.
    QList<QDate> fifteenths{QDate(2024, 12, 15)};
    for (int month = 1; month <= 12; ++month)
        fifteenths.append(QDate(2025, month, 15));
    // The 2024-12-15 copy goes: the twelve newest months are all in 2025, and so are the seven
    // newest copies.
    QTest::newRow("one day a month, thirteen months") << fifteenths << iso(fifteenths.mid(1));
    // Seven copies are kept however long ago they were made.
    QTest::newRow("a few days, years apart")
        << QList<QDate>{QDate(2020, 5, 1), QDate(2020, 5, 2), QDate(2021, 7, 1), QDate(2025, 3, 3)}
        << iso({QDate(2020, 5, 1), QDate(2020, 5, 2), QDate(2021, 7, 1), QDate(2025, 3, 3)});
}

// The program closed on each of the days: the newest 7 copies and the first copy of each of the
// newest 12 months stay; every day the newest copy is the day's, and never more than 19 are kept.
// A copy kept before a restore is never removed.
void TestJournalBackups::rotationOverASimulatedYear()
{
    QFETCH(QList<QDate>, daysUsed);
    QFETCH(QStringList, kept);
    SampleJournal::store(m_journal, dreams(3, QStringLiteral("dream")));
    const QString beforeRestore =
        m_folder + QStringLiteral("/backups/Dreams-2019-01-01-before-restore.dll");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/backups")));
    QVERIFY(QFile::copy(m_journal, beforeRestore));

    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);
    for (const QDate& day : daysUsed) {
        m_clock.date = day;
        QVERIFY(backups.backUpIfDue(journal));
        // The second call stands for closing the program again on the same day.
        QVERIFY(!backups.backUpIfDue(journal)); // closed again that day
        const std::vector<JournalBackups::Copy> copies = backups.copies();
        // copies() lists the newest first, so its front is the day just copied.
        QCOMPARE(copies.front().date, day);
        // The at most 19 rotated copies plus the before-restore copy make at most 20.
        QVERIFY2(copies.size() <= 20, qPrintable(day.toString()));
    }
    QStringList expected = kept;
    expected.append(QStringLiteral("Dreams-2019-01-01-before-restore.dll"));
    expected.sort();
    QCOMPARE(backupFiles(), expected);
}

void TestJournalBackups::failedCopyLeavesNothingBehind()
{
    SampleJournal::store(m_journal, dreams(3, QStringLiteral("dream")));
    const QByteArray before = contentsOf(m_journal);
    // A file where the folder for backups should be.
    QFile blocker(m_folder + QStringLiteral("/backups"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);
    try {
        backups.backUpIfDue(journal);
        QFAIL("a copy was made where it cannot be");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(m_folder + QStringLiteral("/backups")),
                 qPrintable(error.message()));
    }
    // The blocking file stays and the journal is unchanged. No partial copy appears among the
    // folder's three files, hidden ones included.
    QVERIFY(QFileInfo(m_folder + QStringLiteral("/backups")).isFile());
    QCOMPARE(contentsOf(m_journal), before);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A copy cut short by a crash never takes a copy's name; the next backup removes it.
void TestJournalBackups::unfinishedCopyIsNeverListedAndIsRemoved()
{
    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);
    QVERIFY(QDir().mkpath(backups.folder()));
    // A leading dot and a .part ending mark a copy still being written, so copies() must not list
    // it.
    const QString unfinished = backups.folder() + QStringLiteral("/.Dreams-2025-03-05.dll.part");
    QFile file(unfinished);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(garbage(5000)) == 5000);
    file.close();
    QVERIFY(backups.copies().empty());

    QVERIFY(backups.backUpIfDue(journal));
    // Making the day's copy removes the leftover part file.
    QCOMPARE(backupFiles(), QStringList{"Dreams-2025-03-05.dll"});
}

void TestJournalBackups::copiesAreListedNewestFirst()
{
    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);
    // Each day adds one entry and then copies, so the copies hold 1, 2 and 3 entries in the order
    // made, which is not date order.
    for (const QDate& day : {QDate(2025, 3, 1), QDate(2025, 3, 4), QDate(2025, 2, 27)}) {
        m_clock.date = day;
        SampleJournal::store(m_journal, dreams(1, day.toString()));
        QVERIFY(backups.backUpIfDue(journal));
    }
    m_clock.date = QDate(2025, 3, 4);
    LockWait wait;
    // Restoring on 2025-03-04 first keeps the current journal, with 3 entries, as that day's
    // before-restore copy.
    backups.restore(copyOn(QDate(2025, 3, 1)), m_journal, wait);
    // Not copies: other files, other names.
    for (const char* other : {"notes.txt", "Dreams-2025-13-01.dll", "Dreams-2025-03-01.dll.bak"}) {
        QFile file(backups.folder() + u'/' + QLatin1String(other));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QStringList listed;
    for (const JournalBackups::Copy& copy : backups.copies())
        listed.append(
            QStringLiteral("%1 %2 %3")
                .arg(copy.date.toString(Qt::ISODate))
                .arg(copy.beforeRestore ? QStringLiteral("before") : QStringLiteral("daily"))
                .arg(JournalBackups::entryCount(copy.path)));
    // Newest date first; on the same day, the copy kept before a restore comes before the daily
    // one.
    QCOMPARE(listed, (QStringList{"2025-03-04 before 3", "2025-03-04 daily 2", "2025-03-01 daily 1",
                                  "2025-02-27 daily 3"}));
}

// The restored journal is what every open connection reads at once; the journal as it was is kept
// first, as a copy that can itself be restored.
void TestJournalBackups::restoreKeepsTheJournalThenReplacesIt()
{
    SampleJournal::store(m_journal, dreams(2, QStringLiteral("old")));
    // This connection stays open across the restore and must read the restored entries without
    // reopening.
    Connection window(m_journal); // the program's own connection, open throughout
    JournalBackups backups(m_folder, m_clock);
    QVERIFY(backups.backUpIfDue(window));
    const std::vector<JournalEntry> old = JournalEntries::read(window);
    SampleJournal::store(m_journal, dreams(3, QStringLiteral("new")));
    const std::vector<JournalEntry> current = JournalEntries::read(window);
    // The store adds to the journal: 2 old entries plus 3 new ones.
    QCOMPARE(current.size(), 5u);

    LockWait wait;
    // restore returns the path of the copy it kept of the journal before replacing it.
    const QString kept = backups.restore(copyOn(m_clock.date), m_journal, wait);
    QCOMPARE(kept, m_folder + QStringLiteral("/backups/Dreams-2025-03-05-before-restore.dll"));
    QVERIFY(JournalEntries::read(window) == old);
    QVERIFY(entriesOf(kept) == current);

    // Restoring again the same day keeps another copy, under its own name.
    const QString keptAgain = backups.restore(kept, m_journal, wait);
    QCOMPARE(keptAgain,
             m_folder + QStringLiteral("/backups/Dreams-2025-03-05-before-restore-2.dll"));
    QVERIFY(JournalEntries::read(window) == current);
    QVERIFY(entriesOf(keptAgain) == old);
}

void TestJournalBackups::damagedCopyIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("garbage") << "garbage"
                             << "file is not a database";
    QTest::newRow("cut short") << "cut short"
                               << "damaged";
    QTest::newRow("empty") << "empty"
                           << "is not a copy of a journal";
    QTest::newRow("garbage in a page") << "garbage in a page"
                                       << "damaged";
    QTest::newRow("rows out of order") << "rows out of order"
                                       << "is damaged: On tree page";
    // A sound database that is not a journal: the keywords file, copied under the copy's name.
    QTest::newRow("the dictionary") << "dictionary"
                                    << "is not a copy of a journal";
}

// Refused with the reason, naming the copy; the journal is as it was and no copy of it is made.
void TestJournalBackups::damagedCopyIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // 600 entries spread the copy over several pages, so there is a leaf page beyond the first one
    // to damage.
    SampleJournal::store(m_journal, dreams(600, QStringLiteral("n")));
    Connection journal(m_journal);
    JournalBackups backups(m_folder, m_clock);
    QVERIFY(backups.backUpIfDue(journal));
    const QString copy = copyOn(m_clock.date);
    if (kind == u"dictionary") {
        QVERIFY(QFile::remove(copy));
        QVERIFY(QFile::copy(m_folder + QStringLiteral("/keywords.dll"), copy));
    } else {
        damage(copy, kind);
    }
    // An entry added after the copy brings the journal to 601, so a wrongful restore would show in
    // both the bytes and the count.
    TestEnvironment::addEntry(m_journal, 2025, 3, 5, QStringLiteral("since"));
    const QByteArray before = contentsOf(m_journal);

    LockWait wait;
    try {
        backups.restore(copy, m_journal, wait);
        QFAIL("a damaged copy was restored");
    } catch (const DbError& error) {
        QVERIFY2(error.message().contains(copy), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QCOMPARE(contentsOf(m_journal), before);
    QCOMPARE(JournalEntries::count(journal), 601);
    // No before-restore copy is made, because the refusal comes before anything is written.
    QCOMPARE(backupFiles(), QStringList{"Dreams-2025-03-05.dll"});
}

QTEST_GUILESS_MAIN(TestJournalBackups)
#include "tst_journalbackups.moc"
