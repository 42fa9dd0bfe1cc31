/*
 * Runs start-up against a StartupHost in a fixed order: it registers the update file type if
 * needed, opens the databases, tries to hand over to a running instance, and then shows the import
 * window or the main window. commandLineOf builds the single string that StartApplication reads.
 */
#include "app/StartApplication.h"

#include "data/DbError.h"
#include "platform/FileTypeRegistry.h"

#include <QStringList>

StartResult StartApplication(StartupHost& host, const QString& commandLine)
{
    FileTypeRegistry& fileTypes = host.fileTypes();
    if (!fileTypes.IsFileTypeRegistered()) {
        fileTypes.RegisterFileType(host.executablePath(), QStringLiteral(".udj"),
                                   QStringLiteral("DreamKeywordsUpdate"),
                                   QStringLiteral("Dream Keywords Update"), 1);
    }

    StartResult result;
    // The databases open before the hand-over check. A DbError is reported and ends start-up with
    // DatabaseFailed and no databases, whether or not another instance is running.
    try {
        result.databases = host.openDatabases();
    } catch (const DbError& error) {
        host.reportStartupError(error.message());
        result.outcome = StartOutcome::DatabaseFailed;
        return result;
    }

    if (host.previousInstanceRunning()) {
        if (host.ActivatePreviousInstance(commandLine)) {
            result.outcome = StartOutcome::HandedOver;
            return result;
        }
        // Nobody answered: the other instance died (we take over) or hangs (we end quietly).
        if (!host.takeOverFromPreviousInstance()) {
            result.outcome = StartOutcome::NothingShown;
            return result;
        }
    }

    // Any non-empty command line is taken as an update file's name. If the file cannot be read,
    // the outcome is NothingShown, but the opened databases still go back in the result.
    if (!commandLine.isEmpty()) {
        result.outcome = host.showImportWindow(*result.databases, commandLine)
                             ? StartOutcome::ImportWindowShown
                             : StartOutcome::NothingShown;
        return result;
    }
    host.showMainWindow(*result.databases);
    result.outcome = StartOutcome::MainWindowShown;
    return result;
}

QString commandLineOf(int argc, const char* const* argv)
{
    QStringList arguments;
    // Starting at 1 skips the program name, so argc of 1 gives an empty string, which means the
    // main window. For example, {prog, "a", "b"} gives "a b".
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments.join(QLatin1Char(' '));
}
