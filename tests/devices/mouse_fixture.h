// A simulated mouse, by cable or through its receiver, and a mouse device object whose command
// channel is open on it, with a fresh user data folder for every test.
#pragma once

#include "devices/corvane_mouse_device.h"
#include "devices/device_notice.h"
#include "profiles/data_folders.h"
#include "tests/devices/device_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvid::test {

class MouseOnDevsim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_data.isValid());
        setenv("XDG_DATA_HOME", m_data.path().toUtf8().constData(), 1);
        const char* source = std::getenv("ORVID_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        SetProgramDataFolder(QString::fromUtf8(source));
        m_previousNotices =
            SetDeviceNoticeHandler([this](QWidget*, const QString& key, int) { notices.push_back(key.toStdString()); });
        Plug(CommandChannel::Wired);
    }

    void TearDown() override
    {
        mouse.reset();
        SetDeviceNoticeHandler(m_previousNotices);
    }

    // Plugs the mouse the given way (the other way unplugged) and opens a new device object on it.
    void Plug(CommandChannel::Mode way)
    {
        mouse.reset();
        if (m_plugged) {
            sim.run({"unplug", "mouse", m_way == CommandChannel::Receiver ? "--receiver" : "--cable"});
        }
        sim.run({"plug", "mouse", way == CommandChannel::Receiver ? "--receiver" : "--cable"});
        m_plugged = true;
        m_way = way;
        Reopen();
    }

    // A new device object for the same mouse, as after a restart of the program or a re-plug.
    void Reopen()
    {
        mouse.reset();
        mouse = MakeMouse();
        mouse->SetDeviceFolderName(QStringLiteral("mouse"));
        mouse->SetScreenSize(QSize(1920, 1080));
        ASSERT_TRUE(OpenCommandChannel(*mouse, m_way, InterfacePath(sim, Node(), 1, 4)));
    }

    virtual std::unique_ptr<CCorvaneMouseDevice> MakeMouse() { return std::make_unique<CCorvaneMouseDevice>(); }

    std::string Node() const { return m_way == CommandChannel::Receiver ? "ms-receiver-if1" : "ms-wired-if1"; }

    // The whole load on this thread: the reads the tab runs on the job queue, then the rest.
    void Load()
    {
        mouse->ReadFromDevice();
        mouse->LoadFromDevice();
    }

    template <typename Done> bool RunUntil(Done done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    // Runs the event loop until the write was reported; whether the mouse took it.
    bool Took(const std::shared_ptr<QueuedWrite>& write)
    {
        EXPECT_TRUE(RunUntil([&] { return write->reported; }));
        return write->reported && !write->failed.load();
    }

    // The 71-byte block of profile p as the simulated mouse holds it.
    std::vector<uint8_t> Block(int profile = 0) { return sim.dump("mouse", "params", 128 * profile, 71); }

    Devsim sim;
    std::unique_ptr<CCorvaneMouseDevice> mouse;
    std::vector<std::string> notices;

private:
    QTemporaryDir m_data;
    CommandChannel::Mode m_way = CommandChannel::Wired;
    bool m_plugged = false;
    DeviceNoticeHandler m_previousNotices;
};

} // namespace orvid::test
