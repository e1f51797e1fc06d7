#include "app/Startup.h"

#include "app/AppEnvironment.h"
#include "app/FrmVellora.h"
#include "app/ProductInfo.h"
#include "platform/ErrorBox.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/SessionPlatform.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

namespace {

int refuseUnsupportedSystem(const OsVersion &os)
{
    switch (checkOperatingSystem(os.major, os.minor, os.build)) {
    case OsCheckOutcome::Supported:
        return ExitCode::kOk;
    case OsCheckOutcome::Unsupported:
        showMessageBox(nullptr, {StartupTexts::kUnsupportedCaption, StartupTexts::kUnsupportedText,
                                 MessageIcon::Error, MessageButtons::Ok});
        return ExitCode::kUnsupportedSystem;
    case OsCheckOutcome::NeedsServicePack:
        if (showMessageBox(nullptr, {StartupTexts::kServicePackCaption, StartupTexts::kServicePackText,
                                     MessageIcon::Warning, MessageButtons::YesNo})
            == MessageAnswer::Yes) {
            const ServicePackLinks links = windows7ServicePackLinks(is64BitSystem());
            for (const QString &link : {links.servicePack, links.kb2999226, links.kb3126587})
                openWebAddress(link);
        }
        return ExitCode::kUnsupportedSystem;
    }
    return ExitCode::kUnsupportedSystem;
}

} // namespace

int runVellora(int argc, char **argv)
{
    if (const QByteArray platform = preferredQtPlatform(currentSessionDisplays()); !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication application(argc, argv);
    QApplication::setApplicationName(ProductInfo::kName);
    QApplication::setApplicationVersion(ProductInfo::kVersion);

    const AppEnvironment environment = AppEnvironment::fromSystem();

    if (const int refused = refuseUnsupportedSystem(environment.os); refused != ExitCode::kOk)
        return refused;

    SingleInstance instance(SingleInstance::defaultRuntimeFolder());
    switch (instance.acquire()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::AnotherRuns:
        return ExitCode::kAnotherInstance;
    case SingleInstance::Outcome::Failed:
        showMessageBox(nullptr, {StartupTexts::kErrorCaption, StartupTexts::kInstanceLockText,
                                 MessageIcon::Error, MessageButtons::Ok});
        return ExitCode::kInstanceLockFailed;
    }

    if (const auto refusal = checkComponents(environment.folders, environment.digests)) {
        showMessageBox(nullptr, {StartupTexts::kComponentCaption, refusal->message, MessageIcon::Error,
                                 MessageButtons::Ok});
        return refusal->exitCode;
    }

    setErrorBoxPresenter([](const QString &caption, const QString &text) {
        showMessageBox(QApplication::activeWindow(), {caption, text, MessageIcon::Error, MessageButtons::Ok, true});
    });

    TFrmVellora window(environment);
    instance.OnSignal = [&window] { window.bringForward(); };
    TerminationSignals termination;
    termination.OnTerminate = [&window] { window.endSession(); };
    window.show();
    QApplication::exec();
    return ExitCode::kOk;
}
