// Compiled into both programs the start-up benchmark times: once the first top-level window
// has been painted, prints "painted <width> <height>" on standard output.
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (reported_ || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (!window->isVisible())
            return false;
        reported_ = true;
        // Queued: it runs once the whole paint pass this event belongs to is done.
        const QSize size = window->size();
        QMetaObject::invokeMethod(
            this,
            [size] {
                std::printf("painted %d %d\n", size.width(), size.height());
                std::fflush(stdout);
                // For profiling the start alone: nothing after the first paint is measured.
                if (qEnvironmentVariableIsSet("FIRST_PAINT_PROBE_EXIT"))
                    std::_Exit(0);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool reported_ = false;
};

void installFirstPaintProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintProbe)
