/*
 * Builds test journals. It makes random entries from awkward text pieces and random code points,
 * writes them straight into the journal's SQLite table, and sorts and compares entry lists.
 * `random` draws everything from the caller's QRandomGenerator, so the same seed gives the same
 * journal. `store` opens its own uniquely named connection and removes it when done. `difference`
 * uses `describe` to show the first unequal pair of entries, with control characters escaped.
 */
#include "SampleJournal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <tuple>

namespace {

// Pieces a dream's text is made of, chosen for the ways text goes wrong on its way through files.
const QStringList pieces{
    QStringLiteral("I was flying over water"),
    QStringLiteral(" "),
    QStringLiteral("\n"),
    QStringLiteral("\r\n"),
    QStringLiteral("\r"),
    QStringLiteral("\t"),
    QStringLiteral("\n\n"),
    QStringLiteral("---"),
    QStringLiteral("\n---\n"),
    QStringLiteral("date: 2024-01-01"),
    QStringLiteral("\"quoted\" and \\backslashed\\"),
    QStringLiteral("# not a heading"),
    QStringLiteral("<b>&amp;</b>"),
    QString::fromUtf8("😀👩‍👩‍👧🏳️‍🌈"),
    QString::fromUtf8("שלום עולם"),
    QString::fromUtf8("مرحبا بالعالم"),
    QString::fromUtf8("\u0301\u0308e\u0301"), // combining marks, the first two on nothing
    QString::fromUtf8("日本語の夢"),
    QString::fromUtf8("\u202Eevil\u202C"),
    QString::fromUtf8("\u2028\u2029\u0085\u00A0"),
    QString::fromUtf8("\uFEFF"),
    QString(QChar(0)),
    QStringLiteral("\x01\x1F\x7F"),
};

// Returns `length` code points, not UTF-16 units. About one in eight comes from 0x10000 to
// 0x10FFFF, because bounded's upper end is exclusive, and becomes a surrogate pair. So the
// result's size can exceed `length`, and a length of 0 gives an empty string.
QString randomCharacters(QRandomGenerator& random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        char32_t code = 0;
        do {
            // Mostly the Basic Multilingual Plane, sometimes beyond it.
            code = random.bounded(8) == 0 ? char32_t(random.bounded(0x10000, 0x110000))
                                          : char32_t(random.bounded(0x10000));
        } while (code >= 0xD800 && code <= 0xDFFF); // halves of pairs are not characters
        // fromUcs4 turns the one code point into one or two UTF-16 units.
        text += QString::fromUcs4(&code, 1);
    }
    return text;
}

// Joins `pieceCount` parts. Each part is, one time in four, 1 to 11 random code points, and
// otherwise one fixed piece picked uniformly. A count of 0 gives an empty string.
QString randomText(QRandomGenerator& random, int pieceCount)
{
    QString text;
    for (int i = 0; i < pieceCount; ++i) {
        if (random.bounded(4) == 0)
            text += randomCharacters(random, int(random.bounded(1, 12)));
        else
            text += pieces[int(random.bounded(pieces.size()))];
    }
    return text;
}

// One line per entry for a failure message: the ISO date, then the name and the text, each passed
// through `shown`.
QString describe(const JournalEntry& entry)
{
    const auto shown = [](const QString& text) {
        // Controls shown as escapes, so the message is not cut at a NUL or broken at a line end.
        QString shortened;
        // Only the first 60 UTF-16 units are shown. Units below 0x20 and DEL become two-digit hex
        // escapes, so a tab shows as \x09.
        for (const QChar c : text.left(60)) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                shortened += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                shortened += c;
        }
        // An ellipsis marks a shortened text, and the full size in UTF-16 units follows, so texts
        // that differ only past the shown part can still differ in the count.
        return QStringLiteral("\"%1\"%2 (%3 characters)")
            .arg(shortened, text.size() > 60 ? QStringLiteral("…") : QString())
            .arg(text.size());
    };
    return QStringLiteral("%1 name %2 text %3")
        .arg(entry.isoDate(), shown(entry.name), shown(entry.text));
}

} // namespace

namespace SampleJournal {

void store(const QString& journalPath, const std::vector<JournalEntry>& entries)
{
    // A fresh UUID as the connection name keeps this connection apart from any other the process
    // holds, the default one included.
    const QString name = QUuid::createUuid().toString();
    {
        // db and insert live in the inner scope so both are destroyed before removeDatabase, which
        // Qt warns about when a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(journalPath);
        if (!db.open() || !db.transaction())
            qFatal("Cannot write %s", qUtf8Printable(journalPath));
        QSqlQuery insert(db);
        // Only these five columns are written, so tblDreams must already exist in the file; any
        // other column takes its SQL default.
        insert.prepare(QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, JournalName, "
                                      "JournalText) VALUES (?, ?, ?, ?, ?)"));
        // The one prepared statement is rebound by position for each entry. A failed insert ends
        // the process through qFatal, before the commit is reached.
        for (const JournalEntry& entry : entries) {
            insert.bindValue(0, entry.year);
            insert.bindValue(1, entry.month);
            insert.bindValue(2, entry.day);
            insert.bindValue(3, entry.name);
            insert.bindValue(4, entry.text);
            if (!insert.exec())
                qFatal("Cannot add an entry: %s", qUtf8Printable(insert.lastError().text()));
        }
        if (!db.commit())
            qFatal("Cannot write %s", qUtf8Printable(journalPath));
    }
    QSqlDatabase::removeDatabase(name);
}

// Dates start at 2001-01-01 and only move forward, so the list is in date order. Kind 0 (one in
// ten) repeats the last entry with a new text of 0 to 5 pieces, and kind 1 copies it whole. Both
// need a previous entry, so the first entry is always a fresh one.
std::vector<JournalEntry> random(QRandomGenerator& random, int count)
{
    std::vector<JournalEntry> entries;
    QDate day(2001, 1, 1);
    for (int i = 0; i < count; ++i) {
        const int kind = int(random.bounded(10));
        if (!entries.empty() && kind == 0) {
            // The same name on the same day, another text.
            JournalEntry twin = entries.back();
            twin.text = randomText(random, int(random.bounded(0, 6)));
            entries.push_back(twin);
            continue;
        }
        if (!entries.empty() && kind == 1) {
            entries.push_back(entries.back()); // equal to the letter
            continue;
        }
        // A step of 0 days also puts unrelated entries on the same day.
        day = day.addDays(random.bounded(0, 40));
        JournalEntry entry = JournalEntry::on(day, QString(), QString());
        const int nameKind = int(random.bounded(8));
        // Name: one in eight empty, one in eight 300 random code points, otherwise 1 to 3 pieces.
        if (nameKind == 0)
            entry.name = QString(); // empty
        else if (nameKind == 1)
            entry.name = randomCharacters(random, 300); // longer than a file name may be
        else
            entry.name = randomText(random, int(random.bounded(1, 4)));
        // Text: one in twelve empty, one in twelve 20000 pieces, otherwise 1 to 39 pieces.
        const int textKind = int(random.bounded(12));
        if (textKind == 0)
            entry.text = QString();
        else if (textKind == 1)
            entry.text = randomText(random, 20000); // a long dream
        else
            entry.text = randomText(random, int(random.bounded(1, 40)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Compares pairs only up to the shorter length, so a differing entry is reported before a
// difference in length. For example, if 3 are expected and 2 found that equal the first two, the
// result is "3 entries expected, 2 found". Entries are numbered from 1 in the message.
QString difference(const std::vector<JournalEntry>& expected,
                   const std::vector<JournalEntry>& actual)
{
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
        if (!(expected[i] == actual[i]))
            return QStringLiteral("entry %1 differs:\n  expected %2\n  actual   %3")
                .arg(i + 1)
                .arg(describe(expected[i]), describe(actual[i]));
    }
    if (expected.size() != actual.size())
        return QStringLiteral("%1 entries expected, %2 found")
            .arg(expected.size())
            .arg(actual.size());
    return QString();
}

std::vector<JournalEntry> sorted(std::vector<JournalEntry> entries)
{
    // Orders by year, month, day, name, then text. Exact duplicates therefore sit together and
    // twins of a day fall in text order. QString's operator< compares UTF-16 values, not locale
    // order.
    std::sort(entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
        return std::tie(a.year, a.month, a.day, a.name, a.text) <
               std::tie(b.year, b.month, b.day, b.name, b.text);
    });
    return entries;
}

} // namespace SampleJournal
