// A capture of the whole screen shows the program's tool windows, pop-ups and tooltips.
//
// On an X server without a compositing manager a tool window lying wholly inside the main window
// came out black in a capture of the root window (the capture reads every window through its own
// colour map, and the toolkit had given each window a private one). The test starts its own X
// server, shows a main window with a tool window, a pop-up and a tooltip inside it, each filled
// with a colour of its own, captures the root window with xwd and reads the colour in the middle
// of each.
#include "platform/x_screen_colormap.h"
#include "platform/xtest/xvfb_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

orvid::xtest::XvfbServer* g_server = nullptr;

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// The root window as xwd writes it (a "window dump": a big-endian header, the colour table, the
// pixels), read at one point.
class RootDump
{
public:
    bool Capture(const QString& display)
    {
        QProcess xwd;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        xwd.setProcessEnvironment(env);
        xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
        if (!xwd.waitForFinished(10000) || xwd.exitCode() != 0)
            return false;
        data_ = xwd.readAllStandardOutput();
        return data_.size() >= 100 && Field(2) == 2 /* ZPixmap */;
    }
    std::optional<Rgb> At(int x, int y) const
    {
        const int bytes = int(Field(11)) / 8;
        const qsizetype offset =
            qsizetype(Field(0)) + qsizetype(Field(19)) * 12 + qsizetype(y) * Field(12) + qsizetype(x) * bytes;
        if (bytes < 3 || bytes > 4 || x >= int(Field(4)) || y >= int(Field(5)) || offset + bytes > data_.size())
            return std::nullopt;
        std::uint32_t pixel = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = std::uint8_t(data_[offset + i]);
            pixel |= Field(7) == 0 ? std::uint32_t(byte) << (8 * i) : std::uint32_t(byte) << (8 * (bytes - 1 - i));
        }
        return Rgb{Channel(pixel, Field(14)), Channel(pixel, Field(15)), Channel(pixel, Field(16))};
    }

private:
    std::uint32_t Field(int i) const { return qFromBigEndian<std::uint32_t>(data_.constData() + 4 * i); }
    static int Channel(std::uint32_t pixel, std::uint32_t mask)
    {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        return int(((pixel >> shift) & mask) * 255 / mask);
    }
    QByteArray data_;
};

QWidget* Filled(QWidget* parent, Qt::WindowFlags flags, QRect geometry, QColor colour)
{
    auto* w = new QWidget(parent, flags | Qt::FramelessWindowHint);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setGeometry(geometry);
    w->show();
    return w;
}

TEST(ScreenCapture, RootCaptureShowsWindowsLyingInsideTheMainWindow)
{
    ASSERT_TRUE(g_server);
    QWidget main(nullptr, Qt::Window | Qt::FramelessWindowHint);
    main.setGeometry(0, 0, 600, 400);
    main.setAutoFillBackground(true);
    QPalette p = main.palette();
    p.setColor(QPalette::Window, QColor(40, 40, 48));
    main.setPalette(p);
    main.show();
    struct Inner
    {
        const char* kind;
        Qt::WindowFlags flags;
        QRect geometry;
        QColor colour;
    };
    const Inner inner[] = {
        {"tool window", Qt::Tool, QRect(50, 50, 200, 120), QColor(0, 200, 0)},
        {"pop-up", Qt::Popup, QRect(300, 50, 150, 120), QColor(0, 0, 220)},
        {"tooltip", Qt::ToolTip, QRect(300, 250, 150, 60), QColor(230, 200, 0)},
    };
    for (const Inner& i : inner)
        Filled(&main, i.flags, i.geometry, i.colour);

    // Until every window has been painted on the screen (mapping and painting take a few rounds).
    RootDump dump;
    QElapsedTimer clock;
    clock.start();
    bool allShown = false;
    while (!allShown && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 200);
        allShown = dump.Capture(QString::fromStdString(g_server->display()));
        for (const Inner& i : inner) {
            const auto rgb = dump.At(i.geometry.center().x(), i.geometry.center().y());
            allShown = allShown && rgb && rgb->r + rgb->g + rgb->b > 0;
        }
    }
    ASSERT_TRUE(dump.Capture(QString::fromStdString(g_server->display())));
    for (const Inner& i : inner) {
        const auto rgb = dump.At(i.geometry.center().x(), i.geometry.center().y());
        ASSERT_TRUE(rgb) << i.kind;
        EXPECT_NEAR(rgb->r, i.colour.red(), 8) << i.kind;
        EXPECT_NEAR(rgb->g, i.colour.green(), 8) << i.kind;
        EXPECT_NEAR(rgb->b, i.colour.blue(), 8) << i.kind;
    }
    // The main window around them keeps its own colour.
    const auto around = dump.At(20, 380);
    ASSERT_TRUE(around);
    EXPECT_NEAR(around->b, 48, 8);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    orvid::xtest::XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    g_server = &server;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    orvid::platform::UseScreenColormapForWindows(app);
    const int rc = RUN_ALL_TESTS();
    g_server = nullptr;
    return rc;
}
