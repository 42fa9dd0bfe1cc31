#pragma once

#include "archive/JournalBackups.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

// File > Restore From Backup: the journal's copies, newest first, each with its date and how many
// dreams it holds; the user chooses the one to restore.
class frmRestore final : public QDialog {
    Q_OBJECT
public:
    frmRestore(std::vector<JournalBackups::Copy> copies, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(frmRestore)

    // The copy chosen, once the dialog was accepted.
    const JournalBackups::Copy& chosen() const;
    // The copy chosen as the list shows it: "Wednesday, March 5, 2025 (120 dreams)".
    QString chosenDescription() const;

private:
    std::vector<JournalBackups::Copy> m_copies;

    QLabel* lblInfo = nullptr;
    QTreeWidget* lvBackups = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdCancel = nullptr;
};
