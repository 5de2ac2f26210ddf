#pragma once
// A private audio server for one test: the system's audio daemon, without its start-up script,
// with the native socket in the test's own runtime folder and the null sinks the test asks for.
// Tones are played with the server's command-line player.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvid::test {

class PulseServer
{
public:
    // Starts with one null sink; `channels` and `rate` are the sink's own.
    explicit PulseServer(const QString& firstSink = QStringLiteral("orvid_a"), int channels = 1,
                         int rate = 48000)
        : firstSink_(firstSink), channels_(channels), rate_(rate)
    {
        Start();
    }
    ~PulseServer()
    {
        for (auto& p : players_)
            StopPlayer(*p);
        Stop();
    }

    static QString SocketPath()
    {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
    }

    bool Start()
    {
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_->setStandardOutputFile(QProcess::nullDevice());
        daemon_->start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=0"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix"), QStringLiteral("-L"),
                        SinkModuleArgs(firstSink_, channels_, rate_)});
        if (!daemon_->waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (QFileInfo::exists(SocketPath()) && Pactl({QStringLiteral("info")}))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void Stop()
    {
        if (!daemon_)
            return;
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) {
            daemon_->kill();
            daemon_->waitForFinished(2000);
        }
        daemon_.reset();
    }

    bool Pactl(const QStringList& args, QByteArray* out = nullptr) const
    {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        if (!p.waitForFinished(5000))
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Loads a further null sink; the module index for UnloadModule, -1 on failure.
    int AddSink(const QString& name, int channels = 1, int rate = 48000) const
    {
        QByteArray out;
        QStringList args{QStringLiteral("load-module")};
        args << SinkModuleArgs(name, channels, rate).split(QLatin1Char(' '));
        if (!Pactl(args, &out))
            return -1;
        bool ok = false;
        const int index = QString::fromUtf8(out).trimmed().toInt(&ok);
        return ok ? index : -1;
    }
    bool UnloadModule(int index) const
    {
        return Pactl({QStringLiteral("unload-module"), QString::number(index)});
    }
    bool SetDefaultSink(const QString& name) const
    {
        return Pactl({QStringLiteral("set-default-sink"), name});
    }

    // The server's own buffering of a client's stream in milliseconds: the sum of the "Buffer",
    // "Sink" and "Source Latency: N usec" figures of its entry in `list` ("sink-inputs",
    // "source-outputs"); -1 when no entry names `client`.
    double StreamLatencyMs(const char* list, const char* client) const
    {
        QByteArray out;
        Pactl({QStringLiteral("list"), QString::fromLatin1(list)}, &out);
        const QStringList blocks =
            QString::fromUtf8(out).split(QRegularExpression(QStringLiteral("\n(?=\\S)")));
        for (const QString& b : blocks) {
            if (!b.contains(QString::fromLatin1(client)))
                continue;
            double total = 0;
            const QRegularExpression re(QStringLiteral("(Buffer|Sink|Source) Latency: ([0-9.]+) usec"));
            for (auto it = re.globalMatch(b); it.hasNext();)
                total += it.next().captured(2).toDouble();
            return total / 1000.0;
        }
        return -1;
    }

    // Plays `block` (interleaved 16-bit samples of `channels`) over and over into `sink` until
    // StopPlaying.
    void Play(const QString& sink, const std::vector<std::int16_t>& block, int channels = 1, int rate = 48000)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral("pacat"),
                 {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=%1").arg(channels),
                  QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), sink});
        p->waitForStarted(5000);
        // Ten seconds of the block: more than any test waits.
        QByteArray bytes(reinterpret_cast<const char*>(block.data()), static_cast<int>(block.size() * 2));
        const int repeats = std::max<int>(1, 10 * rate * channels / static_cast<int>(block.size()));
        p->write(bytes.repeated(repeats));
        players_.push_back(std::move(p));
    }
    void StopPlaying()
    {
        for (auto& p : players_)
            StopPlayer(*p);
        players_.clear();
    }

    // A sine of `periods` whole periods in 1024 values, of amplitude `amplitude`, in every channel
    // of `channels` (1024 values = 1024 / channels frames).
    static std::vector<std::int16_t> Sine(int periods, int amplitude, int channels = 1)
    {
        const int frames = 1024 / channels;
        std::vector<std::int16_t> block;
        for (int n = 0; n < frames; ++n) {
            const double v = amplitude * std::sin(2.0 * M_PI * periods * n / frames);
            for (int c = 0; c < channels; ++c)
                block.push_back(static_cast<std::int16_t>(std::lround(v)));
        }
        return block;
    }

private:
    static QString SinkModuleArgs(const QString& name, int channels, int rate)
    {
        return QStringLiteral("module-null-sink sink_name=%1 channels=%2 rate=%3 format=s16le")
            .arg(name)
            .arg(channels)
            .arg(rate);
    }
    static void StopPlayer(QProcess& p)
    {
        p.kill();
        p.waitForFinished(2000);
    }

    QString firstSink_;
    int channels_, rate_;
    std::unique_ptr<QProcess> daemon_;
    std::vector<std::unique_ptr<QProcess>> players_;
};

} // namespace orvid::test
