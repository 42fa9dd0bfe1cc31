/*
 * Runs Qt's standard dialogs and desktop services behind the platform's message box, URL, file and
 * print interfaces. Each call builds a modal dialog on the stack and returns what the user chose.
 * Message boxes are configured by setUp before they run, and the pointer shows as an arrow while
 * one is up. File dialogs report a cancel as an empty name or list, and print previews draw
 * through a caller-given function whenever the preview asks.
 */
#include "platform/SystemDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

QMessageBox::StandardButton SystemMessageBoxes::show(QWidget* parent,
                                                     const MessageBoxRequest& request)
{
    QMessageBox box(parent);
    setUp(box, request);
    // A message that ends a long step is read with the ordinary pointer, not the hourglass.
    struct ArrowWhileShown {
        const bool pushed = QApplication::overrideCursor() != nullptr;
        ArrowWhileShown()
        {
            if (pushed)
                QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
        ~ArrowWhileShown()
        {
            if (pushed)
                QApplication::restoreOverrideCursor();
        }
        Q_DISABLE_COPY_MOVE(ArrowWhileShown)
    } arrow;
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void SystemMessageBoxes::setUp(QMessageBox& box, const MessageBoxRequest& request)
{
    box.setIcon(request.icon);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setStandardButtons(request.buttons);
    // With NoButton, the default button is left to QMessageBox's own choice.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // A text for a button that is not among the box's standard buttons is skipped, because
    // box.button() returns null for it.
    for (auto it = request.buttonTexts.cbegin(); it != request.buttonTexts.cend(); ++it) {
        if (QAbstractButton* button = box.button(it.key()))
            button->setText(it.value());
    }
    // By mouse only: Tab keeps moving between the buttons alone.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

bool SystemUrlOpener::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QStringList SystemFileDialogs::getOpenFileNames(QWidget* parent, const OpenFileRequest& request)
{
    if (request.allowMany)
        return QFileDialog::getOpenFileNames(parent, request.caption, request.folder,
                                             request.filter);
    // A cancelled single choice gives an empty name, which becomes an empty list, so both paths
    // report a cancel alike.
    const QString name =
        QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.filter);
    return name.isEmpty() ? QStringList() : QStringList{name};
}

QString SystemFileDialogs::getSaveFileName(QWidget* parent, const SaveFileRequest& request)
{
    return QFileDialog::getSaveFileName(parent, request.caption, request.suggestedPath,
                                        request.filter);
}

QString SystemFileDialogs::getExistingDirectory(QWidget* parent, const QString& caption,
                                                const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool SystemPrintDialogs::exec(QWidget* parent, QPrinter& printer,
                              QAbstractPrintDialog::PrintDialogOptions options)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(options);
    // True only when the user accepts; the dialog writes the chosen settings into `printer`.
    return dialog.exec() == QDialog::Accepted;
}

void SystemPrintDialogs::preview(QWidget* parent, QPrinter& printer, const Paint& paint)
{
    QPrintPreviewDialog dialog(&printer, parent);
    // As large as the window it previews for: a page is read, not glanced at.
    if (parent)
        dialog.resize(parent->window()->size());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    // Printing from the preview happens inside it; closing it either way leaves nothing to do.
    static_cast<void>(dialog.exec());
}
