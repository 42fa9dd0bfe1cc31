#pragma once

#include <QAbstractPrintDialog>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QPrinter;
class QWidget;

// Everything that would block on the user or reach outside the program goes through one of
// these, so tests can answer for the user and see what was asked.

struct MessageBoxRequest {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Captions in place of the standard ones, for buttons whose standard words do not fit the
    // question (Yes shown as "Restore"). The button keeps its role and is answered as itself.
    QMap<QMessageBox::StandardButton, QString> buttonTexts = {};
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows the box modally over `parent` (may be null) and returns the button pressed. Its text
    // can be selected and copied: messages name files and addresses the user may need elsewhere.
    virtual QMessageBox::StandardButton show(QWidget* parent, const MessageBoxRequest& request) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address in the user's browser or the program the desktop chooses for it. False
    // when nothing could open it (no browser installed, none set for the address).
    [[nodiscard]] virtual bool open(const QUrl& url) = 0;
};

struct OpenFileRequest {
    QString caption;
    QString filter;
    bool allowMany = false;
    // The folder to show first; empty leaves it to the dialog.
    QString folder = {};
};

struct SaveFileRequest {
    QString caption;
    QString filter;
    // The folder to show and the name to offer.
    QString suggestedPath;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen existing files; empty when the user cancelled.
    virtual QStringList getOpenFileNames(QWidget* parent, const OpenFileRequest& request) = 0;
    // The file to write, after the user agreed to replace it if it exists; empty when the user
    // cancelled.
    virtual QString getSaveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    // The chosen folder, starting in `folder`; empty when the user cancelled.
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption,
                                         const QString& folder) = 0;
};

class PrintDialogs {
public:
    // Draws the pages on the printer it is handed.
    using Paint = std::function<void(QPrinter&)>;

    virtual ~PrintDialogs() = default;
    // Lets the user set up `printer`; true when the user confirmed.
    virtual bool exec(QWidget* parent, QPrinter& printer,
                      QAbstractPrintDialog::PrintDialogOptions options) = 0;
    // Shows the print preview of `printer` modally over `parent`. `paint` is called whenever the
    // preview needs the pages, and again when the user prints from it.
    virtual void preview(QWidget* parent, QPrinter& printer, const Paint& paint) = 0;
};
