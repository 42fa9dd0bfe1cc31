#include "platform/SystemDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

QMessageBox::StandardButton SystemMessageBoxes::show(QWidget* parent,
                                                     const MessageBoxRequest& request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void SystemUrlOpener::open(const QUrl& url)
{
    // A page that cannot be opened (no browser) is not reported: there is nothing the user
    // could do about it here.
    if (!QDesktopServices::openUrl(url))
        qWarning("Could not open %s", qUtf8Printable(url.toDisplayString()));
}

QStringList SystemFileDialogs::getOpenFileNames(QWidget* parent, const OpenFileRequest& request)
{
    if (request.allowMany)
        return QFileDialog::getOpenFileNames(parent, request.caption, QString(), request.filter);
    const QString name =
        QFileDialog::getOpenFileName(parent, request.caption, QString(), request.filter);
    return name.isEmpty() ? QStringList() : QStringList{name};
}

bool SystemPrintDialogs::exec(QWidget* parent, QPrinter& printer,
                              QAbstractPrintDialog::PrintDialogOptions options)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}
