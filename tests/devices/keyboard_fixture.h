// A simulated keyboard by cable and a keyboard device object whose command channel is open on it,
// with a fresh user data folder for every test.
#pragma once

#include "devices/corvane_keyboard_device.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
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

class KeyboardOnDevsim : public ::testing::Test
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
        sim.run({"plug", "keyboard"});
        keyboard = MakeKeyboard();
        ASSERT_TRUE(
            OpenCommandChannel(*keyboard, CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 4)));
    }

    virtual std::unique_ptr<CCorvaneKeyboardDevice> MakeKeyboard()
    {
        auto device = std::make_unique<CCorvaneKeyboardDevice>();
        device->SetDeviceFolderName(QStringLiteral("keyboard"));
        return device;
    }

    // A new device object for the same keyboard, as after a restart of the program or a re-plug.
    void Replug()
    {
        keyboard.reset();
        keyboard = MakeKeyboard();
        ASSERT_TRUE(
            OpenCommandChannel(*keyboard, CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 4)));
    }

    // The whole load on this thread: the reads the tab runs on the job queue, then the rest.
    void Load()
    {
        keyboard->ReadFromDevice();
        keyboard->LoadFromDevice();
    }

    // Runs the event loop until `done` or about 3 s; returns `done()`.
    template <typename Done> bool RunUntil(Done done, int ms = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }

    // Runs the event loop until every table and macro write the keyboard queued was reported.
    bool WaitForTableWrites()
    {
        return RunUntil([&] { return keyboard->PendingTableWrites() == 0; });
    }

    // The write button's flow, to its end: whether the keyboard took everything.
    bool WriteAssignmentsAndWait()
    {
        std::optional<bool> written;
        keyboard->WriteAssignments([&written](bool took) { written = took; });
        EXPECT_TRUE(RunUntil([&] { return written.has_value(); }));
        return written.value_or(false);
    }

    // The keyboard's data folder (made when missing).
    QString DataFolder() const
    {
        const QString folder = DeviceDataFolder(QStringLiteral("keyboard"));
        EXPECT_EQ(folder, m_data.path() + QStringLiteral("/Orvid Sync/keyboard/"));
        return folder;
    }

    // Writes the macro list "macro.config" with one macro per element of `events` (macro i is named
    // "m<i>", its file "g<i>.mac").
    void WriteMacros(const std::vector<std::string>& events)
    {
        JsonFileHelper json;
        Json::Value list(Json::objectValue);
        list["MacroInfo"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < events.size(); ++i) {
            Json::Value entry(Json::objectValue);
            entry["MacroName"] = "m" + std::to_string(i);
            entry["Guid"] = "g" + std::to_string(i);
            list["MacroInfo"].append(entry);
            Json::Value file;
            ASSERT_TRUE(JsonFileHelper::ParseJsonText(
                R"({"MacroName": "m", "Version": 64, "Events": )" + events[i] + "}", &file));
            file["Guid"] = entry["Guid"];
            ASSERT_TRUE(json.WriteJsonFile(DataFolder() + QStringLiteral("g%1.mac").arg(i), file));
        }
        ASSERT_TRUE(json.WriteJsonFile(DataFolder() + QStringLiteral("macro.config"), list));
    }

    Devsim sim;
    std::unique_ptr<CCorvaneKeyboardDevice> keyboard;

private:
    QTemporaryDir m_data;
};

} // namespace orvid::test
