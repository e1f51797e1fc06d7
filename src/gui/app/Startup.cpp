/*
 * Runs the whole process. The command line is answered first, then a display platform is chosen
 * and the application object is built. After that come the system check, termination handling, the
 * single-instance lock, the component check and the error-box presenter, and finally the main
 * window and its event loop. Each refusal returns its own exit code before the window exists.
 * refuseUnsupportedSystem turns the operating-system check into a message box and an exit code.
 */
#include "app/Startup.h"

#include "app/AppEnvironment.h"
#include "app/CommandLine.h"
#include "app/FrmVellora.h"
#include "app/OutsideLinks.h"
#include "settings/ProductInfo.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/SessionPlatform.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

namespace {

// Returns kOk only for Supported. Both other outcomes end the start with kUnsupportedSystem, even
// when the user agrees to open the update pages.
int refuseUnsupportedSystem(const OsVersion &os)
{
    switch (checkOperatingSystem(os.major, os.minor, os.build)) {
    case OsCheckOutcome::Supported:
        return ExitCode::kOk;
    case OsCheckOutcome::Unsupported:
        // No window exists yet, so the box has no parent.
        showMessageBox(nullptr, {StartupTexts::kUnsupportedCaption, StartupTexts::kUnsupportedText,
                                 MessageIcon::Error, MessageButtons::Ok});
        return ExitCode::kUnsupportedSystem;
    case OsCheckOutcome::NeedsServicePack:
        if (showMessageBox(nullptr, {StartupTexts::kServicePackCaption, StartupTexts::kServicePackText,
                                     MessageIcon::Warning, MessageButtons::YesNo})
            == MessageAnswer::Yes) {
            // Three pages are opened, one after another, from a set picked by whether the system
            // is 64-bit.
            const ServicePackLinks links = windows7ServicePackLinks(is64BitSystem());
            for (const QString &link : {links.servicePack, links.kb2999226, links.kb3126587})
                openWebAddress(link);
        }
        return ExitCode::kUnsupportedSystem;
    }
    // Reached only when the check yields a value outside the three handled outcomes.
    return ExitCode::kUnsupportedSystem;
}

} // namespace

int runVellora(int argc, char **argv)
{
    // Answered before the application object exists: no display, no single instance needed.
    const CommandLine commandLine = CommandLine::fromMain(argc, argv);
    // A value means the command line was handled completely on the standard streams, and that
    // value is the exit code. No QApplication is created in that case.
    if (const std::optional<int> answered = commandLine.answer(stdout, stderr))
        return *answered;

    // Must run before the QApplication is constructed, because Qt reads QT_QPA_PLATFORM when it
    // creates the application. An empty answer leaves Qt's own choice alone.
    if (const QByteArray platform = preferredQtPlatform(currentSessionDisplays()); !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProductInfo::kName);
    QApplication::setApplicationVersion(ProductInfo::kVersion);
    QGuiApplication::setDesktopFileName(ProductInfo::kDesktopFileId);

    const AppEnvironment environment = AppEnvironment::fromSystem();

    // Runs before the single instance is acquired, so a refused system never takes the lock.
    if (const int refused = refuseUnsupportedSystem(environment.os); refused != ExitCode::kOk)
        return refused;

    // Installed before the instance listens, so that a signal at any later moment ends the run
    // through its clean-up instead of killing it; one before the window is up is kept for it.
    TerminationSignals termination;
    // Until the window exists, a termination signal only sets this flag. It is checked once the
    // window has been built.
    bool terminationRequested = false;
    termination.OnTerminate = [&terminationRequested] { terminationRequested = true; };

    SingleInstance instance(SingleInstance::defaultRuntimeFolder());
    // AnotherRuns ends this start quietly with kAnotherInstance. Failed tells the user before
    // ending with kInstanceLockFailed.
    switch (instance.acquire(commandLine.link)) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::AnotherRuns:
        return ExitCode::kAnotherInstance;
    case SingleInstance::Outcome::Failed:
        showMessageBox(nullptr, {StartupTexts::kErrorCaption, StartupTexts::kInstanceLockText,
                                 MessageIcon::Error, MessageButtons::Ok});
        return ExitCode::kInstanceLockFailed;
    }

    // Checked only after the lock is held; a refusal carries its own message and exit code.
    if (const auto refusal = checkComponents(environment.folders, environment.digests)) {
        showMessageBox(nullptr, {StartupTexts::kComponentCaption, refusal->message, MessageIcon::Error,
                                 MessageButtons::Ok});
        return refusal->exitCode;
    }

    // From here on, error boxes are parented to whichever window is active when they appear.
    setErrorBoxPresenter([](const QString &caption, const QString &text) {
        showMessageBox(QApplication::activeWindow(), {caption, text, MessageIcon::Error, MessageButtons::Ok, true});
    });

    TFrmVellora window(environment);
    // Both hooks are set before the event loop runs. takeOutsideLinks queues the start link, so it
    // is analysed only after exec begins.
    instance.OnSignal = [&window] { window.bringForward(); };
    takeOutsideLinks(instance, window, commandLine.link);
    // Re-pointed to the window, so a signal from now on ends the session through the window
    // instead of only setting the flag.
    termination.OnTerminate = [&window] { window.endSession(); };
    // A signal that arrived while starting up ends the run here with kOk, before the window is
    // ever shown.
    if (terminationRequested)
        return ExitCode::kOk;
    window.show();
    // The loop's own return value is ignored; a normal run always ends with kOk.
    QApplication::exec();
    return ExitCode::kOk;
}
