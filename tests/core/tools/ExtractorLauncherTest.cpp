#include "app/Analysis.h"
#include "devsupport/LoopbackHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"
#include "tools/ToolDiscovery.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The application's analysis through the launcher it ships, with a data home and a PATH of the
// test's own: each stand-in extractor notes who it is, the PATH it was given and its arguments,
// then answers as the fake extractor does.
class LauncherWorld : public ::testing::Test {
protected:
    LauncherWorld()
        : dataHome(world.root().toUtf8() + "data"),
          path((world.root() + u"bin:"_qs).toUtf8() + qgetenv("PATH"))
    {
        server.route("/watch", {200, "<meta name=\"title\" content=\"Fish\">\n"});
        sites = SiteAddresses::standard();
        sites.watchBase = server.base();
        sites.imageBase = server.base();
        placeExtractor(world.root() + u"bin/yt-dlp"_qs, "system", "2023.03.04");
    }

    QString toolsFolder() const { return world.root() + u"data/Quenfield/Vellora/tools/"_qs; }
    QString record() const { return world.root() + u"record.txt"_qs; }

    void placeExtractor(const QString &file, const QByteArray &who, const QByteArray &version)
    {
        writeFile(file, "#!/bin/sh\n"
                        "if [ \"$1\" = --version ]; then echo " + version + "; exit 0; fi\n"
                        "{ echo " + who + "; echo \"$PATH\"; printf '%s\\n' \"$@\"; } > '" + record().toUtf8() + "'\n"
                        "exec '" FAKE_EXTRACTOR "' \"$@\"\n");
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Runs one analysis through the shipped launcher; the record's lines: who ran, PATH, arguments.
    QStringList analyse(const ExtractorOptions &options = {})
    {
        QFile::remove(record());
        Analysis analysis(world.folders(), sites);
        analysis.Text = [](const QString &key) { return key; };
        analysis.ExtractorPath = [] { return QStringLiteral(VELLORA_APP_DIR "/veraved.e32"); };
        analysis.ExtractorCommandOptions = options;
        std::optional<AnalysisOutcome> outcome;
        analysis.OnFinished = [&outcome](Analysis *, const AnalysisOutcome &ended) { outcome = ended; };
        analysis.Start({VideoRef::kMainService, u"TypicalVid1"_qs});
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 30000));
        EXPECT_TRUE(outcome && outcome->success);
        return QString::fromUtf8(readFile(record())).split(u'\n', Qt::SkipEmptyParts);
    }

    ToolsReport discovered()
    {
        ToolDiscovery discovery;
        std::optional<ToolsReport> report;
        discovery.OnFinished = [&report](ToolDiscovery *, const ToolsReport &found) { report = found; };
        discovery.Start({toolsFolder(), world.root() + u"bin"_qs, world.root() + u"versions.txt"_qs});
        EXPECT_TRUE(waitUntil([&] { return report.has_value(); }, 30000));
        return report.value_or(ToolsReport{});
    }

    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;
    QByteArray dataHome;
    QByteArray path;
    ScopedEnvironment dataHomeValue{"XDG_DATA_HOME", dataHome};
    ScopedEnvironment pathValue{"PATH", path};
};

TEST_F(LauncherWorld, RunsTheManagedExtractorWhenItIsUsableAndTheSystemOneOtherwise)
{
    QStringList ran = analyse();
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_EQ(ran.at(0), u"system"_qs);
    EXPECT_EQ(ran.at(1).toUtf8(), path); // an empty tools folder changes nothing

    placeExtractor(toolsFolder() + u"yt-dlp"_qs, "managed", "2025.12.01");
    ran = analyse();
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_EQ(ran.at(0), u"managed"_qs);
    EXPECT_EQ(ran.at(1).toUtf8(), path); // no runtime, nothing put first on PATH

    // A managed deno puts its folder, and only that, first on PATH.
    writeFile(toolsFolder() + u"runtime/deno"_qs, "#!/bin/sh\necho deno 2.4.0\n");
    QFile::setPermissions(toolsFolder() + u"runtime/deno"_qs, QFile::ReadOwner | QFile::ExeOwner);
    ran = analyse();
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_EQ(ran.at(1).toUtf8(), toolsFolder().toUtf8() + "runtime:" + path);

    // A file that is not executable, or a link, is not run.
    QFile::setPermissions(toolsFolder() + u"yt-dlp"_qs, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(analyse().value(0), u"system"_qs);
    QFile::remove(toolsFolder() + u"yt-dlp"_qs);
    placeExtractor(world.root() + u"elsewhere/yt-dlp"_qs, "linked", "2025.12.01");
    ASSERT_TRUE(QFile::link(world.root() + u"elsewhere/yt-dlp"_qs, toolsFolder() + u"yt-dlp"_qs));
    EXPECT_EQ(analyse().value(0), u"system"_qs);
}

TEST_F(LauncherWorld, ALinkedToolsFolderIsNotUsed)
{
    placeExtractor(world.root() + u"elsewhere/yt-dlp"_qs, "linked", "2025.12.01");
    QDir().mkpath(world.root() + u"data/Quenfield/Vellora"_qs);
    ASSERT_TRUE(QFile::link(world.root() + u"elsewhere"_qs, world.root() + u"data/Quenfield/Vellora/tools"_qs));
    const QStringList ran = analyse();
    EXPECT_EQ(ran.value(0), u"system"_qs);
    EXPECT_EQ(ran.value(1).toUtf8(), path);
}

// The extractor deprecated the two manifest options in its release of 2025.09.23; from then on the
// probe names the skip through --extractor-args, and before it the line stays as it always was.
TEST_F(LauncherWorld, ProbeOptionsFollowTheDiscoveredExtractorVersion)
{
    const QStringList oldLine{u"--no-cache-dir"_qs, u"--no-warnings"_qs, u"--no-progress"_qs, u"--quiet"_qs,
                              u"--list-formats"_qs, watchUrl(sites, u"TypicalVid1"_qs),
                              u"--youtube-skip-dash-manifest"_qs, u"--youtube-skip-hls-manifest"_qs,
                              u"--no-check-certificate"_qs};
    QStringList newLine = oldLine.mid(0, 6);
    newLine << u"--extractor-args"_qs << u"youtube:skip=dash,hls"_qs << u"--no-check-certificate"_qs;

    const struct {
        QByteArray version;
        QStringList arguments;
    } cases[] = {{"2025.09.22", oldLine}, {"2025.09.23", newLine}, {"2025.10.01.1", newLine}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.constData());
        placeExtractor(toolsFolder() + u"yt-dlp"_qs, "managed", c.version);
        const ToolsReport report = discovered();
        EXPECT_EQ(report.extractor.version, QString::fromLatin1(c.version));
        const QStringList ran = analyse(report.extractorOptions());
        ASSERT_GT(ran.size(), 2);
        EXPECT_EQ(ran.at(0), u"managed"_qs);
        EXPECT_EQ(ran.mid(2), c.arguments);
    }
}

} // namespace
