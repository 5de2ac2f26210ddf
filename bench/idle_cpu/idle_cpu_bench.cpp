// What the running program costs while nothing, or only the picture, changes. orvid-sync runs
// against orvid-devsim (full-speed USB timing) with a keyboard and a mouse by cable, offscreen, in a
// private home; its light probe (app/startup_probe.h) puts both devices into a light mode and the
// window into the state measured:
//  - HiddenStatic:   window hidden to the tray, both devices in a static effect;
//  - ShownStatic:    window shown with the keyboard's page, static effect;
//  - ShownAnimated:  window shown, both devices running the spectrum at its fastest speed;
//  - HiddenAnimated: window hidden to the tray, both devices running the spectrum at its fastest
//    speed (each device runs it itself: the program has nothing to show or send, and is held to
//    the hidden window's goal).
//  - MouseShownAnimated / MouseHiddenAnimated: the mouse in its column wave at its fastest speed,
//    the mouse's page shown (its picture, mirror strip and logo move) or the window hidden; the
//    keyboard static. Held to the goals of the keyboard's animated states.
// The program's CPU time (all its threads, read through its process CPU clock) over a window of
// ORVID_BENCH_SECONDS (default 20) gives its share of one core. Each figure is reported against its
// goal (0.2 %, 0.5 %, 3 % of a core): "ratio_to_goal" at or below 1 meets it. An idle shown Qt
// window, measured over the same seconds, is the floor any Qt program pays ("idle_qt_pct"). In the
// animated state a second reference, a Qt window filling an area of the keyboard picture's size in a
// new colour at every tick of the light clock, is measured over the same seconds too
// ("repaint_ref_pct"): "ratio_to_repaint_ref" is the program's figure against it, which holds still
// where the machine's speed does not (the same program measured 2.3 % and 5 % an hour apart here).
#include "profiles/json_numbers.h"
#include "tools/devsim/control_client.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kStaticMode = 6;   // one colour on every light
constexpr int kSpectrumMode = 4; // the whole device through the colour wheel
constexpr int kMouseColumnWave = 0; // the mouse's colours run across its columns
constexpr int kSettleMs = 2000;  // after the probe, before measuring

int MeasureSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("ORVID_BENCH_SECONDS", &ok);
    return ok && s > 0 ? s : 20;
}

// CPU seconds a running process has used so far (all its threads, also those that ended).
std::optional<double> ProcessCpuSeconds(qint64 pid)
{
    clockid_t clock{};
    if (clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0)
        return std::nullopt;
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return std::nullopt;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

QProcessEnvironment PrivateEnvironment(const QTemporaryDir& root)
{
    for (const char* sub : {"home", "config", "data", "runtime"})
        QDir(root.path()).mkpath(QLatin1String(sub));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("ORVID_TRACE"));
    return env;
}

// orvid-devsim with full-speed timing, a keyboard and a mouse by cable; stopped and its folder
// removed at the end.
class Simulator
{
public:
    Simulator()
    {
        if (!m_root.isValid())
            return;
        m_folder = m_root.filePath(QStringLiteral("devsim")).toStdString();
        QProcess start;
        start.start(QStringLiteral(ORVID_DEVSIM_BINARY),
                    {QStringLiteral("start"), QString::fromStdString(m_folder), QStringLiteral("--timing"),
                     QStringLiteral("full-speed")});
        if (!start.waitForFinished(10000) || start.exitCode() != 0)
            return;
        m_started = true;
        for (const char* device : {"keyboard", "mouse"}) {
            if (!orvid::JsonFlag(orvid::devsim::SendControl(m_folder, {"plug", device})["ok"]))
                return;
        }
        m_ready = true;
    }
    ~Simulator()
    {
        if (m_started)
            orvid::devsim::SendControl(m_folder, {"stop"});
    }
    bool ready() const { return m_ready; }
    const std::string& folder() const { return m_folder; }

private:
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/orvid-idle-cpu.XXXXXX")};
    std::string m_folder;
    bool m_started = false;
    bool m_ready = false;
};

// A program started in its own private home; killed at the end.
class Program
{
public:
    Program(const QString& binary, QProcessEnvironment env, const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(binary, arguments);
        m_process.waitForStarted(10000);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Waits for a line of standard error that starts with `prefix`; returns it (empty on time-out).
    QByteArray WaitForLine(const QByteArray& prefix, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            m_err += m_process.readAllStandardError();
            const qsizetype at = m_err.indexOf(prefix);
            if (at >= 0) {
                const qsizetype end = m_err.indexOf('\n', at);
                if (end >= 0)
                    return m_err.mid(at, end - at);
            }
            if (!m_process.waitForReadyRead(200) && m_process.state() != QProcess::Running)
                break;
        }
        return {};
    }

private:
    QProcess m_process;
    QByteArray m_err;
};

struct Measure
{
    double programShare = 0; // share of one core
    double referenceShare = 0;
    double repaintShare = 0; // of the repainting reference, when measured
};

// A mouse in a moving effect of its own (its column wave), with its page shown when the window is.
struct MouseEffect
{
    int mode = -1; // -1: the mouse takes the keyboard's mode
    bool pageShown = false;
};

void RunState(benchmark::State& state, int mode, int speed, const char* windowState, double goalPct,
              bool expectVisible, bool repaintReference = false, MouseEffect mouse = {})
{
    Simulator sim;
    if (!sim.ready()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvid-idle-cpu-home.XXXXXX"));
    QProcessEnvironment env = PrivateEnvironment(home);
    env.insert(QStringLiteral("ORVID_DEVSIM"), QString::fromStdString(sim.folder()));
    env.insert(QStringLiteral("ORVID_PROBE_LIGHT_MODE"), QString::number(mode));
    env.insert(QStringLiteral("ORVID_PROBE_LIGHT_SPEED"), QString::number(speed));
    env.insert(QStringLiteral("ORVID_PROBE_WINDOW"), QLatin1String(windowState));
    if (mouse.mode >= 0)
        env.insert(QStringLiteral("ORVID_PROBE_MOUSE_LIGHT_MODE"), QString::number(mouse.mode));
    if (mouse.pageShown)
        env.insert(QStringLiteral("ORVID_PROBE_PAGE"), QStringLiteral("mouse"));

    QTemporaryDir refHome(QDir::tempPath() + QStringLiteral("/orvid-idle-cpu-ref.XXXXXX"));
    Measure m;
    for (auto _ : state) {
        Program program(QStringLiteral(ORVID_SYNC_BIN), env);
        Program reference(QStringLiteral(ORVID_IDLE_WINDOW_BIN), PrivateEnvironment(refHome));
        std::optional<Program> repaint;
        if (repaintReference)
            repaint.emplace(QStringLiteral(ORVID_IDLE_WINDOW_BIN), PrivateEnvironment(refHome),
                            QStringList{QStringLiteral("--repaint")});
        const QByteArray ready = program.WaitForLine("orvid-probe-ready", 20000);
        if (ready.isEmpty()) {
            state.SkipWithError("the program did not report its light probe");
            return;
        }
        if (!ready.contains("devices=2")) {
            state.SkipWithError(("two devices expected: " + ready.toStdString()).c_str());
            return;
        }
        if (ready.contains("visible=1") != expectVisible) {
            state.SkipWithError(("window not in the measured state: " + ready.toStdString()).c_str());
            return;
        }
        QThread::msleep(kSettleMs);
        const auto wall0 = std::chrono::steady_clock::now();
        const auto p0 = ProcessCpuSeconds(program.pid());
        const auto r0 = ProcessCpuSeconds(reference.pid());
        const auto q0 = repaint ? ProcessCpuSeconds(repaint->pid()) : std::optional<double>(0);
        QThread::sleep(static_cast<unsigned long>(MeasureSeconds()));
        const auto p1 = ProcessCpuSeconds(program.pid());
        const auto r1 = ProcessCpuSeconds(reference.pid());
        const auto q1 = repaint ? ProcessCpuSeconds(repaint->pid()) : std::optional<double>(0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (!p0 || !p1 || !r0 || !r1 || !q0 || !q1 || !program.running() || (repaint && !repaint->running())) {
            state.SkipWithError("could not read the CPU time (or the program ended)");
            return;
        }
        m.programShare = (*p1 - *p0) / wall;
        m.referenceShare = (*r1 - *r0) / wall;
        m.repaintShare = (*q1 - *q0) / wall;
    }
    state.counters["cpu_pct"] = m.programShare * 100.0;
    state.counters["goal_pct"] = goalPct;
    state.counters["ratio_to_goal"] = m.programShare * 100.0 / goalPct;
    state.counters["idle_qt_pct"] = m.referenceShare * 100.0;
    if (repaintReference && m.repaintShare > 0) {
        state.counters["repaint_ref_pct"] = m.repaintShare * 100.0;
        state.counters["ratio_to_repaint_ref"] = m.programShare / m.repaintShare;
    }
}

void BM_HiddenStatic(benchmark::State& state)
{
    RunState(state, kStaticMode, 0, "hidden", 0.2, false);
}
void BM_ShownStatic(benchmark::State& state)
{
    RunState(state, kStaticMode, 0, "shown", 0.5, true);
}
void BM_ShownAnimated(benchmark::State& state)
{
    RunState(state, kSpectrumMode, 4, "shown", 3.0, true, true);
}
void BM_HiddenAnimated(benchmark::State& state)
{
    RunState(state, kSpectrumMode, 4, "hidden", 0.2, false);
}
// The mouse's column wave at its fastest, its page shown (the picture, its mirror strip and logo
// move) and the window hidden, against the keyboard's goals; the keyboard stays static.
void BM_MouseShownAnimated(benchmark::State& state)
{
    RunState(state, kStaticMode, 4, "shown", 3.0, true, true, {kMouseColumnWave, true});
}
void BM_MouseHiddenAnimated(benchmark::State& state)
{
    RunState(state, kStaticMode, 4, "hidden", 0.2, false, false, {kMouseColumnWave, false});
}
BENCHMARK(BM_HiddenStatic)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ShownStatic)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ShownAnimated)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HiddenAnimated)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MouseShownAnimated)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MouseHiddenAnimated)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
