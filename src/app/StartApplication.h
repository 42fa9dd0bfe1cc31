#pragma once

#include "data/Databases.h"

#include <QString>

#include <memory>

class FileTypeRegistry;

// What start-up needs from the world around it: the desktop, the databases, the other running
// instance and the windows. The program's host shows real windows; tests record the calls.
class StartupHost {
public:
    virtual ~StartupHost() = default;

    virtual FileTypeRegistry& fileTypes() = 0;
    // The running program's executable, as the desktop registration names it.
    virtual QString executablePath() const = 0;
    // Opens the journal, then the dictionary. Throws DbError naming the file that failed.
    virtual std::unique_ptr<Databases> openDatabases() = 0;

    // True when another instance held the instance lock when this process started.
    virtual bool previousInstanceRunning() const = 0;
    // Asks the running instance to come to the front, or to import the update file named by a
    // non-empty command line. True when it took the request.
    virtual bool ActivatePreviousInstance(const QString& commandLine) = 0;
    // After a failed hand-over: becomes the running instance when the other one has gone.
    virtual bool takeOverFromPreviousInstance() = 0;

    // Loads the import window for `fileName`; true when it read the file and is shown.
    virtual bool showImportWindow(Databases& databases, const QString& fileName) = 0;
    virtual void showMainWindow(Databases& databases) = 0;
    // Tells the user why the program cannot start.
    virtual void reportStartupError(const QString& message) = 0;
};

enum class StartOutcome {
    MainWindowShown,
    ImportWindowShown,
    NothingShown,   // the update file was not read, or the running instance could not be reached
    HandedOver,     // the running instance took the request
    DatabaseFailed, // reported to the user
};

struct StartResult {
    StartOutcome outcome = StartOutcome::NothingShown;
    // Open for the life of the process when a window was shown.
    std::unique_ptr<Databases> databases;
};

// Runs at process start: makes sure update files open with this program, opens the journal and
// the dictionary, hands over to an instance already running, and otherwise shows the import
// window for a command line naming an update file, or the main window.
StartResult StartApplication(StartupHost& host, const QString& commandLine);

// The arguments after the program name, joined with single spaces. Quotes are kept: the
// database opener removes them.
QString commandLineOf(int argc, const char* const* argv);
