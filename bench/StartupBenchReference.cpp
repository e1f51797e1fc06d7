// The reference start: a minimal Qt Widgets program that opens one empty window of the given
// size. Given a third argument, the window shows that as one line of text: the least any
// window with words on it has to do more, which is to start the system's font configuration.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QWidget window;
    window.resize(arguments.value(1).toInt(), arguments.value(2).toInt());
    if (arguments.size() > 3)
        new QLabel(arguments.value(3), &window);
    window.show();
    return QApplication::exec();
}
