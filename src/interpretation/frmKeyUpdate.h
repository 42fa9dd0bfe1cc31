#pragma once

#include "interpretation/DictionaryImport.h"
#include "platform/Platform.h"

#include <QDialog>

#include <functional>
#include <memory>

class Databases;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class UpdateFile;

// The import window: lists the keywords of one update file, the ones the dictionary lacks
// checked and first, and adds the checked new ones to the dictionary. The user can resize it;
// the list takes the room, and the selected keyword's whole meaning shows under it.
class frmKeyUpdate final : public QDialog {
    Q_OBJECT
public:
    frmKeyUpdate(Databases& databases, Platform platform, QWidget* parent = nullptr);
    ~frmKeyUpdate() override;
    Q_DISABLE_COPY_MOVE(frmKeyUpdate)

    // The update file to read; stored as given (quotes included).
    void setFileName(const QString& fileName) { FileName = fileName; }
    // Reads the file and fills the list. False, after telling the user what is wrong with the
    // file, when it cannot be read; the dictionary is not touched.
    bool ProcessUpdateData();

    // Reads and, when the file is sound, shows the import window for `fileName`: modal over
    // `owner`, or, without an owner, modeless, deleting itself when closed. True when shown.
    // `imported` hears how many keywords were added once an import succeeded.
    static bool importFile(Databases& databases, Platform platform, const QString& fileName,
                           QWidget* owner, std::function<void(int)> imported = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitKeywordColumn();
    void FillUpdateList();
    void showMeaning(const QTreeWidgetItem* item);
    void MarkNewKeywords();
    void cmdImport_Click();
    void ImportCheckedKeywords();
    void cmdCancel_Click();
    void message(const QString& text, QMessageBox::Icon icon);

    Databases& m_db;
    Platform m_platform;
    QString FileName;
    // cnUpdate and rsUpdate: the update file's private connection and its rows, for as long as
    // the window lives.
    std::unique_ptr<UpdateFile> m_update;
    // Tells the new keywords for the list and adds the checked ones, from one reading of the
    // dictionary unless another program changes it in between.
    DictionaryImport m_import;
    std::function<void(int)> m_imported;

    QLabel* lblInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblProgressbar = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPlainTextEdit* txtMeaning = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdImport = nullptr;
};
