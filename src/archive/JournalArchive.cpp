/*
 * Carries out the File commands that act on the whole journal: export, import, restore from a
 * backup, and the backup made at closing. Each command gathers choices through m_platform's file
 * and message dialogs and does its database work inside a DatabaseAction scoped to a try block. It
 * turns a DbError or ImportError into a warning box and reports success through m_tell. The export
 * folder is remembered in settings under exportFolderKey and is the starting folder of both the
 * export and the import dialogs. The Progress helper wraps a window-modal QProgressDialog, and its
 * reached method is passed as the callback of the long export and import steps.
 */
#include "archive/JournalArchive.h"

#include "archive/ImportError.h"
#include "archive/JournalBackups.h"
#include "archive/JournalImport.h"
#include "archive/frmExport.h"
#include "archive/frmRestore.h"
#include "common/AppInfo.h"
#include "data/Databases.h"
#include "data/DbError.h"
#include "widgets/DatabaseAction.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace {

const QString exportFolderKey = QStringLiteral("ExportFolder");
// Holds the ISO date of the last day a backup failure was shown in a box, so later failures that
// day are only logged.
const QString backupFailureKey = QStringLiteral("BackupFailureReported");

// Exactly 1 gives the singular and any other count the plural, so 0 reads "0 dreams".
QString dreams(qint64 count)
{
    return count == 1 ? QStringLiteral("1 dream") : QStringLiteral("%1 dreams").arg(count);
}

// Gives the save dialog's filter for a one-file format. MarkdownFiles gets none because its
// destination is picked with a folder dialog, and the trailing return also covers a value outside
// the enum.
QString filterFor(JournalExport::Format format)
{
    switch (format) {
    case JournalExport::Format::MarkdownFile:
        return QStringLiteral("Markdown (*.md)");
    case JournalExport::Format::Json:
        return QStringLiteral("Velloran journal (*.json)");
    case JournalExport::Format::Html:
        return QStringLiteral("Web page (*.html)");
    case JournalExport::Format::MarkdownFiles:
        break;
    }
    return QString();
}

// A progress dialog for a step that may take a while, over `window`: shown once the step has
// taken half a second, so a short one does not flash it.
class Progress final {
public:
    Progress(QWidget* window, const QString& text, const QString& cancel, const char* name)
        : m_dialog(text, cancel, 0, 1, window)
    {
        m_dialog.setObjectName(QLatin1String(name));
        m_dialog.setWindowTitle(AppInfo::windowCaption());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        // With auto close and auto reset off, reaching the maximum neither hides nor resets the
        // dialog. wasCanceled keeps its answer, and the dialog stays until this object is
        // destroyed at the end of the caller's scope.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    Q_DISABLE_COPY_MOVE(Progress)

    // Tells the dialog how far the step is; false once the user asked to stop. Updates are
    // spaced out, so a step made of many small ones is not slowed down by drawing.
    bool reached(int done, int total)
    {
        // Only the step itself knows the total, so the maximum is taken from each call, replacing
        // the starting range of 0 to 1.
        if (m_dialog.maximum() != total)
            m_dialog.setMaximum(total);
        // Example: with total 1000 the spacing is 5, so values 5, 10, … and the final 1000 are
        // drawn. Under 200 the spacing is 1 and every call is drawn.
        if (done == total || done - m_shown >= std::max(1, total / 200)) {
            m_dialog.setValue(done);
            m_shown = done;
        }
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    // The last value handed to the dialog; the spacing is measured from it.
    int m_shown = 0;
};

} // namespace

JournalArchive::JournalArchive(Databases& databases, Platform platform, QWidget* window,
                               std::function<void(const QString&)> tell)
    : m_db(databases)
    , m_platform(platform)
    , m_window(window)
    , m_tell(std::move(tell))
{}

void JournalArchive::warn(const QString& text)
{
    m_platform.messages.show(m_window, MessageBoxRequest{text, AppInfo::applicationTitle(),
                                                         QMessageBox::Warning, QMessageBox::Ok,
                                                         QMessageBox::Ok});
}

void JournalArchive::inform(const QString& text)
{
    m_platform.messages.show(m_window, MessageBoxRequest{text, AppInfo::applicationTitle(),
                                                         QMessageBox::Information, QMessageBox::Ok,
                                                         QMessageBox::Ok});
}

// Where the last export went (where the user keeps them), or the home folder.
QString JournalArchive::lastExportFolder() const
{
    const QString folder = m_platform.settings.value(exportFolderKey).toString();
    // A folder that was never set, or that no longer exists, falls back to the home folder.
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
}

void JournalArchive::exportJournal()
{
    frmExport options(m_db.cnDreams(), m_platform, m_window);
    if (options.exec() != QDialog::Accepted)
        return;
    const JournalExport::Format format = options.format();
    // MarkdownFiles writes one file per dream into a folder; every other format writes a single
    // file.
    const bool toFolder = format == JournalExport::Format::MarkdownFiles;

    const QString folder = lastExportFolder();
    QString destination;
    if (toFolder) {
        destination = m_platform.files.getExistingDirectory(
            m_window, QStringLiteral("Choose the Folder for the Dreams' Files"), folder);
    } else {
        destination = m_platform.files.getSaveFileName(
            m_window,
            SaveFileRequest{QStringLiteral("Export Journal"), filterFor(format),
                            QDir(folder).filePath(JournalExport::suggestedFileName(format))});
        // A name typed without its ending gets the form's.
        const QString ending = JournalExport::suggestedFileName(format).section(u'.', -1);
        // Example: if the suggested name ends in .json, typing "notes" saves as "notes.json",
        // while "notes.txt" keeps its own ending.
        if (!destination.isEmpty() && QFileInfo(destination).suffix().isEmpty())
            destination += u'.' + ending;
    }
    // An empty result means the dialog was cancelled, so nothing is remembered. Otherwise the
    // destination's parent is stored: /home/me for a chosen folder /home/me/out, and also for a
    // file /home/me/j.json.
    if (destination.isEmpty())
        return;
    // The folder the export went into, so a folder of dreams' files is chosen beside the last.
    m_platform.settings.setValue(exportFolderKey, QFileInfo(destination).absolutePath());

    JournalExport::Outcome outcome;
    try {
        // Its scope ends with the try block, so it is over before any message below is shown,
        // including after the early return when the user declines to replace files.
        const DatabaseAction action(m_db);
        // A folder's files are named from the dreams, so they are read first, to ask before any
        // file the folder holds is replaced.
        std::vector<JournalEntry> entries;
        if (toFolder) {
            // Only the folder export reads the entries here. A one-file export leaves entries
            // empty and has JournalExport read the range from the connection itself.
            entries = JournalEntries::read(m_db.cnDreams(), options.range());
            if (!mayReplace(JournalExport::existingFiles(entries, destination), destination))
                return;
        }
        Progress progress(m_window, QStringLiteral("Exporting the journal…"),
                          QStringLiteral("Stop"), "prgExport");
        const auto reached = [&progress](int done, int total) {
            return progress.reached(done, total);
        };
        // The folder export is written without a title, while the one-file export titles its
        // document "Dream journal". In both cases a false return from the dialog is how the user's
        // Stop reaches the write.
        outcome = toFolder
                      ? JournalExport::write(format, entries, destination, QString(), reached)
                      : JournalExport::write(format, m_db.cnDreams(), options.range(), destination,
                                             QStringLiteral("Dream journal"), reached);
    } catch (const DbError& error) {
        warn(QStringLiteral("The journal could not be exported.\n\n%1").arg(error.message()));
        return;
    }
    // A failure is reported before a stop is considered. The count of files already written is
    // added only when there were some.
    if (!outcome.failure.isEmpty()) {
        QString text =
            QStringLiteral("The journal could not be exported.\n\n%1").arg(outcome.failure);
        if (outcome.files > 0)
            text += QStringLiteral("\n\nThe files of %1 were written before it.")
                        .arg(dreams(outcome.files));
        warn(text);
        return;
    }
    if (outcome.stopped) {
        m_tell(QStringLiteral("Export stopped: the files of %1 were written to %2.")
                   .arg(dreams(outcome.files), destination));
        return;
    }
    // A complete export reports outcome.entries; the stopped and failed cases report
    // outcome.files.
    m_tell(QStringLiteral("Exported %1 to %2.").arg(dreams(outcome.entries), destination));
}

// Asks before an export replaces files the folder holds already. True to go on.
bool JournalArchive::mayReplace(const QStringList& existing, const QString& folder)
{
    // With nothing to replace, the export goes on without asking.
    if (existing.isEmpty())
        return true;
    // No is the default button, so pressing Enter keeps the files. The example file named is the
    // first one in existing.
    return m_platform.messages.show(
               m_window,
               MessageBoxRequest{QStringLiteral("The folder \"%1\" holds %2 of the files this "
                                                "export writes (such as \"%3\"). Replace them?")
                                     .arg(folder)
                                     .arg(existing.size())
                                     .arg(existing.first()),
                                 AppInfo::applicationTitle(), QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
           QMessageBox::Yes;
}

bool JournalArchive::importJournal()
{
    const QStringList chosen = m_platform.files.getOpenFileNames(
        m_window,
        OpenFileRequest{QStringLiteral("Import Journal: a JSON export, or the Markdown files of an "
                                       "export (Ctrl+A chooses all in a folder)"),
                        QStringLiteral("Journal exports (*.json *.md);;Velloran journal "
                                       "(*.json);;Markdown (*.md);;All files (*)"),
                        true, lastExportFolder()});
    if (chosen.isEmpty())
        return false;
    // Names the source in messages: the file itself when one was chosen, otherwise the folder of
    // the first, e.g. /home/me/export for /home/me/export/a.md and b.md.
    const QString source =
        chosen.size() == 1 ? chosen.first() : QFileInfo(chosen.first()).absolutePath();

    std::vector<JournalEntry> entries;
    JournalImport::Preview preview;
    try {
        // The files are read and compared with the journal before any question, so an unreadable
        // export or journal ends the import before the user is asked anything.
        const DatabaseAction action(m_db);
        entries = JournalImport::read(chosen);
        preview = JournalImport::preview(m_db.cnDreams(), entries);
    } catch (const ImportError& error) {
        warn(QStringLiteral("Nothing was imported: the export cannot be read.\n\n%1\n\nThe "
                            "journal was not changed.")
                 .arg(error.message()));
        return false;
    } catch (const DbError& error) {
        warn(QStringLiteral("Nothing was imported.\n\n%1\n\nThe journal was not changed.")
                 .arg(error.message()));
        return false;
    }
    // An export with no dreams is told apart from one whose dreams are all held already; both end
    // without a question.
    if (entries.empty()) {
        inform(QStringLiteral("\"%1\" holds no dreams; there is nothing to import.").arg(source));
        return false;
    }
    // fresh counts the entries the journal lacks, so zero means every entry matched one already
    // stored.
    if (preview.fresh == 0) {
        inform(QStringLiteral("The journal holds every dream of \"%1\" already (%2); there is "
                              "nothing to import.")
                   .arg(source, dreams(preview.duplicates)));
        return false;
    }
    QString question = QStringLiteral("Import %1 from \"%2\"?").arg(dreams(preview.fresh), source);
    if (preview.duplicates > 0)
        question += QStringLiteral("\n\n%1 the journal holds already (the same date, name and "
                                   "text) will be skipped.")
                        .arg(dreams(preview.duplicates));
    // Ok is the default; any other answer ends the import without adding anything.
    if (m_platform.messages.show(m_window, MessageBoxRequest{question, AppInfo::applicationTitle(),
                                                             QMessageBox::Question,
                                                             QMessageBox::Ok | QMessageBox::Cancel,
                                                             QMessageBox::Ok}) != QMessageBox::Ok)
        return false;

    // Empty after add when the import was cancelled; otherwise the number of entries added.
    std::optional<int> added;
    try {
        // A new action for the writing; the one used for reading ended before the question was
        // asked.
        const DatabaseAction action(m_db);
        Progress progress(m_window, QStringLiteral("Importing dreams…"), QStringLiteral("Cancel"),
                          "prgImport");
        added = JournalImport::add(m_db.cnDreams(), entries, [&progress](int done, int total) {
            return progress.reached(done, total);
        });
    } catch (const DbError& error) {
        warn(QStringLiteral("Nothing was imported.\n\n%1\n\nThe journal was not changed.")
                 .arg(error.message()));
        return false;
    }
    if (!added) {
        m_tell(QStringLiteral("Import cancelled; nothing was added."));
        return false;
    }
    // Example: 10 entries read and 7 added gives 3 skipped, reported as held already.
    const qint64 skipped = qint64(entries.size()) - *added;
    m_tell(skipped > 0 ? QStringLiteral("Imported %1; skipped %2 the journal held already.")
                             .arg(dreams(*added), dreams(skipped))
                       : QStringLiteral("Imported %1.").arg(dreams(*added)));
    // False when every entry was skipped, so the window has nothing new to show.
    return *added > 0;
}

bool JournalArchive::restoreFromBackup()
{
    // Today's date for naming copies comes from the platform clock.
    JournalBackups backups(m_db.folder(), m_platform.clock);
    std::vector<JournalBackups::Copy> copies = backups.copies();
    if (copies.empty()) {
        inform(QStringLiteral("There are no backups yet. Velloran copies your journal when it "
                              "closes, once a day, into \"%1\".")
                   .arg(backups.folder()));
        return false;
    }
    // The list is moved into the dialog and not used here afterwards.
    frmRestore choice(std::move(copies), m_window);
    if (choice.exec() != QDialog::Accepted)
        return false;
    const QString copy = choice.chosen().path;

    // Stays empty when the journal cannot be counted, so the question below simply leaves out the
    // count.
    QString now;
    try {
        now = QStringLiteral(" (%1)").arg(dreams(JournalEntries::count(m_db.cnDreams())));
    } catch (const DbError& error) {
        qWarning("%s", error.what()); // the question goes without the count
    }
    // No is the default, so replacing the journal needs an explicit Yes.
    if (m_platform.messages.show(
            m_window, MessageBoxRequest{
                          QStringLiteral("Replace your journal%1 with the copy of %2?\n\nThe "
                                         "journal as it is now is kept first, as a copy you "
                                         "can restore in turn.")
                              .arg(now, choice.chosenDescription()),
                          AppInfo::applicationTitle(), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) != QMessageBox::Yes)
        return false;

    QString kept;
    try {
        const DatabaseAction action(m_db);
        // Returns the path of the copy of the journal made before the replacement; only its file
        // name is shown below.
        kept = backups.restore(copy, m_db.cnDreams().path(), m_db.lockWait());
    } catch (const DbError& error) {
        warn(QStringLiteral("The journal was not replaced.\n\n%1").arg(error.message()));
        return false;
    }
    m_tell(QStringLiteral("Restored the copy of %1. The journal as it was is kept as %2.")
               .arg(choice.chosenDescription(), QFileInfo(kept).fileName()));
    return true;
}

void JournalArchive::backUpOnClose()
{
    try {
        const DatabaseAction action(m_db);
        // Whether a copy was made is not needed here, and only a DbError is caught.
        JournalBackups(m_db.folder(), m_platform.clock).backUpIfDue(m_db.cnDreams());
    } catch (const DbError& error) {
        // Told once a day: closing again the same day tries again without asking for another OK.
        const QString today = m_platform.clock.today().toString(Qt::ISODate);
        qWarning("The journal could not be backed up: %s", error.what());
        // A failure on the same date as the last one shown is only logged above, with no box.
        if (m_platform.settings.value(backupFailureKey).toString() == today)
            return;
        m_platform.settings.setValue(backupFailureKey, today);
        warn(QStringLiteral("Velloran could not back up your journal today.\n\n%1\n\nYour journal "
                            "itself is unchanged. Velloran tries again the next time it closes.")
                 .arg(error.message()));
    }
}
