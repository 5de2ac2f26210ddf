/*
 * Starts an Xvfb server with one 24-bit screen of the given size for a test and stops it when the
 * object is destroyed. The server writes the display number it chose to its standard output, and
 * the constructor reads it into display(). display() stays empty if the server did not start or
 * report a number in time, so callers should check it first. Run starts a program with DISPLAY set
 * to that server and waits for it. ShowStripes and SetWorkArea both go through Run, using xsetroot
 * and xprop on the root window.
 */
#pragma once
// A private X server (the virtual frame buffer server) for one test, on the display number it
// picks itself, with the desktop tools that draw on its root window.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace orvid::test {

class VirtualScreen
{
public:
    VirtualScreen(int width, int height)
    {
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1 sends the chosen number to file descriptor 1, which SeparateChannels keeps
        // apart from the log on standard error; -noreset keeps the server up when its last client
        // disconnects.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // Only the first line is read, so an output of "1\n" gives ":1"; if either wait times out,
        // display_ stays empty.
        if (server_.waitForStarted(5000) && server_.waitForReadyRead(10000))
            display_ = QStringLiteral(":") + QString::fromUtf8(server_.readLine()).trimmed();
    }
    ~VirtualScreen()
    {
        // Gives the server up to 3 seconds to exit after the terminate request.
        server_.terminate();
        server_.waitForFinished(3000);
    }
    const QString& display() const { return display_; }
    qint64 processId() const { return server_.processId(); }

    bool Run(const QString& program, const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Also false when the program has not finished within 5 seconds.
        return p.waitForFinished(5000) && p.exitCode() == 0;
    }
    // The root window shows vertical stripes 128 pixels wide, `left` first, from x = 0.
    bool ShowStripes(const QString& dir, const QString& left, const QString& right) const
    {
        QFile xbm(dir + QStringLiteral("/stripes.xbm"));
        if (!xbm.open(QIODevice::WriteOnly))
            return false;
        // A 256x1 bitmap: XBM keeps the least significant bit leftmost, so 16 bytes of 0xff set
        // pixels 0-127 to the foreground (`left`) and 16 bytes of 0x00 leave 128-255 in the
        // background (`right`); the root tiles it every 256 pixels.
        QByteArray text =
            "#define stripes_width 256\n#define stripes_height 1\nstatic unsigned char stripes_bits[] = {\n";
        for (int i = 0; i < 32; ++i)
            text += i < 16 ? "0xff," : "0x00,";
        text += "};\n";
        xbm.write(text);
        xbm.close();
        return Run(QStringLiteral("xsetroot"), {QStringLiteral("-bitmap"), xbm.fileName(),
                                                QStringLiteral("-fg"), left, QStringLiteral("-bg"), right});
    }
    bool SetWorkArea(int x, int y, int w, int h) const
    {
        // Format 32c stores the property as 32-bit cardinals, in the order x, y, width, height.
        return Run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
                    QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
                    QStringLiteral("%1, %2, %3, %4").arg(x).arg(y).arg(w).arg(h)});
    }

private:
    QProcess server_;
    QString display_;
};

} // namespace orvid::test
