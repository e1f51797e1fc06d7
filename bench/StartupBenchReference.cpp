// The reference start: a plain Qt Widgets program that builds Vellora's main window in code, with
// its English texts, reading no file and opening no socket: the same size, the same menus with
// as many items in each, the history button, the link box and the search button, the title
// strip with its labels, the picture area and the empty variant list.
//
//   startup_bench_reference window WIDTH HEIGHT   that window
//   startup_bench_reference empty WIDTH HEIGHT    an empty window of the size
//   startup_bench_reference text WIDTH HEIGHT     the empty window with one line of text
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A small drawn picture, standing in for the buttons' pictures without reading a file.
QPixmap drawnPicture(int size, QColor colour)
{
    // A new QPixmap's pixels are undefined, so the picture is filled transparent before the circle
    // is drawn. Otherwise stray contents would show around it.
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // The circle is inset by 2 px on each side. For size 16 that is a 12 × 12 ellipse at (2, 2).
    painter.drawEllipse(2, 2, size - 4, size - 4);
    return picture;
}

void addItems(QMenu *menu, std::initializer_list<const char *> texts)
{
    // An empty string in texts adds a separator instead of an item. {"A", "", "B"} gives A, a
    // dividing line, then B.
    for (const char *text : texts) {
        if (*text)
            menu->addAction(QString::fromLatin1(text));
        else
            menu->addSeparator();
    }
}

void buildMenus(QMenuBar *bar)
{
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

    QMenu *options = bar->addMenu(QStringLiteral("&Options"));
    options->addAction(QStringLiteral("Change Download &Folder..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addItems(options->addMenu(QStringLiteral("&History Manager")), {"&Clean...", "&Backup...", "&Import..."});
    options->addSeparator();
    for (const char *text : {"Always on &Top", "&Remember Current Window Position", "&Minimize instead of exit"})
        options->addAction(QString::fromLatin1(text))->setCheckable(true);
    options->addSeparator();
    QMenu *language = options->addMenu(QStringLiteral("&Language"));
    // fromUtf8 rather than fromLatin1 because the second name holds a non-ASCII letter, which a
    // narrow literal stores as UTF-8 bytes.
    for (const char *text : {"English (English)", "Espa\u00f1ol (Spanish)"})
        language->addAction(QString::fromUtf8(text))->setCheckable(true);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    addItems(help->addMenu(QStringLiteral("&Prerequisites")),
             {"Download and Install Mozilla Firefox", "", "Download and Install Service Pack 1", "",
              "Download and Install KB2999226 Update", "", "Download and Install KB3126587 Update", "",
              "Download and Install Win Core Path x86 DLL", "", "Download and Install K-Lite Codec Pack",
              "Download and Install Google Chrome", "Download and Install VLC Media Player",
              "Download and Install Root Certificates Update"});
    // These items are appended to the help menu itself after the Prerequisites submenu, and About
    // is added last.
    addItems(help, {"Not Supported Content Information", "", "Visit &Fanpage", "Visit &Website", "",
                    "Check for &Updates..."});
    help->addAction(QStringLiteral("&About..."))->setShortcut(QKeySequence(Qt::Key_F1));
}

// Sets a single palette role on a new child label. Only the Window role turns on auto-fill,
// because a label paints no background of its own. The WindowText role just colours its text.
QLabel *colouredLabel(QWidget *parent, const QRect &geometry, QPalette::ColorRole role, QColor colour)
{
    auto *label = new QLabel(parent);
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(role, colour);
    label->setPalette(palette);
    if (role == QPalette::Window)
        label->setAutoFillBackground(true);
    return label;
}

// The layout is in fixed pixels: a 32 px tool strip at the top, then a 219 px area from y = 32.
// The window is resized only after every child is placed.
void buildMainWindow(QMainWindow &window, int width, int height)
{
    buildMenus(window.menuBar());
    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    window.setWindowTitle(QStringLiteral("Vellora 2025 v20.1.1.119"));

    auto *toolBar = new QFrame(client);
    toolBar->setGeometry(0, 0, width, 32);
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto *history = new QToolButton(toolBar);
    history->setGeometry(2, 3, 26, 26);
    history->setIcon(drawnPicture(16, QColor(0x30, 0x70, 0xC0)));
    history->setAutoRaise(true);
    auto *link = new QLineEdit(toolBar);
    link->setGeometry(30, 4, 449, 24);
    link->setPlaceholderText(QStringLiteral("Type or paste here a YouTube video link"));
    auto *search = new QToolButton(toolBar);
    search->setGeometry(482, 3, 26, 26);
    search->setIcon(drawnPicture(16, QColor(0x20, 0x90, 0x40)));
    search->setAutoRaise(true);
    search->setToolTip(QStringLiteral(" Left-Click: Search Videos \r\n\r\n Right-Click: Open Download Folder \r\n "));

    auto *area = new QFrame(client);
    area->setGeometry(0, 32, width, 219);
    area->setAutoFillBackground(true);
    QPalette white = area->palette();
    white.setColor(QPalette::Window, Qt::white);
    area->setPalette(white);
    // The dark 24 px strip behind the title. The title label sits over it at y = 4 and is width −
    // 32 wide, which leaves room for the info picture at x = width − 22.
    colouredLabel(area, QRect(0, 0, width, 24), QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    QLabel *title = colouredLabel(area, QRect(6, 4, width - 32, 16), QPalette::WindowText, Qt::white);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setText(QStringLiteral(" Mountains at Dawn"));
    auto *info = new QLabel(area);
    info->setGeometry(width - 22, 4, 16, 16);
    info->setPixmap(drawnPicture(16, QColor(0xE0, 0xE0, 0xE0)));
    auto *line = new QProgressBar(area);
    // A 2 px bar with no text, drawn as a line just under the title strip.
    line->setGeometry(0, 24, 320, 2);
    line->setTextVisible(false);
    auto *picture = new QLabel(area);
    picture->setGeometry(0, 26, 320, 180);
    QPixmap black(320, 180);
    black.fill(Qt::black);
    picture->setPixmap(black);
    auto *variants = new QTreeWidget(area);
    // The variant list fills the space right of the 320 px picture and a 2 px gap. Its height is
    // 219 − 26 = 193, and for a width of 510 it is 188 px wide.
    variants->setGeometry(322, 26, width - 322, 219 - 26);
    variants->setHeaderHidden(true);
    variants->setRootIsDecorated(false);
    variants->setFrameShape(QFrame::NoFrame);
    window.resize(width, height);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // value() returns an empty string for a missing argument. So an absent or unknown mode gives
    // the plain window, and a missing size becomes 0 through toInt.
    const QString mode = arguments.value(1);
    const int width = arguments.value(2).toInt();
    const int height = arguments.value(3).toInt();
    if (mode == QLatin1String("window")) {
        QMainWindow window;
        buildMainWindow(window, width, height);
        window.show();
        return QApplication::exec();
    }
    QWidget window;
    window.resize(width, height);
    // The label is parented to the window, so the window owns it and shows it along with itself.
    if (mode == QLatin1String("text"))
        new QLabel(QStringLiteral("Vellora"), &window);
    window.show();
    return QApplication::exec();
}
