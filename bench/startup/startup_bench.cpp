// Start-up to the first shown frame of orvid-sync (offscreen, private home and runtime folders),
// reported as a ratio to a bare Qt window started the same way in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Milliseconds from starting the program to its first-frame line, or -1.
double TimeToFirstFrame(const QString& program)
{
    // A fresh temporary root for each run, removed when this function returns, so no settings or
    // data from an earlier run reach the started program.
    QTemporaryDir root;
    for (const char* sub : {"home", "config", "data", "runtime"})
        QDir(root.path()).mkpath(QLatin1String(sub));
    // Qt expects the runtime folder to be owner-only and warns about it otherwise.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The bare window reads none of these variables; it prints its first-frame line and quits on
    // its own.
    env.insert(QStringLiteral("ORVID_FIRST_FRAME_REPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVID_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("ORVID_TRACE"));

    QProcess p;
    p.setProcessEnvironment(env);
    // The clock starts before the process does, so the spawn and its loading count toward the
    // time.
    QElapsedTimer clock;
    clock.start();
    p.setReadChannel(QProcess::StandardError);
    p.start(program, {});
    QByteArray err;
    double ms = -1;
    // The remaining part of the 20 s budget is passed to each wait. Standard error is collected
    // across reads because the marker may arrive split over two of them. The time is taken when
    // the marker is seen, not when the process ends.
    while (ms < 0 && clock.elapsed() < 20000) {
        if (!p.waitForReadyRead(20000 - static_cast<int>(clock.elapsed())))
            break;
        err += p.readAllStandardError();
        if (err.contains("orvid-first-frame"))
            ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    // After the first frame, or on a timeout, the process gets 10 s to end before it is killed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(3000);
    }
    return ms;
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    double bare = 0, orvid = 0;
    int n = 0;
    for (auto _ : state) {
        const double b = TimeToFirstFrame(QStringLiteral(ORVID_BARE_WINDOW_BIN));
        const double o = TimeToFirstFrame(QStringLiteral(ORVID_SYNC_BIN));
        // A single failed start of either program ends the whole benchmark.
        if (b < 0 || o < 0) {
            state.SkipWithError("no first frame reported");
            return;
        }
        bare += b;
        orvid += o;
        ++n;
    }
    state.counters["bare_qt_ms"] = bare / n;
    state.counters["orvid_ms"] = orvid / n;
    // Both sums cover the same n runs, so their ratio equals the ratio of the means; for example,
    // bare 100+110 and orvid 300+330 give 630/210 = 3.0.
    state.counters["ratio_to_bare"] = orvid / bare;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
