#pragma once

#include "platform/Platform.h"

#include <functional>

class Databases;
class QWidget;

// The File menu's commands on the journal as a whole, run over the main window: export, import,
// restoring a backup, and the day's backup when the window closes. Each asks what it needs
// through the platform's dialogs, says what went wrong in a message box and what was done through
// `tell` (a line in the window's status bar).
class JournalArchive final {
public:
    JournalArchive(Databases& databases, Platform platform, QWidget* window,
                   std::function<void(const QString&)> tell);
    Q_DISABLE_COPY_MOVE(JournalArchive)

    // File > Export Journal...: the form and the dreams, then where to.
    void exportJournal();
    // File > Import Journal...: the export, a preview of what is new, then the import. True when
    // dreams were added, for the window to show them.
    bool importJournal();
    // File > Restore From Backup...: the copy, a last question, then the restore. True when the
    // journal was replaced, for the window to show it afresh.
    bool restoreFromBackup();
    // As the window closes: today's copy of the journal unless there is one. A failure is told
    // once a day and never keeps the window from closing.
    void backUpOnClose();

private:
    QString lastExportFolder() const;
    bool mayReplace(const QStringList& existing, const QString& folder);
    void warn(const QString& text);
    void inform(const QString& text);

    Databases& m_db;
    Platform m_platform;
    QWidget* m_window;
    std::function<void(const QString&)> m_tell;
};
