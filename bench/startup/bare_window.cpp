// The bound for the start-up benchmark: a bare Qt window of the main window's size that reports its
// first frame the way the program does and ends.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {
QElapsedTimer g_clock;

class Window : public QWidget
{
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !reported_) {
            reported_ = true;
            std::fprintf(stderr, "orvid-first-frame %lld\n", static_cast<long long>(g_clock.elapsed()));
            std::fflush(stderr);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QWidget::event(e);
    }

private:
    bool reported_ = false;
};
} // namespace

int main(int argc, char** argv)
{
    g_clock.start();
    QApplication app(argc, argv);
    Window w;
    w.resize(1000, 640);
    w.show();
    return app.exec();
}
