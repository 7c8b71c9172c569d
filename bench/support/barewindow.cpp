// The yardstick of bench_startup: a QMainWindow with one label and nothing else,
// which says "first paint" on standard output once its window has been painted,
// the way the program does under MERIVON_REPORT_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {

class FirstPaintWatch : public QObject
{
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so that it runs once the whole window is painted and flushed.
            QMetaObject::invokeMethod(
                object,
                [] {
                    std::fputs("first paint\n", stdout);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("A bare window")));
    FirstPaintWatch watch;
    window.installEventFilter(&watch);
    window.resize(1100, 650);
    window.show();
    return app.exec();
}
