/*
 * Implements the recording platform interfaces for tests: each call appends what it was asked to a
 * public list, then returns an answer the test set beforehand. Print and preview calls can send
 * the printer's output to a PDF file so the test can read it back.
 */
#include "fakes/FakePlatform.h"

#include <QGuiApplication>
#include <QPrinter>

QMessageBox::StandardButton FakeMessageBoxes::show(QWidget* parent,
                                                   const MessageBoxRequest& request)
{
    shown.append(request);
    lastParent = parent;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Records the pointer shape at the moment the box appears; with no override cursor set,
    // Qt::ArrowCursor is recorded.
    cursors.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    if (!answers.isEmpty())
        return answers.takeFirst();
    // With no scripted answer left, a box whose default is Yes returns Yes, and one whose default
    // is NoButton returns Ok.
    return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : QMessageBox::Ok;
}

QStringList FakeFileDialogs::getOpenFileNames(QWidget*, const OpenFileRequest& request)
{
    asked.append(request);
    return answer;
}

QString FakeFileDialogs::getSaveFileName(QWidget*, const SaveFileRequest& request)
{
    askedToSave.append(request);
    return saveAnswer;
}

QString FakeFileDialogs::getExistingDirectory(QWidget*, const QString&, const QString& folder)
{
    askedForFolder.append(folder);
    return folderAnswer;
}

void FakePrintDialogs::printToPdf(QPrinter& printer) const
{
    if (pdfFile.isEmpty())
        return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
}

bool FakePrintDialogs::exec(QWidget*, QPrinter& printer,
                            QAbstractPrintDialog::PrintDialogOptions options)
{
    asked.append(options);
    printToPdf(printer);
    return answer;
}

void FakePrintDialogs::preview(QWidget* parent, QPrinter& printer, const Paint& paint)
{
    previewedOver.append(parent);
    printToPdf(printer);
    // Paints once, after the PDF redirection, so the pages land in pdfFile when it is set.
    paint(printer);
}

bool FakeFileTypeRegistry::IsFileTypeRegistered()
{
    calls.append(QStringLiteral("IsFileTypeRegistered"));
    return registered;
}

void FakeFileTypeRegistry::RegisterFileType(const QString& executablePath, const QString& extension,
                                            const QString& typeName, const QString& description,
                                            int iconIndex)
{
    // The four strings fill %1 to %4 in one arg call, then iconIndex fills %5.
    calls.append(QStringLiteral("RegisterFileType %1 %2 %3 %4 %5")
                     .arg(executablePath, extension, typeName, description)
                     .arg(iconIndex));
}
