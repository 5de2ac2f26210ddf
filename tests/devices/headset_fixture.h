// A simulated headset by cable and a headset device object with its voice pages (built from their
// layouts), its command channel open on the headset's interface, a fresh user data folder, and
// the simulator's audio chip: its call log and its properties.
#pragma once

#include "devices/corvane_vo6533_device.h"
#include "pages/magic_control.h"
#include "pages/voice6533_control.h"
#include "platform/ui_builder.h"
#include "profiles/data_folders.h"
#include "tests/devices/device_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace orvid::test {

class HeadsetOnDevsim : public ::testing::Test
{
protected:
    static constexpr int kHeadsetRow = 10;

    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_data.isValid());
        setenv("XDG_DATA_HOME", m_data.path().toUtf8().constData(), 1);
        const char* source = std::getenv("ORVID_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        SetProgramDataFolder(QString::fromUtf8(source));
        CDialogBuilder::SetResourcePath(QString::fromUtf8(source) + QStringLiteral("/skin/"));
        sim.run({"plug", "headset"});
        MakeHeadset();
    }

    // A new device object for the headset, with its pages bound (as after a start of the program).
    void MakeHeadset()
    {
        headset.reset();
        headset = std::make_unique<CCorvaneVO6533Device>();
        headset->SetDeviceFolderName(QStringLiteral("HD"));
        headset->SetProfileFileName(QStringLiteral("HD"));
        headset->SetPageLayoutPath(QStringLiteral("XML/DeviceXml/vo6533device.ui"));
        voice = BuildPage<CVoice6533ControlUI>("XML/CustomControlXML/Voice6533Control.ui");
        magic = BuildPage<CMagicControlUI>("XML/CustomControlXML/MagicControl.ui");
        ASSERT_NE(voice, nullptr);
        ASSERT_NE(magic, nullptr);
        headset->BindDevicePage();
        Attach();
    }

    // Opens the command channel on the headset's interface and binds it, as the device list does.
    void Attach()
    {
        const std::string path = InterfacePath(sim, "hs-wired-if3", 3, 0);
        ASSERT_TRUE(OpenCommandChannel(*headset, CommandChannel::Wired, path));
        headset->BindInterface(kHeadsetRow, CCorvaneVO6533Device::kClassKind, 0, path);
    }

    // The load after an attach: the reads the tab runs on the job queue, then the rest.
    void Load()
    {
        headset->ReadFromDevice();
        headset->LoadFromDevice();
    }

    // The chip's property calls since the last look, as "NAME write VALUE [channel C]" or
    // "NAME read"; a failed call ends with " failed". The log is cleared.
    std::vector<std::string> ChipCalls()
    {
        std::vector<std::string> calls;
        const Json::Value data = sim.run({"chip", "headset", "log", "--clear"});
        for (const Json::Value& e : data["entries"]) {
            if (e["call"].asString() != "property") {
                continue;
            }
            std::string line = e["name"].asString() + (e["set"].asInt() ? " write " + e["value"].asString() : " read");
            if (e.isMember("channel") && e["set"].asInt()) {
                line += " channel";
                for (const Json::Value& c : e["channel"]) {
                    line += " " + std::to_string(c.asInt());
                }
            }
            if (e["result"].asInt() != 0) {
                line += " failed";
            }
            calls.push_back(line);
        }
        return calls;
    }

    // The writes only.
    std::vector<std::string> ChipWrites()
    {
        std::vector<std::string> writes;
        for (const std::string& c : ChipCalls()) {
            if (c.find(" write ") != std::string::npos) {
                writes.push_back(c);
            }
        }
        return writes;
    }

    std::string ChipValue(const std::string& name, const char* flow = "input")
    {
        return sim.run({"dump", "headset", "chip"})[flow][name].asString();
    }

    // The profile as saved on disk.
    HeadsetSettings SavedSettings()
    {
        CVo6533Profiledata saved;
        saved.LoadProfile(headset->GetProfilePath());
        return saved.GetHeadsetSettings();
    }

    template <class T> T* BuildPage(const char* layout)
    {
        struct Callback : IDialogBuilderCallback
        {
            QWidget* CreateControl(const QString& className, QWidget* parent) override
            {
                if (className == QLatin1String("Voice6533Control")) {
                    return new CVoice6533ControlUI(parent);
                }
                if (className == QLatin1String("MagicControl")) {
                    return new CMagicControlUI(parent);
                }
                return nullptr;
            }
        } callback;
        QWidget* root = CDialogBuilder::Create(QString::fromLatin1(layout), &callback, headset.get());
        auto* page = qobject_cast<T*>(root);
        EXPECT_NE(page, nullptr) << CDialogBuilder::LastError().toStdString();
        return page;
    }

    QTemporaryDir m_data;
    Devsim sim;
    std::unique_ptr<CCorvaneVO6533Device> headset;
    CVoice6533ControlUI* voice = nullptr;
    CMagicControlUI* magic = nullptr;
};

} // namespace orvid::test
