/*
 * Declares the desktop implementations of the dialog interfaces, one final class per interface,
 * each forwarding to Qt's standard dialogs or desktop services.
 */
#pragma once

#include "platform/Dialogs.h"

class SystemMessageBoxes final : public MessageBoxes {
public:
    QMessageBox::StandardButton show(QWidget* parent, const MessageBoxRequest& request) override;
    // Gives `box` what the request asks for, as show() runs it.
    static void setUp(QMessageBox& box, const MessageBoxRequest& request);
};

class SystemUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

class SystemFileDialogs final : public FileDialogs {
public:
    // At most one name unless the request allows many; an empty list on cancel.
    QStringList getOpenFileNames(QWidget* parent, const OpenFileRequest& request) override;
    QString getSaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption,
                                 const QString& folder) override;
};

class SystemPrintDialogs final : public PrintDialogs {
public:
    bool exec(QWidget* parent, QPrinter& printer,
              QAbstractPrintDialog::PrintDialogOptions options) override;
    // `paint` is called with the printer each time the preview needs its pages drawn, which can
    // happen more than once.
    void preview(QWidget* parent, QPrinter& printer, const Paint& paint) override;
};
