// The reference of the CPU benchmark: a Qt window of the main window's size, shown and idle. What it
// costs is what any shown Qt program costs while nothing happens.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1000, 640);
    w.show();
    return app.exec();
}
