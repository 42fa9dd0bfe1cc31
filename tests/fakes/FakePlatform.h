#pragma once

#include "platform/Platform.h"

#include <QDate>
#include <QHash>
#include <QList>

// Recording stand-ins for the desktop: tests script the user's answers and read what was asked.

class FakeMessageBoxes final : public MessageBoxes {
public:
    QMessageBox::StandardButton show(QWidget* parent, const MessageBoxRequest& request) override;

    QList<MessageBoxRequest> shown;
    // The window the last box was shown over, for comparison only.
    const QWidget* lastParent = nullptr;
    // The pointer's shape while each box was shown (an arrow where the program set none).
    QList<Qt::CursorShape> cursors;
    // Answers given in turn; when none is left, the box's default button (or OK) is pressed.
    QList<QMessageBox::StandardButton> answers;
};

class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return opens;
    }
    QList<QUrl> opened;
    // False plays a desktop with no browser: every address is refused.
    bool opens = true;
};

class FakeFileDialogs final : public FileDialogs {
public:
    QStringList getOpenFileNames(QWidget* parent, const OpenFileRequest& request) override;
    QString getSaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption,
                                 const QString& folder) override;
    QList<OpenFileRequest> asked;
    QStringList answer;
    QList<SaveFileRequest> askedToSave;
    QString saveAnswer;
    // The folders each folder dialog started in.
    QStringList askedForFolder;
    QString folderAnswer;
};

class FakePrintDialogs final : public PrintDialogs {
public:
    bool exec(QWidget* parent, QPrinter& printer,
              QAbstractPrintDialog::PrintDialogOptions options) override;
    // Draws the pages once on `printer`, as the preview does when it opens.
    void preview(QWidget* parent, QPrinter& printer, const Paint& paint) override;
    QList<QAbstractPrintDialog::PrintDialogOptions> asked;
    bool answer = false;
    // The window each preview was shown over, for comparison only.
    QList<const QWidget*> previewedOver;
    // When set, what is printed or previewed goes to this PDF file, for the test to read back.
    QString pdfFile;

private:
    void printToPdf(QPrinter& printer) const;
};

class FakeClock final : public Clock {
public:
    QDate today() const override { return date; }
    QDate date{2026, 12, 12};
};

class FakeSettingsStore final : public SettingsStore {
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QHash<QString, QVariant> values;
};

class FakeFileTypeRegistry final : public FileTypeRegistry {
public:
    bool IsFileTypeRegistered() override;
    void RegisterFileType(const QString& executablePath, const QString& extension,
                          const QString& typeName, const QString& description,
                          int iconIndex) override;

    bool registered = true;
    // "IsFileTypeRegistered", then "RegisterFileType <path> <ext> <type> <description> <icon>".
    QStringList calls;
};

struct FakePlatform {
    FakeMessageBoxes messages;
    FakeUrlOpener urls;
    FakeFileDialogs files;
    FakePrintDialogs printing;
    FakeClock clock;
    FakeSettingsStore settings;
    FakeFileTypeRegistry fileTypes;

    Platform platform() { return {messages, urls, files, printing, clock, settings, fileTypes}; }
};
