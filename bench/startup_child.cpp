// For the memory row: the program's start-up as runVelloran does it, on the data folder named by
// $VELLORAN_BENCH_DATA instead of the program's own folder; once the main window was first
// painted, with $VELLORAN_BENCH_ANALYSE=<entry ID>, it opens that entry from the tree and analyses
// it, as a user would. Then it prints the time (see app/FirstPaint.h) and ends. (Start-up time is
// measured on the real program.)
//
// Exit status: 0 when it ran through, 1 when start-up did not show the main window, 2 when the
// entry could not be opened, 3 when its analysis found no keyword, 4 when the window was never
// painted.

#include "app/FirstPaint.h"

#include "app/GuiStartup.h"
#include "app/SingleInstance.h"
#include "app/StartApplication.h"
#include "common/AppInfo.h"
#include "journal/frmMain.h"
#include "platform/SystemPlatform.h"
#include "widgets/Artwork.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// A left click at `position` of `widget`, delivered as the window system would.
void click(QWidget* widget, const QPoint& position)
{
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Opens the entry from the tree and presses "Analyze This Dream". Returns the exit status.
int analyseEntry(frmMain& window, qint64 entry)
{
    QTreeWidgetItem* node = window.nodeByKey(QLatin1Char('~') + QString::number(entry));
    if (!node)
        return 2;
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    QTreeWidget* tree = node->treeWidget();
    // The tree lays out the expanded nodes, then shows the entry's node away from its edges.
    QCoreApplication::processEvents();
    tree->scrollToItem(node, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    // Near the start of the label's visible part: a long label runs past the tree's edges.
    const QRect label = tree->visualItemRect(node);
    click(tree->viewport(), QPoint(std::max(label.left(), 0) + 8, label.center().y()));
    const auto* editor = window.findChild<QTextEdit*>(QStringLiteral("rtbJournalText"));
    if (!editor || editor->toPlainText().isEmpty())
        return 2;
    window.findChild<QPushButton*>(QStringLiteral("cmdAnalyze"))->click();
    QCoreApplication::processEvents();
    const auto* found = window.findChild<QTreeWidget*>(QStringLiteral("lvKeywords"));
    return found && found->topLevelItemCount() > 0 ? 0 : 3;
}

} // namespace

int main(int argc, char* argv[])
{
    const QString commandLine = commandLineOf(argc, argv);
    SingleInstance instance(SingleInstance::defaultRuntimeDir(),
                            SingleInstance::defaultKey(AppInfo::applicationTitle()));
    const bool previousInstance = !instance.tryLock();

    QApplication app(argc, argv);
    const QString dataFolder = qEnvironmentVariable("VELLORAN_BENCH_DATA");
    if (dataFolder.isEmpty()) {
        std::fprintf(stderr, "bench_startup_child: set VELLORAN_BENCH_DATA to a data folder\n");
        return 1;
    }

    // What runVelloran does, with the data folder in place of the program's folder.
    QApplication::setWindowIcon(Artwork::programIcon());
    const QFileInfo executable(QApplication::applicationFilePath());
    SystemPlatform system(executable.completeBaseName());
    StartResult result;
    GuiStartupHost host(system.platform(), instance, previousInstance, dataFolder,
                        executable.absoluteFilePath());
    if (!previousInstance)
        host.listen();
    result = StartApplication(host, commandLine);
    if (result.outcome != StartOutcome::MainWindowShown || !host.mainWindow())
        return 1;

    const qint64 entry = qEnvironmentVariableIntValue("VELLORAN_BENCH_ANALYSE");
    int status = 0;
    AfterFirstPaint quit(*host.mainWindow(), [&] {
        if (entry > 0)
            status = analyseEntry(*host.mainWindow(), entry);
        printTimeAndQuit();
    });
    const int loop = app.exec();
    return loop != 0 ? loop : status;
}
