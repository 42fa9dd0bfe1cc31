#include "common/AppInfo.h"
#include "app/GuardedApplication.h"
#include "app/GuiStartup.h"
#include "app/SingleInstance.h"
#include "app/StartApplication.h"

int main(int argc, char* argv[])
{
    // Read before Qt takes its own options out of argv: a file may be named like one.
    const QString commandLine = commandLineOf(argc, argv);
    // The instance lock is taken before anything else exists, so two starts at the same moment
    // cannot both become the running instance.
    SingleInstance instance(SingleInstance::defaultRuntimeDir(),
                            SingleInstance::defaultKey(AppInfo::applicationTitle()));
    const bool previousInstance = !instance.tryLock();

    GuardedApplication app(argc, argv);
    return runVelloran(app, instance, previousInstance, commandLine);
}
