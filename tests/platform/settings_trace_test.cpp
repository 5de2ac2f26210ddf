#include "platform/settings_store.h"
#include "platform/trace.h"
#include "tests/platform/trace_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <gtest/gtest.h>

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

    // A value that is not a 32-bit number reads as absent.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Orvid Sync"),
              QStringLiteral("Orvid Sync"))
        .setValue(QStringLiteral("LANGUAGE"), QStringLiteral("chinese"));
    EXPECT_FALSE(readLanguageId().has_value());
    EXPECT_FALSE(installedVersion().isEmpty());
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
