/*
 * Checks explainFailure, which turns a Diagnosis (its cause plus the run's last line) and a
 * FixContext into the cause and fix sentences of a LanguageTexts. The texts are loaded from the
 * language files shipped in the application folder, so the expected sentences follow those files
 * word for word. The tests cover three FixContext fields: the extractor version, the installed
 * JavaScript runtime and a third field, a browser name whose sign-in was used. In the cases
 * checked, these change the fix sentence but leave the cause sentence unchanged.
 */
#include "diagnosis/FailureTexts.h"

#include "settings/LanguageFiles.h"

#include <gtest/gtest.h>

namespace {

// Loads a shipped file from VELLORA_APP_DIR/Languages; a failed load only records a failed
// expectation, and the texts are returned regardless.
LanguageTexts shipped(const char *file)
{
    LanguageTexts texts;
    EXPECT_TRUE(texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/") + QLatin1StringView(file)));
    return texts;
}

TEST(FailureTexts, CauseAndFixFromTheLanguageFile)
{
    const LanguageTexts english = shipped("English.txt");
    const FailureExplanation offline = explainFailure({FailureCause::Offline, u"x"_qs}, {}, english);
    EXPECT_EQ(offline.cause, u"Cause: the video site could not be reached."_qs);
    EXPECT_EQ(offline.fix, u"Check your internet connection, then try again."_qs);

    // The same cause, read from another language file, gives that file's sentence.
    const FailureExplanation spanish = explainFailure({FailureCause::Offline, u"x"_qs}, {}, shipped("Spanish.txt"));
    EXPECT_EQ(spanish.cause, u"Causa: no se pudo conectar con el sitio de videos."_qs);
}

TEST(FailureTexts, UnknownShowsTheRunsLastLine)
{
    const FailureExplanation unknown = explainFailure(
        {FailureCause::Unknown, u"unable to download video data: HTTP Error 500: Internal Server Error"_qs},
        {u"2023.03.04"_qs, {}}, shipped("English.txt"));
    // An unknown cause quotes the run's last line after the "Cause: " prefix.
    EXPECT_EQ(unknown.cause, u"Cause: unable to download video data: HTTP Error 500: Internal Server Error"_qs);
    // The fix for an unknown cause mentions the extractor version in use.
    EXPECT_TRUE(unknown.fix.contains(u"2023.03.04"_qs)) << qPrintable(unknown.fix);

    // With no last line there is nothing to quote, so both sentences come back empty.
    const FailureExplanation silent = explainFailure({FailureCause::Unknown, {}}, {}, shipped("English.txt"));
    EXPECT_TRUE(silent.cause.isEmpty());
    EXPECT_TRUE(silent.fix.isEmpty());
}

TEST(FailureTexts, FixNamesWhatToInstallAndTheVersionInUse)
{
    const LanguageTexts english = shipped("English.txt");
    const Diagnosis outdated{FailureCause::ExtractorOutdated, {}};
    EXPECT_EQ(explainFailure(outdated, {u"2023.03.04"_qs, {}}, english).fix,
              u"Update yt-dlp (in use: 2023.03.04) in Options > Extractor and tools..., then try again."_qs);
    // Without a version, the fix says "unknown version" rather than leaving a gap.
    EXPECT_EQ(explainFailure(outdated, {}, english).fix, 
              u"Update yt-dlp (in use: unknown version) in Options > Extractor and tools..., then try again."_qs);

    const Diagnosis noRuntime{FailureCause::JsRuntimeMissing, {}};
    EXPECT_EQ(explainFailure(noRuntime, {u"2025.11.12"_qs, {}}, english).fix,
              u"Install a JavaScript runtime and update yt-dlp (in use: 2025.11.12) in Options > Extractor and tools..."_qs);
    // Whether a runtime is installed changes the fix alone.
    const FailureExplanation unused = explainFailure(noRuntime, {u"2025.11.12"_qs, u"node"_qs}, english);
    // When a runtime is installed, the fix names it and asks only for the extractor update.
    EXPECT_EQ(unused.fix, u"node is installed; update yt-dlp (in use: 2025.11.12) in Options > Extractor and tools... so "
                          "that it uses it."_qs);
    EXPECT_EQ(unused.cause, explainFailure(noRuntime, {}, english).cause);

    const FailureExplanation unknownOption = explainFailure({FailureCause::UnknownOption, {}}, {}, english);
    // This fix carries no "(in use: ...)" part, unlike the outdated-extractor fix given the same
    // empty context.
    EXPECT_EQ(unknownOption.fix, u"Update yt-dlp in Options > Extractor and tools..., then try again."_qs);
}

// The causes a sign-in may remove send the user to the sign-in; with a sign-in already used, its
// session is the suspect.
TEST(FailureTexts, SignInFixesNameTheOptionOrTheExpiredSession)
{
    for (const char *file : {"English.txt", "Spanish.txt"}) {
        const LanguageTexts texts = shipped(file);
        // Where each language file places the sign-in option, which the fixes must point to.
        const QString place = QString::fromUtf8(file) == u"English.txt"_qs
            ? u"Download options > Sign in through a browser"_qs
            : u"Opciones de descarga > Iniciar sesión mediante un navegador"_qs;
        for (FailureCause cause : {FailureCause::BotCheck, FailureCause::AgeRestricted, FailureCause::Private,
                                   FailureCause::LoginRequired}) {
            const Diagnosis diagnosis{cause, u"x"_qs};
            EXPECT_TRUE(explainFailure(diagnosis, {}, texts).fix.contains(place)) << failureCauseKey(cause).toStdString();
            // The third context field holds the browser whose session was used; the fix then names
            // that browser instead of the sign-in option.
            const QString expired = explainFailure(diagnosis, {{}, {}, u"Firefox"_qs}, texts).fix;
            EXPECT_TRUE(expired.contains(u"Firefox"_qs)) << expired.toStdString();
            EXPECT_FALSE(expired.contains(place));
        }
        const FailureExplanation unreadable =
            explainFailure({FailureCause::CookiesUnreadable, u"x"_qs}, {{}, {}, u"Firefox"_qs}, texts);
        EXPECT_FALSE(unreadable.cause.isEmpty());
        // The fix for unreadable cookies names the package to install.
        EXPECT_TRUE(unreadable.fix.contains(u"python3-secretstorage"_qs));
    }
    const LanguageTexts english = shipped("English.txt");
    EXPECT_EQ(explainFailure({FailureCause::BotCheck, u"x"_qs}, {{}, {}, u"Firefox"_qs}, english).fix,
              u"Your session in Firefox may have expired: open the video in that browser, then try again."_qs);
    // The browser field leaves fixes unrelated to sign-in unchanged, as shown for the offline
    // cause.
    EXPECT_EQ(explainFailure({FailureCause::Offline, u"x"_qs}, {{}, {}, u"Firefox"_qs}, english).fix,
              explainFailure({FailureCause::Offline, u"x"_qs}, {}, english).fix);
}

} // namespace
