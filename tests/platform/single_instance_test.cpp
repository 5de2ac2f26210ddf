/*
 * Tests the single-instance guard by building SingleInstance objects that share a name and a lock
 * folder, usually a temporary one, and by starting this test program as a child in helper modes.
 * The first acquireOrSignal on a folder returns First and creates the lock at lockPath(). A later
 * call on the same folder returns AlreadyRunning and makes the first object emit
 * activationRequested, which the tests count while runUntil drives the event loop. Child runs go
 * through runChild, which bounds each run and turns a timeout or crash into a negative code. Other
 * tests cover a lock left by a killed process, an unwritable folder, the fallback folder without
 * XDG_RUNTIME_DIR, and a holder that never answers.
 */
#include "platform/single_instance.h"
#include "tests/platform/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using orvid::platform::SingleInstance;
using orvid::test::runUntil;
using Clock = std::chrono::steady_clock;

namespace {

// Starts this test binary with args and returns its exit code. It returns -1 if the child has not
// finished within 10 s, after killing and reaping it, and -2 if the child ended abnormally. When
// took is given and the child finished, it receives the time from start to finish, measured on the
// steady clock so wall-clock changes do not skew it.
int runChild(const QStringList& args, std::chrono::milliseconds* took = nullptr)
{
    QProcess child;
    const auto t0 = Clock::now();
    child.start(QCoreApplication::applicationFilePath(), args);
    // The second wait reaps the killed child, so the QProcess is not destroyed while its process
    // still runs; took is left untouched on this path.
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    if (took)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    // exitCode() has no meaning after a crash, so the exit status is checked first.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -2;
}

} // namespace

TEST(SingleInstance, SecondStartSignalsTheFirstAndReleaseFreesTheName)
{
    QTemporaryDir dir;
    SingleInstance first(QStringLiteral("Orvid Sync"), dir.path());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    // First means this object now holds the lock, and the lock file must exist from then on.
    ASSERT_EQ(first.acquireOrSignal(), SingleInstance::Result::First);
    EXPECT_TRUE(QFileInfo::exists(first.lockPath()));

    {
        SingleInstance second(QStringLiteral("Orvid Sync"), dir.path());
        // The second object finds the lock taken and signals the first. The activation arrives
        // later through the event loop, so the check below uses runUntil instead of reading the
        // counter at once.
        EXPECT_EQ(second.acquireOrSignal(), SingleInstance::Result::AlreadyRunning);
    }
    EXPECT_TRUE(runUntil([&] { return activations == 1; }));

    // A second process: exits at once (code 0 in its mode) and the first is asked again.
    std::chrono::milliseconds took{};
    EXPECT_EQ(runChild({QStringLiteral("--single-instance"), dir.path()}, &took), 0);
    // This bound is well under runChild's 10 s limit; it checks that a second start ends promptly
    // instead of waiting on the first.
    EXPECT_LT(took, 5000ms);
    EXPECT_TRUE(runUntil([&] { return activations == 2; }));

    // After release the name is free, so a new object with the same name and folder becomes First
    // again.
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
    // The holder prints ready only after it has set itself up, so the kill below hits a fully
    // running instance.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAll().contains("ready"));
    holder.kill(); // SIGKILL: nothing is cleaned up
    holder.waitForFinished();

    SingleInstance next(QStringLiteral("Orvid Sync"), dir.path());
    // The killed holder's lock file is still on disk before acquiring. acquireOrSignal must still
    // return First for it, not AlreadyRunning.
    EXPECT_TRUE(QFileInfo::exists(next.lockPath()));
    EXPECT_EQ(next.acquireOrSignal(), SingleInstance::Result::First);
    int activations = 0;
    QObject::connect(&next, &SingleInstance::activationRequested, [&] { ++activations; });
    // The child's signal has to reach next, which shows the socket was taken over as well as the
    // lock.
    EXPECT_EQ(runChild({QStringLiteral("--single-instance"), dir.path()}), 0);
    EXPECT_TRUE(runUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, AnUnwritableFolderLetsTheProgramRunAsFirst)
{
    // No folder can be created under /proc, so no lock can be made there; the guard then lets the
    // program run as First instead of refusing to start.
    SingleInstance lone(QStringLiteral("Orvid Sync"), QStringLiteral("/proc/orvid-no-such-folder"));
    EXPECT_EQ(lone.acquireOrSignal(), SingleInstance::Result::First);
}

namespace {

// Sets an environment variable (or removes it, for a null value) while it lives.
class ScopedEnv
{
public:
    // had_ records whether the variable was set at all, so a variable that was set but empty is
    // restored as set instead of being removed.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name string must outlive the object; every caller here
    // passes a literal.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// True only when path itself is a directory owned by the current user with no group or other
// permission bits; lstat is used so a symlink is not followed. Example: mode 0700 gives 0700 & 077
// == 0, so true, while 0755 gives 055, so false.
bool OwnPrivateFolder(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

// Without XDG_RUNTIME_DIR the lock is not put into a folder everybody may write (where another user
// could create it first and keep the program from ever starting), nor into a folder of the same
// name that someone else prepared or that is a link.
TEST(SingleInstance, WithoutARuntimeFolderTheLockLivesInAPrivateFolder)
{
    QTemporaryDir shared, home;
    // 01777 is world-writable with the sticky bit, the mode of a shared temporary folder, so the
    // lock must not be placed here.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    // A null QByteArray makes ScopedEnv unset XDG_RUNTIME_DIR, which forces the fallback path
    // under test.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QByteArray());
    const ScopedEnv tmp("TMPDIR", QFile::encodeName(shared.path()));
    const ScopedEnv cache("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    // This is the per-user name, with the user id appended, that the cases below create in the
    // shared folder ahead of time, to check that a folder found there is not used.
    const QString inTemp = shared.path() + QStringLiteral("/orvid-sync-%1").arg(::getuid());

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"nothing there", [] {}},
        {"a folder open to all", [&] { ASSERT_EQ(::mkdir(QFile::encodeName(inTemp).constData(), 0777), 0);
                                       ::chmod(QFile::encodeName(inTemp).constData(), 0777); }},
        {"a link to a folder", [&] { ASSERT_TRUE(QFile::link(home.path(), inTemp)); }},
    };
    // Both removals run because the previous case may have left a link, which QFile::remove
    // deletes, or a folder, which removeRecursively deletes.
    for (const Case& c : cases) {
        QFile::remove(inTemp);
        QDir(inTemp).removeRecursively();
        c.prepare();
        // No folder is passed, so the object picks its lock folder from the environment set above.
        SingleInstance instance(QStringLiteral("Orvid Sync"));
        const QString folder = QFileInfo(instance.lockPath()).absolutePath();
        // Canonical paths resolve links, so a lock folder is caught whether it is the shared
        // folder itself or is reached through a link to it.
        EXPECT_NE(QDir(folder).canonicalPath(), QDir(shared.path()).canonicalPath()) << c.what;
        EXPECT_TRUE(OwnPrivateFolder(folder)) << c.what << ": " << folder.toStdString();
        ASSERT_EQ(instance.acquireOrSignal(), SingleInstance::Result::First) << c.what;
        EXPECT_TRUE(QFileInfo::exists(instance.lockPath())) << c.what;
        // Releasing lets the next case start with no lock held.
        instance.release();
    }
}

// A lock held by a live process that does not answer is not taken for a running instance that was
// asked to come forward: the start says why instead of ending silently.
TEST(SingleInstance, AHolderThatDoesNotAnswerIsReportedWithItsProcess)
{
    QTemporaryDir dir;
    SingleInstance names(QStringLiteral("Orvid Sync"), dir.path());
    // A plain QLockFile on the same path holds the lock in this live process, but nothing listens
    // behind it, so the holder never answers.
    QLockFile held(names.lockPath());
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(QStringLiteral("Orvid Sync"), dir.path());
    // Unreachable is distinct from AlreadyRunning: the holder exists but could not be signalled.
    EXPECT_EQ(later.acquireOrSignal(), SingleInstance::Result::Unreachable);
    // The holder here is this test process, because it owns the QLockFile, so its pid must appear
    // in problem() together with the lock path.
    EXPECT_TRUE(later.problem().contains(QString::number(QCoreApplication::applicationPid())))
        << later.problem().toStdString();
    EXPECT_TRUE(later.problem().contains(names.lockPath())) << later.problem().toStdString();
}
