/*
 * Backup, import and clean are each called straight on HistoryCommands, and the test then checks
 * what they left behind. That means the history file, the thumbnail folders, the requests the
 * dialogs received and the messages passed to OnShowMessage. Cleaning opens a TFrmHistorial as a
 * child of the fixture's widget, which the tests find, tick and click. Dialog and message-box
 * answers come from handlers that live for the whole process, so TearDown removes them before the
 * fixture they capture is destroyed.
 */
#include "history/HistoryCommands.h"

#include "history/FrmHistorial.h"
#include "history/HistoryBackup.h"
#include "history/HistoryStore.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "settings/LanguageKeys.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One call to OnShowMessage. kind holds the int passed with the text: the tests expect 1 for the
// empty-history notices and 2 for failures. The defaulted == lets whole QList<Shown> values be
// compared.
struct Shown {
    QString text;
    int kind = 0;
    friend bool operator==(const Shown &, const Shown &) = default;
};

// The commands on a plain window, with the language texts standing for their keys, and every
// file dialog and message box answered by the test.
class HistoryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backup and import dialogs start in the documents folder, so it must exist before any
        // command runs.
        QDir().mkpath(world.folders().documentsFolder);
        // The filter keys return a two-part "label|pattern" text, which lets the backup test check
        // that only the part before the bar reaches the dialog. Every other key comes back as
        // "<key>", so an assertion shows which key a command used.
        commands.Text = [](const QString &key) {
            if (key == Key::FrmVellora_SaveDialog1_Filter || key == Key::FrmVellora_OpenDialog1_Filter)
                return u"Vellora History Backup (*.vlhist)|*.vlhist"_qs;
            return u"<"_qs + key + u'>';
        };
        commands.OnShowMessage = [this](const QString &text, int kind) { messages.append({text, kind}); };
        commands.OnHideDropDown = [this] { ++dropDownHidden; };
        commands.CurrentVideoId = [this] { return currentVideoId; };
        commands.OnCleanDialogClosed = [this] { ++cleanDialogClosed; };
        // Every request is recorded. With no fileAnswer set, the empty string returned counts as a
        // cancelled dialog.
        setFileDialogHandler([this](const FileDialogRequest &request) {
            fileRequests.append(request);
            return fileAnswer ? fileAnswer(request) : QString();
        });
        // Every message box is answered with the current value of answer, which is Yes unless a
        // test changes it.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            questions.append(request);
            return answer;
        });
    }
    // The handlers capture this fixture, so they must be cleared before it is destroyed; otherwise
    // a later dialog would call into a dead object.
    void TearDown() override
    {
        setFileDialogHandler({});
        setMessageBoxHandler({});
    }

    QString history() const { return HistoryStore(world.folders()).path(); }
    QString thumb(const QString &id) const { return world.folders().thumbnailFolder + id + u".jpg"_qs; }
    QString appThumb(const QString &id) const { return world.folders().applicationThumbnailFolder + id + u".jpg"_qs; }
    // The clean command parents its dialog to window, so a child search finds it; it returns null
    // once the dialog is deleted.
    TFrmHistorial *cleanDialog() const { return window.findChild<TFrmHistorial *>(); }

    // Declaration order matters: world and window must be built before commands, which takes their
    // folders and address. Members are destroyed in reverse, so commands goes before window.
    TestFolders world;
    QWidget window;
    HistoryCommands commands{world.folders(), &window};
    QList<Shown> messages;
    QList<FileDialogRequest> fileRequests;
    QList<MessageBoxRequest> questions;
    std::function<QString(const FileDialogRequest &)> fileAnswer;
    MessageAnswer answer = MessageAnswer::Yes;
    QString currentVideoId;
    int dropDownHidden = 0;
    int cleanDialogClosed = 0;
};

// The file starts with a line without ">" and a blank line, then 35 entries from id35 down to id1.
// The backup keeps only the first 30 entries, id35 to id6, and drops the two other lines.
TEST_F(HistoryCommandsTest, BackupOfAMessyHistoryWritesTheRepairedFileUnderTheDatedName)
{
    QStringList lines;
    for (int i = 35; i >= 1; --i)
        lines.append(QStringLiteral("id%1>Title %1").arg(i));
    writeFile(history(), "no marker\n \n" + lines.join(u'\n').toUtf8());
    // Accepting the offered name writes the backup into the documents folder under the dated name.
    fileAnswer = [](const FileDialogRequest &request) { return request.fileName; };

    commands.MnuRespaldarHistorialClick();

    ASSERT_EQ(fileRequests.size(), 1);
    const FileDialogRequest &asked = fileRequests.first();
    const QString dated = u"Vellora History "_qs + QDate::currentDate().toString(u"yyyy-MM-dd"_qs) + u".vlhist"_qs;
    EXPECT_EQ(asked.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(asked.fileName, world.folders().documentsFolder + dated);
    EXPECT_EQ(asked.folder, world.folders().documentsFolder);
    EXPECT_EQ(asked.defaultSuffix, u"vlhist"_qs);
    EXPECT_EQ(asked.title, u"<FrmVellora_SaveDialog1_Title>"_qs);
    // The "label|pattern" filter from Text arrives cut at the bar.
    EXPECT_EQ(asked.filter, u"Vellora History Backup (*.vlhist)"_qs);
    EXPECT_EQ(readFile(world.folders().documentsFolder + dated), textFileOf(lines.mid(0, 30)));
    EXPECT_TRUE(messages.isEmpty());
    // Backing up also closes the history drop-down, even though it shows no message.
    EXPECT_EQ(dropDownHidden, 1);
}

// The first backup goes to a folder the test chose. The second dialog must open in that folder,
// and its target folder does not exist, so the write fails.
TEST_F(HistoryCommandsTest, BackupStartsWhereTheLastOneWentAndWarnsWhenItFails)
{
    HistoryStore(world.folders()).AgregarEnHistorial(u"id1"_qs, u"One"_qs);
    const QString elsewhere = world.root() + u"backups/"_qs;
    QDir().mkpath(elsewhere);
    fileAnswer = [&](const FileDialogRequest &) { return elsewhere + u"mine.vlhist"_qs; };
    commands.MnuRespaldarHistorialClick();
    EXPECT_EQ(readFile(elsewhere + u"mine.vlhist"_qs), textFileOf({u"id1>One"_qs}));

    fileAnswer = [&](const FileDialogRequest &) { return world.root() + u"missing folder/x.vlhist"_qs; };
    commands.MnuRespaldarHistorialClick();
    ASSERT_EQ(fileRequests.size(), 2);
    EXPECT_EQ(fileRequests.at(1).folder, elsewhere);
    // Kind 2 is the failure kind. The message is the only sign of the failed write.
    EXPECT_EQ(messages, (QList<Shown>{{u"<ErrorRespaldandoHistorial>"_qs, 2}}));
}

TEST_F(HistoryCommandsTest, BackupOfAnEmptyHistoryShowsItsMessage)
{
    // Both a missing file and a file with no entry line count as empty: no dialog opens and kind 1
    // is shown. A null content skips the write, so the first pass has no file at all.
    for (const QByteArray &content : {QByteArray(), QByteArray("no marker\n")}) {
        messages.clear();
        if (!content.isNull())
            writeFile(history(), content);
        commands.MnuRespaldarHistorialClick();
        EXPECT_TRUE(fileRequests.isEmpty());
        EXPECT_EQ(messages, (QList<Shown>{{u"<MessagePanel_HistorialVacio>"_qs, 1}}));
    }
}

// The import is confirmed with the default Yes, so the chosen file replaces the history byte for
// byte.
TEST_F(HistoryCommandsTest, ImportAsksThenReplacesTheHistory)
{
    HistoryStore(world.folders()).AgregarEnHistorial(u"old"_qs, u"Old"_qs);
    const QString source = world.root() + u"saved/backup.vlhist"_qs;
    writeFile(source, "new1>New one\nnew2>New two\n");
    fileAnswer = [&](const FileDialogRequest &) { return source; };

    commands.MnuImportarHistorialClick();

    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests.first().kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(fileRequests.first().folder, world.folders().documentsFolder);
    // Unlike backup, the open dialog offers no file name.
    EXPECT_TRUE(fileRequests.first().fileName.isEmpty());
    EXPECT_EQ(fileRequests.first().title, u"<FrmVellora_OpenDialog1_Title>"_qs);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().caption, u"<MessageBox_Confirmation_Caption>"_qs);
    EXPECT_EQ(questions.first().text, u"<MessageBox_ImportarHistorial_Text>"_qs);
    EXPECT_EQ(questions.first().icon, MessageIcon::Question);
    EXPECT_EQ(questions.first().buttons, MessageButtons::YesNo);
    EXPECT_EQ(readFile(history()), QByteArray("new1>New one\nnew2>New two\n"));
    // The folder of the imported file is remembered, with a trailing slash, for the next open
    // dialog.
    EXPECT_EQ(commands.openDialogFolder, world.root() + u"saved/"_qs);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HistoryCommandsTest, ImportAnsweredNoOrCancelledKeepsTheHistory)
{
    HistoryStore(world.folders()).AgregarEnHistorial(u"old"_qs, u"Old"_qs);
    const QByteArray before = readFile(history());
    const QString source = world.root() + u"backup.vlhist"_qs;
    writeFile(source, "new>New\n");

    // No fileAnswer is set yet, so the dialog is cancelled and no confirmation is asked.
    commands.MnuImportarHistorialClick();
    EXPECT_TRUE(questions.isEmpty());

    answer = MessageAnswer::No;
    fileAnswer = [&](const FileDialogRequest &) { return source; };
    commands.MnuImportarHistorialClick();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(readFile(history()), before);
    EXPECT_TRUE(messages.isEmpty());
}

// Each source here is refused before it is read into the history: an endless device, a named pipe,
// a folder and a 10 MiB file. Each one shows the import error with kind 2 and leaves the history
// file unchanged.
TEST_F(HistoryCommandsTest, ImportRefusesWhatIsNoSmallRegularFile)
{
    HistoryStore(world.folders()).AgregarEnHistorial(u"old"_qs, u"Old"_qs);
    const QByteArray before = readFile(history());
    const QString fifo = world.root() + u"pipe.vlhist"_qs;
    // The mkfifo call needs the path in the file-system encoding; 0600 makes the pipe readable and
    // writable by the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = world.root() + u"folder.vlhist"_qs;
    QDir().mkpath(folder);
    const QString huge = world.root() + u"huge.vlhist"_qs;
    writeFile(huge, QByteArray(10 * 1024 * 1024, '\n'));

    for (const QString &source : {u"/dev/zero"_qs, fifo, folder, huge}) {
        SCOPED_TRACE(qPrintable(source));
        messages.clear();
        fileAnswer = [&](const FileDialogRequest &) { return source; };
        commands.MnuImportarHistorialClick();
        EXPECT_EQ(messages, (QList<Shown>{{u"<MessagePanel_ErrorImportandoHistorial>"_qs, 2}}));
        EXPECT_EQ(readFile(history()), before);
    }
}

TEST_F(HistoryCommandsTest, CleanDialogOpensWithEveryRowTickedAndItsTexts)
{
    // The titles test trimming, a title longer than 70 characters, control and direction
    // characters, and a very long title.
    writeFile(history(), textFileOf({u"id1>  One  "_qs, u"id2>"_qs + QString(70, u'x'), u"id3>Bell\a and\u202Ereversed"_qs,
                                 u"id4>"_qs + QString(5000, u'y')}));
    commands.MnuLimpiarHistorialClick();
    TFrmHistorial *dialog = cleanDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->size(), QSize(450, 260));
    EXPECT_EQ(dialog->windowTitle(), u"<FrmHistorial_Caption>"_qs);
    EXPECT_EQ(dialog->Label1->text(), u"<FrmHistorial_Label1_Caption>"_qs);
    EXPECT_EQ(dialog->BtnLimpiar->text(), u"<BtnLimpiar_Caption>"_qs);
    EXPECT_EQ(dialog->BtnCancelar->text(), u"<BtnCancelar_Caption>"_qs);
    // Unlike the other texts, the menu captions come out in English rather than as "<key>", so
    // they are not taken from Text.
    EXPECT_EQ(dialog->MnuChequearTodos->text(), u"Check All"_qs);
    EXPECT_EQ(dialog->MnuChequearNada->text(), u"Uncheck All"_qs);
    ASSERT_EQ(dialog->LstHistorial->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog->LstHistorial->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->LstHistorial->item(0)->text(), u"One"_qs);
    EXPECT_EQ(dialog->LstHistorial->item(1)->text(), QString(70, u'x'));
    // Each control or format character becomes one blank. The bell before " and" gives two blanks,
    // and the reversing mark gives the single blank before "reversed".
    EXPECT_EQ(dialog->LstHistorial->item(2)->text(), u"Bell  and reversed"_qs);
    // The 5000-character title is cut to fewer than 400 characters.
    EXPECT_LT(dialog->LstHistorial->item(3)->text().size(), 400);
    EXPECT_TRUE(dialog->BtnLimpiar->isEnabled());
    // reject closes the modal dialog so that it does not outlive the test.
    dialog->reject();
}

// All five rows start ticked, and unticking rows 1 and 3 keeps id2 and id4. id5 is ticked, but it
// is the current video, so its entry goes while both of its thumbnails stay. Only id1 and id3 lose
// their thumbnails.
TEST_F(HistoryCommandsTest, CleanKeepsUntickedRowsAndDeletesOnlyTickedThumbnails)
{
    writeFile(history(), textFileOf({u"id1>One"_qs, u"id2>  Two  "_qs, u"id3>Three"_qs, u"id4>Four"_qs, u"id5>Five"_qs}));
    for (const QString &id : {u"id1"_qs, u"id2"_qs, u"id3"_qs, u"id4"_qs, u"id5"_qs}) {
        writeFile(thumb(id), "jpeg");
        writeFile(appThumb(id), "jpeg");
    }
    currentVideoId = u"id5"_qs;
    commands.MnuLimpiarHistorialClick();
    // QPointer turns null once the dialog deletes itself after cleaning, which a raw pointer could
    // not show.
    QPointer<TFrmHistorial> dialog = cleanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->LstHistorial->item(1)->setCheckState(Qt::Unchecked);
    dialog->LstHistorial->item(3)->setCheckState(Qt::Unchecked);

    QTest::mouseClick(dialog->BtnLimpiar, Qt::LeftButton);

    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().text, u"<MessageBox_LimpiarHistorial_Text>"_qs);
    EXPECT_EQ(questions.first().caption, u"<MessageBox_Confirmation_Caption>"_qs);
    // The kept rows are written back trimmed: "  Two  " becomes "Two".
    EXPECT_EQ(readFile(history()), textFileOf({u"id2>Two"_qs, u"id4>Four"_qs}));
    for (const QString &id : {u"id1"_qs, u"id3"_qs}) {
        EXPECT_FALSE(QFileInfo::exists(thumb(id))) << qPrintable(id);
        EXPECT_FALSE(QFileInfo::exists(appThumb(id))) << qPrintable(id);
    }
    for (const QString &id : {u"id2"_qs, u"id4"_qs, u"id5"_qs}) {
        EXPECT_TRUE(QFileInfo::exists(thumb(id))) << qPrintable(id);
        EXPECT_TRUE(QFileInfo::exists(appThumb(id))) << qPrintable(id);
    }
    // The dialog is deleted later, not at once, so the test waits for the event loop.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(cleanDialogClosed, 1);
}

// When every row is ticked and confirmed, the history file is deleted instead of being left empty.
TEST_F(HistoryCommandsTest, CleaningEverythingDeletesTheFile)
{
    writeFile(history(), textFileOf({u"id1>One"_qs, u"id2>Two"_qs}));
    commands.MnuLimpiarHistorialClick();
    ASSERT_NE(cleanDialog(), nullptr);
    cleanDialog()->BtnLimpiar->click();
    EXPECT_FALSE(QFileInfo::exists(history()));
}

// In turn, a No answer, Escape and Cancel each leave the history and thumbnails untouched.
TEST_F(HistoryCommandsTest, EscapeCancelAndNoChangeNothing)
{
    const QByteArray before = textFileOf({u"id1>One"_qs, u"id2>Two"_qs});
    writeFile(history(), before);
    writeFile(thumb(u"id1"_qs), "jpeg");

    commands.MnuLimpiarHistorialClick();
    QPointer<TFrmHistorial> dialog = cleanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->LstHistorial->item(1)->setCheckState(Qt::Unchecked);
    answer = MessageAnswer::No;
    dialog->BtnLimpiar->click();
    // After a No, the dialog stays open with its ticks as they were, so the user can change them
    // and try again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->LstHistorial->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->LstHistorial->item(1)->checkState(), Qt::Unchecked);

    // Escape closes the dialog the same way a cancel does and fires OnCleanDialogClosed once.
    QTest::keyClick(dialog->LstHistorial, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(cleanDialogClosed, 1);

    commands.MnuLimpiarHistorialClick();
    dialog = cleanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->BtnCancelar->click();
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    EXPECT_EQ(readFile(history()), before);
    EXPECT_TRUE(QFileInfo::exists(thumb(u"id1"_qs)));
}

// The clean button is enabled only while at least one row is ticked, whether ticks come from the
// menu actions or from single items.
TEST_F(HistoryCommandsTest, CheckAllAndNoneSwitchTheCleanButton)
{
    writeFile(history(), textFileOf({u"id1>One"_qs, u"id2>Two"_qs}));
    commands.MnuLimpiarHistorialClick();
    TFrmHistorial *dialog = cleanDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->MnuChequearNada->trigger();
    EXPECT_FALSE(dialog->BtnLimpiar->isEnabled());
    EXPECT_EQ(dialog->LstHistorial->item(0)->checkState(), Qt::Unchecked);
    dialog->LstHistorial->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog->BtnLimpiar->isEnabled());
    dialog->LstHistorial->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dialog->BtnLimpiar->isEnabled());
    dialog->MnuChequearTodos->trigger();
    EXPECT_TRUE(dialog->BtnLimpiar->isEnabled());
    EXPECT_EQ(dialog->LstHistorial->item(1)->checkState(), Qt::Checked);
    dialog->reject();
}

// With no history, no dialog opens. The notice is a fixed English text, not a "<key>" from Text,
// and has kind 1.
TEST_F(HistoryCommandsTest, CleanOfAnEmptyHistoryShowsTheFixedMessage)
{
    commands.MnuLimpiarHistorialClick();
    EXPECT_EQ(cleanDialog(), nullptr);
    EXPECT_EQ(messages, (QList<Shown>{{u"The History is empty."_qs, 1}}));
}

// An imported history names ids that would lead out of the thumbnail folders; cleaning them
// away deletes nothing there or anywhere else.
TEST_F(HistoryCommandsTest, HostileImportedIdsDeleteNothingOutsideTheThumbnailFolders)
{
    // One file sits at the test root and one in the user data folder. Neither is a thumbnail, and
    // both must survive.
    const QString victim = world.root() + u"x.jpg"_qs;
    const QString nearVictim = world.folders().userDataFolder + u"x.jpg"_qs;
    writeFile(victim, "precious");
    writeFile(nearVictim, "precious");
    const QString source = world.root() + u"hostile.vlhist"_qs;
    // The ids climb one, two and three folders up, and one begins like a command-line option. Only
    // "ok" is plain.
    writeFile(source, "../x>Near\n../../x>Far\n../../../x>Farther\n--output=/tmp/x>Option\nok>Fine\n");
    fileAnswer = [&](const FileDialogRequest &) { return source; };
    commands.MnuImportarHistorialClick();

    commands.MnuLimpiarHistorialClick();
    ASSERT_NE(cleanDialog(), nullptr);
    // All five hostile rows still appear and get ticked; the guard is in what cleaning deletes,
    // not in what is listed.
    ASSERT_EQ(cleanDialog()->LstHistorial->count(), 5);
    cleanDialog()->BtnLimpiar->click();
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(readFile(nearVictim), "precious");
    EXPECT_FALSE(QFileInfo::exists(history()));
}

} // namespace
