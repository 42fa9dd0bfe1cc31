#pragma once

#include "archive/JournalEntry.h"
#include "archive/JournalExport.h"
#include "platform/Platform.h"

#include <QDialog>

class Connection;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// File > Export Journal: asks which form the export takes and which dreams it holds, showing how
// many that is. Where it goes is asked after, by the file dialog the form needs.
class frmExport final : public QDialog {
    Q_OBJECT
public:
    // `journal` is read for the journal's span and the count of dreams chosen; the settings keep
    // the form chosen last.
    frmExport(Connection& journal, Platform platform, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(frmExport)

    JournalExport::Format format() const;
    DateRange range() const;

private:
    void showCount();
    void cmdExport_Click();

    Connection& m_journal;
    Platform m_platform;

    QRadioButton* optMarkdownFiles = nullptr;
    QRadioButton* optMarkdownFile = nullptr;
    QRadioButton* optJson = nullptr;
    QRadioButton* optHtml = nullptr;
    QRadioButton* optWholeJournal = nullptr;
    QRadioButton* optDateRange = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;
};
