// Entry point of Orvid Sync.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label("Orvid Sync");
    label.resize(1000, 640);
    label.show();
    return app.exec();
}
