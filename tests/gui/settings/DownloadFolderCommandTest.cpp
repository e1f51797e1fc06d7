// The download folder command with a real download running: the fake extractor and a stand-in
// converter are held at a gate (a named pipe) so that the folder changes while they run.
#include "settings/DownloadFolderCommand.h"

#include "download/FrmDownloading.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "settings/ConfigFile.h"
#include "settings/FrmDestinationFolder.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test starts from fresh folders, two FIFOs under the world root, and Old/ as the configured
// download folder. The picker, message box and shell handlers are replaced for the test and reset
// in TearDown.
class DownloadFolderCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        const AppFolders &folders = world.folders();
        extractorGate = world.root() + QStringLiteral("extractor-gate");
        converterGate = world.root() + QStringLiteral("converter-gate");
        // ASSERT stops the test when a pipe cannot be made, since both scripts rely on blocking
        // while they read from it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(extractorGate).constData(), 0600), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(converterGate).constData(), 0600), 0);
        // The script blocks on read until a line arrives at the extractor gate, then execs
        // FAKE_EXTRACTOR with its own arguments.
        writeTool(folders.applicationFolder + QStringLiteral("veraved.e32"),
                  "read go < \"" + QFile::encodeName(extractorGate) + "\"\nexec \"" FAKE_EXTRACTOR "\" \"$@\"\n");
        // The script at zedida.d32 blocks at the converter gate and then exits with status 1.
        writeTool(folders.applicationFolder + QStringLiteral("zedida.d32"),
                  "read go < \"" + QFile::encodeName(converterGate) + "\"\nexit 1\n");

        oldFolder = world.root() + QStringLiteral("Old/");
        newFolder = world.root() + QStringLiteral("New/");
        QDir().mkpath(oldFolder);
        QDir().mkpath(newFolder);
        // Old/ is stored as the configured folder; the first test deletes it to force the
        // fallback.
        ConfigFile(folders).EscribirArchivoConfig(SettingNames::kDownloadFolder, oldFolder);

        // The picker replies at once with whatever nextPick holds when the path bar is clicked, so
        // nextPick must be set before the click. Message boxes always answer Ok, and shell opens
        // always report success.
        setFolderPickerHandler([this](const QString &, const FolderPicked &reply) { reply(nextPick); });
        setMessageBoxHandler([](const MessageBoxRequest &) { return MessageAnswer::Ok; });
        setShellHandler([](const QUrl &) { return true; });

        menuItem = new QAction(QStringLiteral("Change Download Folder..."), &owner);
        downloadHost.folders = folders;
        downloadHost.text = [this](const QString &key) { return texts.text(key); };
        // As the main window does: the download window switches the menu item.
        downloadHost.setFolderChoiceEnabled = [this](bool enabled) { menuItem->setEnabled(enabled); };
        // The command host records the folder the command reports in downloadFolder and counts the
        // dialog's closings.
        commandHost = {&owner, menuItem, folders, texts,
                       [this](const QString &folder) { downloadFolder = folder; }, [this] { ++closings; }};
    }

    void TearDown() override
    {
        // window is a QPointer, so it is null when the download window has already been destroyed.
        if (window) {
            // A test that stopped early leaves its tools at their gates.
            EXPECT_TRUE(waitUntil(
                [this] {
                    // Both gates are tried on each poll because which script is blocked depends on
                    // where the test stopped; tryRelease returns false while no reader is there.
                    tryRelease(extractorGate);
                    tryRelease(converterGate);
                    return !window->running();
                },
                20000));
            delete window.data();
        }
        setFolderPickerHandler({});
        setMessageBoxHandler({});
        setShellHandler({});
    }

    static void writeTool(const QString &path, const QByteArray &body)
    {
        writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Lets a tool waiting at the gate go on; false when no tool has opened the gate yet.
    static bool tryRelease(const QString &gate)
    {
        // O_NONBLOCK makes open fail with ENXIO instead of blocking when no process has the FIFO
        // open for reading. That failure is how "no tool at the gate yet" is detected.
        const int fd = ::open(QFile::encodeName(gate).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The three bytes "go\n" give the script's read a complete line.
        const bool written = ::write(fd, "go\n", 3) == 3;
        ::close(fd);
        return written;
    }
    static void release(const QString &gate) { ASSERT_TRUE(waitUntil([&] { return tryRelease(gate); })); }

    // Starts a job into Old/ and returns once it runs. The tests pass a single video source with
    // no audio for Clip.mp4, and both sources for Clip.mkv, which is the case that reaches
    // assembly.
    void startDownload(const QString &fileName, const QString &audioSource, const QString &videoSource)
    {
        DownloadStart start;
        start.fileName = fileName;
        start.folder = oldFolder;
        start.sourceTag = QStringLiteral("YT");
        start.title = QStringLiteral("Clip");
        start.videoId = QStringLiteral("TypicalVid1");
        start.audioSource = audioSource;
        start.videoSource = videoSource;
        window = TFrmDownloading::startDownloadJob(start, downloadHost);
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([this] { return window->running(); }));
    }

    TFrmDestinationFolder *openDialogAndPick(const QString &folder)
    {
        // nextPick is set after the command returns but before the click, which is when the picker
        // handler reads it.
        TFrmDestinationFolder *dialog = runDownloadFolderCommand(commandHost);
        nextPick = folder;
        QTest::mouseClick(dialog->LblDestino, Qt::LeftButton);
        return dialog;
    }

    TestFolders world;
    LanguageTexts texts;
    QWidget owner;
    QAction *menuItem = nullptr;
    QString extractorGate;
    QString converterGate;
    QString oldFolder;
    QString newFolder;
    QString nextPick;
    QString downloadFolder;
    int closings = 0;
    DownloadWindowHost downloadHost;
    DownloadFolderCommandHost commandHost;
    QPointer<TFrmDownloading> window;
};

TEST_F(DownloadFolderCommand, OpensOnTheSettledFolderAndReportsItsClosing)
{
    // With Old/ gone, the command falls back to documentsFolder plus "Vellora Downloads/". It
    // creates that folder and reports it before the dialog shows.
    QDir(oldFolder).removeRecursively();

    QPointer<TFrmDestinationFolder> dialog = runDownloadFolderCommand(commandHost);

    const QString fallback = world.folders().documentsFolder + QStringLiteral("Vellora Downloads/");
    EXPECT_EQ(downloadFolder, fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_EQ(dialog->shownFolder(), folderForDisplay(fallback));
    EXPECT_TRUE(dialog->isModal());
    // A second run while the dialog is open returns the same dialog.
    EXPECT_EQ(runDownloadFolderCommand(commandHost), dialog.data()) << "one dialog at a time";
    dialog->BtnCancelar->click();
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // Cancelling closes the dialog, and the host hears of the closing exactly once.
    EXPECT_EQ(closings, 1);
}

TEST_F(DownloadFolderCommand, ConfirmingANewFolderDuringADownloadPutsTheFileThere)
{
    // An existing Clip.mp4 in New/ forces the moved download to take the name "Clip (1).mp4".
    writeFile(newFolder + QStringLiteral("Clip.mp4"), "an older clip");
    startDownload(QStringLiteral("Clip.mp4"), QString(), QStringLiteral("18"));

    TFrmDestinationFolder *dialog = openDialogAndPick(newFolder);
    // OK is clicked while the extractor is still held at its gate, so the folder changes in the
    // middle of the download.
    dialog->BtnAceptar->click();

    EXPECT_EQ(downloadFolder, newFolder);
    EXPECT_EQ(window->job().finalPath(), newFolder + QStringLiteral("Clip (1).mp4"));
    EXPECT_TRUE(window->Label1->toolTip().contains(folderForDisplay(newFolder)));
    release(extractorGate);
    ASSERT_TRUE(waitUntil([this] { return !window->running(); }, 20000));
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Done);
    EXPECT_TRUE(QFileInfo(newFolder + QStringLiteral("Clip (1).mp4")).isFile());
    // The older clip is left untouched, and nothing is written to Old/.
    EXPECT_EQ(readFile(newFolder + QStringLiteral("Clip.mp4")), QByteArray("an older clip"));
    EXPECT_FALSE(QFileInfo::exists(oldFolder + QStringLiteral("Clip.mp4")));
}

TEST_F(DownloadFolderCommand, OkIsDisabledWhileTheDownloadIsAssembled)
{
    startDownload(QStringLiteral("Clip.mkv"), QStringLiteral("140"), QStringLiteral("137"));
    QPointer<TFrmDestinationFolder> dialog = openDialogAndPick(newFolder);
    EXPECT_TRUE(dialog->BtnAceptar->isEnabled());

    release(extractorGate);
    // Once the extractor is released, the job reaches assembly and blocks at the converter gate.
    ASSERT_TRUE(waitUntil([this] { return window->assembling(); }, 20000));
    EXPECT_FALSE(dialog->BtnAceptar->isEnabled());
    EXPECT_FALSE(menuItem->isEnabled());
    // Calling the slot directly goes around the disabled button; the dialog stays open and the
    // folder stays Old/.
    dialog->BtnAceptarClick();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(downloadFolder, oldFolder);

    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    dialog = runDownloadFolderCommand(commandHost);
    EXPECT_FALSE(dialog->BtnAceptar->isEnabled()) << "a dialog opened during assembly starts so";

    // Releasing the converter ends the run, which enables OK and the menu item again.
    release(converterGate);
    ASSERT_TRUE(waitUntil([this] { return !window->running(); }, 20000));
    EXPECT_TRUE(dialog->BtnAceptar->isEnabled());
    EXPECT_TRUE(menuItem->isEnabled());
    dialog->reject();
}

} // namespace
