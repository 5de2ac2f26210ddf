#include "platform/single_instance.h"
#include "tests/platform/event_loop.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using orvid::platform::SingleInstance;
using orvid::test::runUntil;
using Clock = std::chrono::steady_clock;

namespace {

int runChild(const QStringList& args, std::chrono::milliseconds* took = nullptr)
{
    QProcess child;
    const auto t0 = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    if (took)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

} // namespace

TEST(SingleInstance, SecondStartSignalsTheFirstAndReleaseFreesTheName)
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("Orvid Sync"), dir.path());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    ASSERT_EQ(first.acquireOrSignal(), SingleInstance::Result::First);
    EXPECT_TRUE(QFileInfo::exists(first.lockPath()));

    {
        SingleInstance second(QStringLiteral("Orvid Sync"), dir.path());
        EXPECT_EQ(second.acquireOrSignal(), SingleInstance::Result::AlreadyRunning);
    }
    EXPECT_TRUE(runUntil([&] { return activations == 1; }));

    // A second process: exits at once (code 0 in its mode) and the first is asked again.
    std::chrono::milliseconds took{};
    EXPECT_EQ(runChild({QStringLiteral("--single-instance"), dir.path()}, &took), 0);
    EXPECT_LT(took, 5000ms);
    EXPECT_TRUE(runUntil([&] { return activations == 2; }));

    first.release();
    SingleInstance third(QStringLiteral("Orvid Sync"), dir.path());
    EXPECT_EQ(third.acquireOrSignal(), SingleInstance::Result::First);
}

TEST(SingleInstance, LockAndSocketOfACrashedInstanceAreTakenOver)
{
    QTemporaryDir dir;
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--single-instance-hold"), dir.path()});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAll().contains("ready"));
    holder.kill(); // SIGKILL: nothing is cleaned up
    holder.waitForFinished();

    SingleInstance next(QStringLiteral("Orvid Sync"), dir.path());
    EXPECT_TRUE(QFileInfo::exists(next.lockPath()));
    EXPECT_EQ(next.acquireOrSignal(), SingleInstance::Result::First);
    int activations = 0;
    QObject::connect(&next, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(runChild({QStringLiteral("--single-instance"), dir.path()}), 0);
    EXPECT_TRUE(runUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, AnUnwritableFolderLetsTheProgramRunAsFirst)
{
    SingleInstance lone(QStringLiteral("Orvid Sync"), QStringLiteral("/proc/orvid-no-such-folder"));
    EXPECT_EQ(lone.acquireOrSignal(), SingleInstance::Result::First);
}
