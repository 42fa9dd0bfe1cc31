#pragma once

#include "platform/Dialogs.h"

class SystemMessageBoxes final : public MessageBoxes {
public:
    QMessageBox::StandardButton show(QWidget* parent, const MessageBoxRequest& request) override;
};

class SystemUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

class SystemFileDialogs final : public FileDialogs {
public:
    QStringList getOpenFileNames(QWidget* parent, const OpenFileRequest& request) override;
};

class SystemPrintDialogs final : public PrintDialogs {
public:
    bool exec(QWidget* parent, QPrinter& printer,
              QAbstractPrintDialog::PrintDialogOptions options) override;
};
