/*
 * Writes journal entries out as export files. The one-file formats build their contents with
 * contents() and save them with writeFile(); MarkdownFiles writes one file per entry into a
 * folder. Every file goes through QSaveFile, so a failed write leaves any earlier file of that
 * name as it was. The Connection overload reads the range into memory for every format but JSON.
 * JSON it streams: JsonJournal::Writer takes the stored UTF-8 and is drained into one QSaveFile
 * whenever 4 MiB are pending. Progress is told once per file written, and only the folder export
 * can stop part way.
 */
#include "archive/JournalExport.h"

#include "archive/HtmlJournal.h"
#include "archive/JsonJournal.h"
#include "archive/MarkdownJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace JournalExport {

// The name for MarkdownFiles carries no extension, because it names the folder that write() makes.
QString suggestedFileName(Format format)
{
    switch (format) {
    case Format::MarkdownFiles:
        return QStringLiteral("Dream journal");
    case Format::MarkdownFile:
        return QStringLiteral("Dream journal.md");
    case Format::Json:
        return QStringLiteral("Dream journal.json");
    case Format::Html:
        return QStringLiteral("Dream journal.html");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

QByteArray contents(Format format, const std::vector<JournalEntry>& entries, const QString& title,
                    const QLocale& locale)
{
    switch (format) {
    case Format::MarkdownFile:
        return MarkdownJournal::document(entries, title, locale);
    case Format::Json:
        return JsonJournal::write(entries);
    case Format::Html:
        return HtmlJournal::page(entries, title, locale);
    // MarkdownFiles has no single file to fill, so it yields an empty array, as a value outside
    // the enumerators does.
    case Format::MarkdownFiles:
        break;
    }
    return QByteArray();
}

QString writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    // A short write counts as a failure. The reason is read before cancelWriting(), so the message
    // keeps the write's error. cancelWriting() makes QSaveFile discard its temporary file instead
    // of replacing the destination.
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
    return QString();
}

QStringList existingFiles(const std::vector<JournalEntry>& entries, const QString& folder)
{
    QStringList existing;
    const QDir dir(folder);
    // These are the same names write() uses for the folder export, so the list holds exactly the
    // files that export would replace.
    for (const QString& name : MarkdownJournal::fileNames(entries)) {
        if (QFileInfo::exists(dir.filePath(name)))
            existing.append(name);
    }
    return existing;
}

Outcome write(Format format, const std::vector<JournalEntry>& entries, const QString& destination,
              const QString& title, const std::function<bool(int, int)>& progress)
{
    Outcome outcome;
    if (format != Format::MarkdownFiles) {
        // contents() is called without a locale here, so the default QLocale() words the dates of
        // the Markdown and HTML output.
        outcome.failure = writeFile(destination, contents(format, entries, title));
        outcome.files = outcome.failure.isEmpty() ? 1 : 0;
        outcome.entries = outcome.failure.isEmpty() ? int(entries.size()) : 0;
        if (progress && outcome.failure.isEmpty())
            progress(1, 1); // nothing is left to stop
        return outcome;
    }
    // mkpath also succeeds when the folder exists already. An empty entry list still makes the
    // folder and writes no file.
    if (!QDir().mkpath(destination)) {
        outcome.failure = QStringLiteral("Cannot make the folder \"%1\".").arg(destination);
        return outcome;
    }
    const QDir folder(destination);
    // names[i] is the file for entries[i], so one name per entry is expected, in the same order.
    const QStringList names = MarkdownJournal::fileNames(entries);
    const int total = int(entries.size());
    for (int i = 0; i < total; ++i) {
        outcome.failure =
            writeFile(folder.filePath(names[i]), MarkdownJournal::entryFile(entries[i]));
        if (!outcome.failure.isEmpty())
            return outcome;
        ++outcome.files;
        ++outcome.entries;
        // A false answer after the last file is not a stop. With total 3, false at done = 3 leaves
        // stopped unset, since every file was written.
        if (progress && !progress(i + 1, total) && i + 1 < total) {
            outcome.stopped = true;
            return outcome;
        }
    }
    return outcome;
}

Outcome write(Format format, Connection& journal, const DateRange& range,
              const QString& destination, const QString& title,
              const std::function<bool(int, int)>& progress)
{
    // Every format but JSON is built from the entries read into memory first.
    if (format != Format::Json)
        return write(format, JournalEntries::read(journal, range), destination, title, progress);

    Outcome outcome;
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.failure =
            QStringLiteral("Cannot write \"%1\": %2").arg(destination, file.errorString());
        return outcome;
    }
    JsonJournal::Writer json;
    // QSaveFile keeps the first failed write and commit() reports it, so the pieces' own results
    // need no check.
    const auto writePending = [&] {
        static_cast<void>(file.write(json.take()));
    };
    int entries = 0;
    // If forEachStored throws DbError, commit() is never reached. QSaveFile drops its temporary
    // file on destruction, so the destination stays as it was.
    JournalEntries::forEachStored(journal, range, [&](const StoredEntry& entry) {
        json.add(entry);
        ++entries;
        // Draining at 4 MiB keeps memory bounded however large the journal is. The entries counted
        // here are what the Outcome reports.
        if (json.pending() >= 4 * 1024 * 1024)
            writePending();
    });
    json.finish();
    writePending();
    if (!file.commit()) {
        outcome.failure =
            QStringLiteral("Cannot write \"%1\": %2").arg(destination, file.errorString());
        return outcome;
    }
    outcome.files = 1;
    outcome.entries = entries;
    // The answer is ignored: the file is already committed.
    if (progress)
        progress(1, 1); // nothing is left to stop
    return outcome;
}

} // namespace JournalExport
