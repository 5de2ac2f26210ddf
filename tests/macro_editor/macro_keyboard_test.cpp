// The macro editor on a keyboard page, against the simulated keyboard: a macro recorded from keys
// typed into a real X server, assigned to a key and written with the key page's write button lands
// in the keyboard's macro area; the key page and the key picture follow the macro list; deleting a
// macro moves the keys of every profile with it.
#include "input_audio/device_hook.h"
#include "pages/device_key_button.h"
#include "pages/key_set_control.h"
#include "pages/macro_control.h"
#include "pages/select_panel.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "platform/x_input_codes.h"
#include "platform/xtest/x_injector.h"
#include "platform/xtest/xvfb_server.h"
#include "profiles/profile_manager.h"
#include "tests/devices/keyboard_fixture.h"
#include "tests/platform/event_loop.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QUiLoader>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvid::test {
namespace {

QString Skin()
{
    return QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) + QStringLiteral("/skin/");
}

class KeyPageCallback : public IDialogBuilderCallback
{
public:
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        if (className.compare(QLatin1String("KeySetControl"), Qt::CaseInsensitive) == 0)
            return new CKeySetControlUI(parent);
        return nullptr;
    }
};

class EditorLoader : public QUiLoader
{
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("CMacroControlUI"))
            return QUiLoader::createWidget(className, parent, name);
        auto* editor = new CMacroControlUI(parent);
        editor->setObjectName(name);
        return editor;
    }
};

template <class T> T* Child(QWidget* root, const char* name)
{
    T* child = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

uint32_t Assignment(uint8_t a2, uint8_t a1, uint8_t a0)
{
    return uint32_t(a2) << 16 | uint32_t(a1) << 8 | a0;
}

// The keyboard's page as the device builds it: a key picture with F1-F3, the key page and the
// macro editor, in English.
class MacroKeyboardTest : public KeyboardOnDevsim
{
protected:
    void SetUp() override
    {
        KeyboardOnDevsim::SetUp();
        CDialogBuilder::SetResourcePath(Skin());
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_en.xml")));
        keyboard->SetPageLayoutPath(QStringLiteral("keyboarddevice.ui"));
        keyboard->SetKeyCount(kKeyboardKeyPositions);
        auto* panel = new CSelectPanelUI(keyboard.get());
        panel->setObjectName(QString::fromLatin1(CCorvaneKeyboardDevice::kKeyPanelName));
        for (int p = 1; p <= 3; ++p) {
            keys[p] = new CDeviceKeyButtonUI(panel);
            keys[p]->setObjectName(QStringLiteral("key_%1").arg(p));
        }
        page = qobject_cast<CKeySetControlUI*>(CDialogBuilder::Create(
            QStringLiteral("XML/CustomControlXML/KeySetControl.ui"), &pageCallback, keyboard.get()));
        ASSERT_NE(page, nullptr) << CDialogBuilder::LastError().toStdString();
        QFile layout(Skin() + QStringLiteral("XML/CustomControlXML/MacroControl.ui"));
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
        EditorLoader loader;
        editor = qobject_cast<CMacroControlUI*>(loader.load(&layout, keyboard.get()));
        ASSERT_NE(editor, nullptr);
        CResourceManager::GetInstance().BindTexts(editor);
        MacroEditorHost host;
        host.message = [this](const QString& key, bool) {
            asked.push_back(key.toStdString());
            return key != refused;
        };
        editor->SetHost(host);
        keyboard->BindDevicePage();
        Load();
        keyboard->resize(1000, 640);
        keyboard->show();
    }

    // The active profile's key list with these assignments, as the key page would have stored it.
    void AssignKeys(const std::vector<std::pair<int, uint32_t>>& assignments)
    {
        std::vector<KeyListEntry> list = keyboard->GetKeyList();
        for (const auto& [p, packed] : assignments)
            list[size_t(p)].current = {list[size_t(p)].current.keyIndex, uint8_t(packed >> 16),
                                       uint8_t(packed >> 8), uint8_t(packed)};
        keyboard->SetKeyList(list);
        keyboard->ProfileData().SetKeyList(list);
        ASSERT_TRUE(keyboard->StoreProfile(false));
        keyboard->ShowKeyFunctions();
    }

    std::vector<uint32_t> KeysInFile(const QString& path, std::vector<int> positions)
    {
        JsonFileHelper json;
        const Json::Value profile = json.ReadJsonFile(path);
        std::vector<uint32_t> keys;
        for (int p : positions)
            keys.push_back(profile["Device"][0]["KeyList"][p]["Assignment"].asUInt());
        return keys;
    }

    std::vector<uint32_t> KeysInMemory(std::vector<int> positions)
    {
        std::vector<uint32_t> keys;
        for (int p : positions)
            keys.push_back(keyboard->GetKeyList()[size_t(p)].current.Packed());
        return keys;
    }

    QStringList MacroChoices()
    {
        QStringList items;
        auto* combo = Child<QComboBox>(page, "keyset_macro_combo");
        for (int i = 0; combo && i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    KeyPageCallback pageCallback;
    CDeviceKeyButtonUI* keys[4] = {};
    CKeySetControlUI* page = nullptr;
    CMacroControlUI* editor = nullptr;
    std::vector<std::string> asked;
    QString refused; // the message the user declines
};

TEST_F(MacroKeyboardTest, ARecordedMacroAssignedToAKeyLandsInTheKeyboardsMacroArea)
{
    xtest::XvfbServer server;
    ASSERT_TRUE(server.start());
    ::setenv("DISPLAY", server.display().c_str(), 1);
    xtest::XInjector inject(server.display());
    ASSERT_TRUE(inject.ok());

    editor->AddMacro();
    ASSERT_EQ(editor->Store().Count(), 1);
    EXPECT_EQ(MacroChoices(), QStringList{editor->Store().List()[0].name}) << "the key page's choice follows";
    Child<QAbstractButton>(editor, "macro_check_notime")->setChecked(true);
    editor->Notify(QStringLiteral("click"), Child<QWidget>(editor, "macro_btn_starredio"));
    ASSERT_TRUE(editor->IsRecording()) << editor->HintText().toStdString();
    for (uint8_t scan : {0x1E, 0x30}) { // a, b
        const uint8_t x = platform::scanCodeToXKey(scan, false).value_or(0);
        inject.key(x, true);
        inject.key(x, false);
    }
    ASSERT_TRUE(runUntil([&] { return editor->ListedEvents().size() >= 4; }));
    editor->Notify(QStringLiteral("click"), Child<QWidget>(editor, "macro_btn_stopredio"));
    ASSERT_FALSE(editor->IsRecording());
    EXPECT_TRUE(Child<QWidget>(page, "key_butt_prosave")->isEnabled()) << "the macro can be written";

    // F3 plays the macro; the write button sends the macro area and the key table.
    keyboard->SelectKey(3);
    KeyPageState macro = page->PageState();
    macro.function = kKeyFunctionMacro;
    macro.macro = 0;
    macro.playMode = 0;
    page->ShowPageState(macro);
    page->Apply();
    EXPECT_EQ(keys[3]->toolTip(), QStringLiteral("Key function: ") + editor->Store().List()[0].name);
    Child<QAbstractButton>(page, "key_butt_prosave")->click();
    // Written on the keyboard's job queue: the page hears of it afterwards.
    ASSERT_TRUE(runUntil([&] { return !Child<QWidget>(page, "key_butt_prosave")->isEnabled(); }));

    const std::vector<uint8_t> area = {
        0xAA, 0x55, 38,   0,    1,  0, 0,    0,
        0,    0,    0,    0,    0,  0, 0,    0,    // magic, L = 16 + 6 + 4 x 4, one macro
        18,   0,                                   // its offset
        4,    0,    0,    0,                       // four actions
        0,    0,    0x8A, 0x04, 0,  0, 0x0A, 0x04, // a down, a up: no pauses
        0,    0,    0x8A, 0x05, 10, 0, 0x0A, 0x05, // b down, b up with the last pause, 10
    };
    EXPECT_EQ(sim.dump("keyboard", "macro", 0, area.size()), area);
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    const size_t at = 3 * size_t(keyboard->GetPositionMaps().keyIndex[3]);
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + at, table.begin() + at + 2),
              (std::vector<uint8_t>{0x70, 0}));
    EXPECT_FALSE(Child<QWidget>(page, "key_butt_prosave")->isEnabled());
    ::unsetenv("DISPLAY");
}

TEST_F(MacroKeyboardTest, DeletingAMacroMovesTheKeysOfEveryProfileAndTheKeyDisplay)
{
    WriteMacros({"[]", "[]", "[]"}); // m0, m1, m2
    editor->SetFolder(DataFolder());
    keyboard->LoadLightLists();
    // A second profile: F1 plays m2, F2 plays m1.
    ProfileManager profiles(DataFolder(), keyboard->GetDefaultProfilePath(), 1);
    ASSERT_TRUE(profiles.Load().ok());
    ASSERT_TRUE(profiles.Add().ok());
    const QString other = profiles.ProfilePath(profiles.SelectedId());
    ASSERT_TRUE(profiles.Select(0).ok());
    {
        JsonFileHelper json;
        Json::Value doc = json.ReadJsonFile(other);
        doc["Device"][0]["KeyList"][1]["Assignment"] = Assignment(0x70, 2, 0);
        doc["Device"][0]["KeyList"][2]["Assignment"] = Assignment(0x70, 1, 0);
        ASSERT_TRUE(json.WriteJsonFile(other, doc));
    }
    // The active profile: F1 plays m0, F2 m2 three times, F3 m1.
    AssignKeys({{1, Assignment(0x70, 0, 0)}, {2, Assignment(0x71, 2, 3)}, {3, Assignment(0x70, 1, 0)}});
    const QString active = keyboard->ProfileData().GetProfilePath();
    EXPECT_EQ(keys[2]->toolTip(), QStringLiteral("Key function: m2"));

    // Declined: nothing changes.
    refused = QStringLiteral("message_text_2");
    editor->SelectMacro(1);
    editor->DeleteMacro();
    EXPECT_EQ(asked, (std::vector<std::string>{"message_text_4", "message_text_2"}));
    EXPECT_EQ(editor->Store().Count(), 3);
    EXPECT_EQ(KeysInFile(other, {1, 2}), (std::vector<uint32_t>{0x700200, 0x700100}));
    EXPECT_EQ(KeysInMemory({1, 2, 3}), (std::vector<uint32_t>{0x700000, 0x710203, 0x700100}));

    // Confirmed: m1 goes; keys of m1 return to their default, keys of m2 follow it to number 1.
    refused.clear();
    editor->SelectMacro(1);
    editor->DeleteMacro();
    ASSERT_EQ(editor->Store().Count(), 2);
    const std::vector<uint32_t> moved = {0x700000, 0x710103, 0x20003C};
    EXPECT_EQ(KeysInMemory({1, 2, 3}), moved);
    EXPECT_EQ(KeysInFile(active, {1, 2, 3}), moved) << "the active profile's file agrees with the macros";
    EXPECT_EQ(KeysInFile(other, {1, 2}), (std::vector<uint32_t>{0x700100, 0x20003B}));
    // The key page and the key picture show the list as it is now.
    EXPECT_EQ(MacroChoices(), (QStringList{QStringLiteral("m0"), QStringLiteral("m2")}));
    EXPECT_EQ(keys[2]->toolTip(), QStringLiteral("Key function: m2"));
    EXPECT_EQ(keys[3]->toolTip(), QStringLiteral("Key function: F3"));
    EXPECT_EQ(keys[3]->KeySetHidden(), 1);
    EXPECT_EQ(keys[2]->KeySetHidden(), 0);

    // A renamed macro shows its new name on the keys that play it.
    editor->SelectMacro(0);
    Child<QLineEdit>(editor, "macro_edit_macroname")->setText(QStringLiteral("jump"));
    editor->RenameMacro();
    EXPECT_EQ(keys[1]->toolTip(), QStringLiteral("Key function: jump"));
    EXPECT_EQ(MacroChoices(), (QStringList{QStringLiteral("jump"), QStringLiteral("m2")}));
}

} // namespace
} // namespace orvid::test
