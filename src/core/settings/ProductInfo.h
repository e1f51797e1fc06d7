#pragma once

#include <QString>

namespace ProductInfo {
inline const QString kName = QStringLiteral("Vellora");
inline const QString kVersion = QStringLiteral("20.1.1.119");
inline const QString kYear = QStringLiteral("2025");
// The licence of Vellora's own code, as an SPDX identifier; the package's copyright file and the
// software-centre metadata name the same one.
inline const QString kLicence = QStringLiteral("GPL-3.0-or-later");
inline const QString kCaption = kName + u' ' + kYear + QStringLiteral(" v") + kVersion;
// The name of the desktop entry, under which launchers and the desktop know the application.
inline const QString kDesktopFileId = QStringLiteral("com.quenfield.Vellora");
}
