/*
 * Reads journal exports back into entries and adds the new ones to the journal. read() picks the
 * route: a single folder, Markdown files ordered as an export names them, or one JSON file. Each
 * file is read whole, up to maxFileBytes. alreadyHeld() matches the export against the journal's
 * rows by date, name and text, counting equal entries so each stored row covers only one of them.
 * preview() counts that result, and add() repeats the match inside its transaction before
 * inserting the rest.
 */
#include "archive/JournalImport.h"

#include "archive/ImportError.h"
#include "archive/JsonJournal.h"
#include "archive/MarkdownJournal.h"
#include "data/Connection.h"
#include "data/Cursor.h"
#include "data/DbError.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The test ignores case, so "Dream.MD" and "notes.Markdown" both count.
bool isMarkdown(const QString& path)
{
    return path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".markdown"), Qt::CaseInsensitive);
}

// The size is checked before reading, so an oversized file is refused without loading it. A read
// shorter than the reported size also counts as a failure. Sizes are shown in whole MB by shifting
// 20 bits, so a 1.5 GiB file reads as 1536.
QByteArray readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(path, 0,
                          QStringLiteral("the file cannot be read: %1").arg(file.errorString()));
    if (file.size() > JournalImport::maxFileBytes)
        throw ImportError(path, 0,
                          QStringLiteral("the file holds %1 MB, more than any journal export (at "
                                         "most %2 MB are read); is it the right file?")
                              .arg(file.size() >> 20)
                              .arg(JournalImport::maxFileBytes >> 20));
    QByteArray data = file.readAll();
    if (data.size() != file.size() || file.error() != QFileDevice::NoError)
        throw ImportError(path, 0,
                          QStringLiteral("the file cannot be read: %1").arg(file.errorString()));
    return data;
}

// The order an export's files were written in: by name, "Dream.md" before "Dream (2).md" before
// "Dream (10).md".
struct FileOrder {
    QString stem;
    int number = 1;
    QString path;
};

// Splits "Dream (2).md" into stem "Dream" and number 2. A name without a numbered suffix gets its
// complete base name and number 1, so "Dream.md" becomes ("Dream", 1) and sorts before ("Dream",
// 2). "Dream (1).md" ties with it, and the stable sort keeps the given order.
FileOrder orderOf(const QString& path)
{
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)\\.[^.]*$"));
    const QString name = QFileInfo(path).fileName();
    const QRegularExpressionMatch match = numbered.match(name);
    if (match.hasMatch())
        return {match.captured(1), match.captured(2).toInt(), path};
    return {QFileInfo(path).completeBaseName(), 1, path};
}

// An entry as a hash key, without copying its texts.
struct EntryKey {
    int year;
    int month;
    int day;
    // These point to strings owned elsewhere; a key is usable only while those strings live.
    const QString* name;
    const QString* text;
    bool operator==(const EntryKey& other) const
    {
        return year == other.year && month == other.month && day == other.day &&
               *name == *other.name && *text == *other.text;
    }
};

// Found by argument-dependent lookup from QHash. It hashes the same fields operator== compares, so
// equal keys hash alike.
size_t qHash(const EntryKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.year, key.month, key.day, *key.name, *key.text);
}

// Orders dates as plain integers: 2024-03-05 becomes 20240305, below 20240306 and 20240401, as
// long as month and day stay below 100. A day the calendar lacks, such as 2024-02-30, still gets a
// number, 20240230.
qint64 dayNumber(int year, int month, int day)
{
    return qint64(year) * 10000 + month * 100 + day;
}

} // namespace

namespace JournalImport {

std::vector<JournalEntry> readJson(const QString& path)
{
    return JsonJournal::read(readWhole(path), path);
}

std::vector<JournalEntry> readMarkdown(const QStringList& files)
{
    std::vector<FileOrder> order;
    order.reserve(std::size_t(files.size()));
    for (const QString& file : files)
        order.push_back(orderOf(file));
    // Sorts by stem, compared by QString::compare's default case-sensitive order, then by number.
    std::stable_sort(order.begin(), order.end(), [](const FileOrder& a, const FileOrder& b) {
        const int byStem = QString::compare(a.stem, b.stem);
        return byStem != 0 ? byStem < 0 : a.number < b.number;
    });

    std::vector<JournalEntry> entries;
    entries.reserve(order.size());
    std::vector<ImportError::Problem> problems;
    // Every file is read even after one fails, so the ImportError thrown below lists the problems
    // of all of them at once.
    for (const FileOrder& file : order) {
        try {
            entries.push_back(MarkdownJournal::readEntryFile(readWhole(file.path), file.path));
        } catch (const ImportError& error) {
            problems.insert(problems.end(), error.problems().begin(), error.problems().end());
        }
    }
    if (!problems.empty())
        throw ImportError(std::move(problems));
    // By date; on one day in the order of the files.
    std::stable_sort(
        entries.begin(), entries.end(), [](const JournalEntry& a, const JournalEntry& b) {
            return dayNumber(a.year, a.month, a.day) < dayNumber(b.year, b.month, b.day);
        });
    return entries;
}

std::vector<JournalEntry> readMarkdownFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw ImportError(folder, 0, QStringLiteral("the folder does not exist"));
    QStringList files;
    // Only readable regular files are taken, sorted by name; subfolders are not searched.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (isMarkdown(file.fileName()))
            files.append(file.filePath());
    }
    if (files.isEmpty())
        throw ImportError(folder, 0, QStringLiteral("the folder holds no Markdown files (*.md)"));
    return readMarkdown(files);
}

// One folder path goes to readMarkdownFolder, a list of only Markdown paths goes to readMarkdown,
// and any other single path is read as JSON. An empty list counts as all Markdown, so readMarkdown
// returns no entries for it.
std::vector<JournalEntry> read(const QStringList& paths)
{
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir())
        return readMarkdownFolder(paths.first());
    const bool allMarkdown = std::all_of(paths.cbegin(), paths.cend(), isMarkdown);
    if (allMarkdown)
        return readMarkdown(paths);
    if (paths.size() == 1)
        return readJson(paths.first());
    throw ImportError(paths.first(), 0,
                      QStringLiteral("choose either one JSON export or the Markdown files of an "
                                     "export, not both or several JSON files at once"));
}

std::vector<bool> alreadyHeld(Connection& journal, const std::vector<JournalEntry>& entries)
{
    // Equal entries of the export form a group; each entry of the journal matches one of a group.
    QHash<EntryKey, int> groupOf;
    std::vector<int> group(entries.size());
    // This set lets the scan skip rows on days the export lacks without reading their texts.
    QSet<qint64> days;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const JournalEntry& entry = entries[i];
        const EntryKey key{entry.year, entry.month, entry.day, &entry.name, &entry.text};
        auto found = groupOf.constFind(key);
        // New keys point into `entries`, which outlives groupOf.
        if (found == groupOf.cend())
            found = groupOf.insert(key, int(groupOf.size()));
        group[i] = *found;
        days.insert(dayNumber(entry.year, entry.month, entry.day));
    }
    // held[g] counts the journal rows equal to group g.
    std::vector<int> held(std::size_t(groupOf.size()), 0);
    for (Cursor rs(journal, QStringLiteral("SELECT Year, Month, Day, JournalName, JournalText "
                                           "FROM tblDreams"));
         !rs.eof(); rs.moveNext()) {
        const int year = int(rs.integer(0));
        const int month = int(rs.integer(1));
        const int day = int(rs.integer(2));
        if (!days.contains(dayNumber(year, month, day)))
            continue; // its texts need not be read
        const QString name = rs.text(3);
        const QString text = rs.text(4);
        // name and text are locals of this row. The key is only looked up, never stored, so its
        // pointers do not outlive them.
        const auto found = groupOf.constFind(EntryKey{year, month, day, &name, &text});
        if (found != groupOf.cend())
            ++held[std::size_t(*found)];
    }
    // Example: the export holds A, A, B and the journal holds A once. Groups are A→0 and B→1, so
    // group = [0, 0, 1] and held = [1, 0]. The first A takes the one stored row and is marked
    // held; the second A and B are not.
    std::vector<bool> result(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int& left = held[std::size_t(group[i])];
        result[i] = left > 0;
        if (left > 0)
            --left;
    }
    return result;
}

Preview preview(Connection& journal, const std::vector<JournalEntry>& entries)
{
    const std::vector<bool> held = alreadyHeld(journal, entries);
    // Every entry is either fresh or a duplicate, so the two counts add up to entries.size().
    const auto duplicates = int(std::count(held.cbegin(), held.cend(), true));
    return {int(entries.size()) - duplicates, duplicates};
}

std::optional<int> add(Connection& journal, const std::vector<JournalEntry>& entries,
                       const std::function<bool(int, int)>& progress)
{
    // The match is made inside the transaction, so rows stored since preview() are counted too.
    AtomicTransaction transaction(journal);
    const std::vector<bool> held = alreadyHeld(journal, entries);
    // The number of rows to insert, handed to progress as its total.
    const auto total = int(std::count(held.cbegin(), held.cend(), false));
    QSqlQuery insert(journal.database());
    if (!insert.prepare(QStringLiteral("INSERT INTO tblDreams (Year, Month, Day, JournalName, "
                                       "JournalText) VALUES (?, ?, ?, ?, ?)")))
        throw DbError::fromQuery(QStringLiteral("Cannot add entries to"), journal.path(),
                                 insert.lastError());
    // A null string would be stored as NULL; an empty name or text is stored as empty text.
    const auto text = [](const QString& value) {
        return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
    };
    int added = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (held[i])
            continue;
        const JournalEntry& entry = entries[i];
        insert.bindValue(0, entry.year);
        insert.bindValue(1, entry.month);
        insert.bindValue(2, entry.day);
        insert.bindValue(3, text(entry.name));
        insert.bindValue(4, text(entry.text));
        if (!insert.exec())
            throw DbError::fromQuery(QStringLiteral("Cannot add entries to"), journal.path(),
                                     insert.lastError());
        ++added;
        // Returning before commit() leaves the transaction uncommitted, so none of the rows
        // inserted so far are kept.
        if (progress && !progress(added, total))
            return std::nullopt;
    }
    transaction.commit();
    return added;
}

} // namespace JournalImport
