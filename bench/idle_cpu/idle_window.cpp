// The references of the CPU benchmark, Qt windows of the main window's size:
//  - without arguments, shown and idle: what any shown Qt program costs while nothing happens;
//  - "--repaint", shown with an area of the keyboard picture's size filled in a new colour at every
//    tick of the light clock (64 Hz): the least a Qt program pays to show a picture that moves at
//    that pace, whatever the machine's speed at the time.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class RepaintedArea : public QWidget
{
public:
    explicit RepaintedArea(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(98, 150, 804, 236); // the keyboard picture's size and place
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 256;
            update();
        });
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromHsv(m_step * 359 / 255, 255, 255));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1000, 640);
    if (argc > 1 && std::strcmp(argv[1], "--repaint") == 0)
        new RepaintedArea(&w);
    w.show();
    return app.exec();
}
