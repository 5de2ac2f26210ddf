#include "platform/settings_store.h"
#include "platform/trace.h"
#include "tests/platform/trace_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvid::platform;

TEST(SettingsStore, LanguageIdRoundTripsInTheUsersConfiguration)
{
    EXPECT_FALSE(readLanguageId().has_value());
    EXPECT_TRUE(saveLanguageId(1033));
    EXPECT_EQ(readLanguageId(), 1033u);
    // Stored under the organisation "Orvid Sync" in the user's configuration folder.
    const QString file =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvid Sync/Orvid Sync.conf");
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(settingsFileName(), QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvid Sync"),
                                            QStringLiteral("Orvid Sync"))
                                      .fileName());

    // A value that is not a 32-bit number reads as absent.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvid Sync"),
              QStringLiteral("Orvid Sync"))
        .setValue(QStringLiteral("LANGUAGE"), QStringLiteral("chinese"));
    EXPECT_FALSE(readLanguageId().has_value());
    EXPECT_FALSE(installedVersion().isEmpty());
}

// A FIFO in the place of the settings file does not stop the program (the store opens its file
// blocking): it is left alone, read as empty, and a write is refused.
TEST(SettingsStore, AFifoInPlaceOfTheFileIsLeftAlone)
{
    const QString file =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Orvid Sync/Orvid Sync.conf");
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // Released after 3 s by a writer, so that a reader that blocks ends (late) instead of hanging.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(readLanguageId().has_value());
    EXPECT_FALSE(saveLanguageId(1033));
    EXPECT_LT(clock.elapsed(), 1000);
    writer.join();
    QFileInfo info(file);
    EXPECT_FALSE(info.isFile());
    QFile::remove(file);
}

TEST(Trace, TextsGoAsGivenToTheCategoryOnlyWhenOn)
{
    EXPECT_STREQ(traceCategory().categoryName(), "orvid.trace");
    EXPECT_FALSE(traceEnabled()) << "off by default";
    {
        orvid::test::TraceCapture capture;
        trace("退出测试");
        tracef("软件标示：%d", 49152);
        trace(QStringLiteral("所有对象处于激发状态\n"));
        EXPECT_EQ(capture.taken(), (QStringList{QStringLiteral("退出测试"), QStringLiteral("软件标示：49152"),
                                                QStringLiteral("所有对象处于激发状态")}));
    }
    EXPECT_FALSE(traceEnabled());

    // ORVID_TRACE=1 turns it on in a fresh process; without it nothing is written.
    for (bool on : {true, false}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (on)
            env.insert(QStringLiteral("ORVID_TRACE"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("ORVID_TRACE"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--trace"), QStringLiteral("写成功！")});
        ASSERT_TRUE(child.waitForFinished(10000));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        EXPECT_EQ(err.contains(QStringLiteral("orvid.trace: 写成功！")), on) << err.toStdString();
    }
}
