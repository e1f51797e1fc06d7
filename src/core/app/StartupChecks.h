#pragma once

#include "platform/AppFolders.h"

#include <QString>

#include <optional>

// Exit codes of the process; every refusal ends the start with one of them.
namespace ExitCode {
inline constexpr int kOk = 0;
inline constexpr int kUnsupportedSystem = 1;
inline constexpr int kInstanceLockFailed = 2;
inline constexpr int kAnotherInstance = 3;
inline constexpr int kConverterMissing = 5;
inline constexpr int kConverterCorrupt = 6;
inline constexpr int kExtractorMissing = 7;
inline constexpr int kExtractorCorrupt = 8;
inline constexpr int kEnglishMissing = 9;
inline constexpr int kSpanishMissing = 10;
}

enum class OsCheckOutcome { Unsupported, NeedsServicePack, Supported };

// Major, minor and build written one after the other in decimal and read as one number:
// Windows 7 SP1 (6.1.7601) is 617601, the first number that passes.
OsCheckOutcome checkOperatingSystem(unsigned major, unsigned minor, unsigned build);

namespace StartupTexts {
inline const QString kUnsupportedText =
    QStringLiteral("Vellora requires Windows 7 Service Pack 1 (SP1) or higher to run.");
inline const QString kUnsupportedCaption = QStringLiteral("Operating system not supported");
inline const QString kServicePackCaption = QStringLiteral("Additional components required");
inline const QString kServicePackText = QStringLiteral(
    "Vellora requires the following components installed on Windows 7 to run:\n\n"
    "- Service Pack 1 (SP1)\n- Update KB2999226\n- Update KB3126587\n\n"
    "Do you want to visit the official Microsoft page and download it manually?");
inline const QString kInstanceLockText = QStringLiteral("Error creating application mutex");
inline const QString kErrorCaption = QStringLiteral("Error");
inline const QString kComponentCaption = QStringLiteral("Vellora");
}

struct ComponentDigests {
    QString converter;
    QString extractor;

    // The digests of the launchers this build ships.
    static ComponentDigests shipped();
};

struct StartupRefusal {
    int exitCode = 0;
    QString message;
};

// The message naming the application folder when a component is missing or altered.
QString componentMissingMessage(const QString &applicationFolder);
QString componentCorruptMessage(const QString &applicationFolder);

// The two tools, then the two language files, in this order; the first failure is the answer.
// A file that exists but cannot be read counts as altered.
std::optional<StartupRefusal> checkComponents(const AppFolders &folders, const ComponentDigests &digests);

// The same test for one tool at the moment of use.
std::optional<StartupRefusal> checkConverter(const AppFolders &folders, const ComponentDigests &digests);
std::optional<StartupRefusal> checkExtractor(const AppFolders &folders, const ComponentDigests &digests);

inline const QString kConverterFileName = QStringLiteral("zedida.d32");
inline const QString kExtractorFileName = QStringLiteral("veraved.e32");
