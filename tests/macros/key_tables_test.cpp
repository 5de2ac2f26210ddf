// The key, scan-code and mouse-action tables: lookups, the device form of actions, and the names
// a user reads in either language.
#include "macros/key_tables.h"

#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvid {
namespace {

// Builds the path of a language file in the skin folder under the directory named by
// ORVID_SOURCE_DIR. When that variable is unset it uses the current directory, so the tests read
// the real language files.
QString LanguageFile(const char* name)
{
    const char* source = std::getenv("ORVID_SOURCE_DIR");
    return QString::fromUtf8(source ? source : ".") + QStringLiteral("/skin/") + QString::fromLatin1(name);
}

class KeyTablesTest : public ::testing::Test
{
protected:
    // Every test loads a language into the one CResourceManager instance. Releasing it after each
    // test keeps one test's language from carrying into the next.
    void TearDown() override { CResourceManager::GetInstance().Release(); }
};

TEST_F(KeyTablesTest, ActionNamesInBothLanguages)
{
    struct Case
    {
        MacroEvent event;
        const char* english;
        const char* chinese;
    };
    // Each case gives the expected name in both languages. In the movement rows the action picks
    // the direction, not the value 30: a horizontal down is left and up is right, a vertical down
    // is up and up is down.
    const Case cases[] = {
        {{"down", 0x04, kMacroTypeKey, 0}, "A", "A"},
        {{"up", 0x28, kMacroTypeKey, 0}, "Enter", "回车键"},
        {{"down", 0x58, kMacroTypeKey, 0}, "Keypad Enter", "小键盘回车键"},
        {{"down", 0x32, kMacroTypeKey, 0}, "International #", "国际键 #"}, // the row without a scan code
        {{"down", 0x02, kMacroTypeModifier, 0}, "Left Shift", "左上档键"},
        {{"up", 0x80, kMacroTypeModifier, 0}, "Right Windows", "右徽标键"},
        {{"down", 0x01, kMacroTypeMouseButton, 0}, "Left button", "鼠标左键"},
        {{"up", 0x04, kMacroTypeMouseButton, 0}, "Middle button", "鼠标中键"},
        {{"down", 0x08, kMacroTypeMouseButton, 0}, "Back button", "鼠标后退键"},
        {{"up", 0x10, kMacroTypeMouseButton, 0}, "Forward button", "鼠标前进键"},
        {{"down", 30, kMacroTypeMoveHorizontal, 0}, "Move left", "向左移动"},
        {{"up", 30, kMacroTypeMoveHorizontal, 0}, "Move right", "向右移动"},
        {{"down", 30, kMacroTypeMoveVertical, 0}, "Move up", "向上移动"},
        {{"up", 30, kMacroTypeMoveVertical, 0}, "Move down", "向下移动"},
        // No name: the unnamed mouse types, unknown types and codes the tables do not hold.
        {{"down", 0x01, 2, 0}, "", ""},
        {{"down", 0x01, 3, 0}, "", ""},
        {{"down", 0x04, 77, 0}, "", ""},
        {{"down", 0xFF, kMacroTypeKey, 0}, "", ""},
        {{"down", 0x03, kMacroTypeModifier, 0}, "", ""},
        {{"down", 0x03, kMacroTypeMouseButton, 0}, "", ""},
    };
    // The same cases run once for each language file, and which column is expected follows from
    // the file name alone.
    for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(LanguageFile(file))) << file;
        const bool english = std::string(file) == "lan_en.xml";
        for (const Case& c : cases) {
            // Type and button are printed through int because, as one-byte values, the stream
            // would write them as characters.
            EXPECT_EQ(MacroEventName(c.event).toStdString(), english ? c.english : c.chinese)
                << file << " type " << int(c.event.type) << " button " << int(c.event.button);
        }
    }
}

TEST_F(KeyTablesTest, KeyFunctionNamesAndEveryNameKeyHasATextInBothLanguages)
{
    struct Case
    {
        std::uint8_t kind, byte1, byte2;
        const char* english;
    };
    // Each case is a kind byte and two data bytes. The last two cases name nothing: the kind 0x70,
    // and kind 0x20 with both data bytes zero. Only English is loaded for this part.
    const Case cases[] = {
        {0x20, 0x01, 0x00, "Left Ctrl"},    {0x20, 0x00, 0x2C, "Space"}, {0x30, 0xE9, 0x00, "Volume up"},
        {0x30, 0x26, 0x02, "Browser stop"}, {0x40, 0x02, 0x00, "Sleep"}, {0xD0, 0xA2, 0x03, "M3"},
        {0xA0, 0x1B, 0x00, "Game mode"},    {0x70, 0x01, 0x00, ""},      {0x20, 0x00, 0x00, ""},
    };
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(LanguageFile("lan_en.xml")));
    for (const Case& c : cases)
        EXPECT_EQ(KeyFunctionName(c.kind, c.byte1, c.byte2).toStdString(), c.english) << c.english;

    // Every name key in both tables must have a text in each language file, so a row added without
    // its translation fails here for the language that lacks it.
    for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(LanguageFile(file)));
        const CResourceManager& texts = CResourceManager::GetInstance();
        for (const KeyTableRow& row : kKeyTable)
            EXPECT_TRUE(texts.HasText(QString::fromUtf8(row.nameKey))) << file << " " << row.nameKey;
        for (const MouseActionRow& row : kMouseActionTable)
            EXPECT_TRUE(texts.HasText(QString::fromUtf8(row.nameKey))) << file << " " << row.nameKey;
    }
}

TEST_F(KeyTablesTest, CapturedKeysAreFoundByScanCodeAndExtendedFlag)
{
    struct Case
    {
        std::uint8_t scanCode;
        bool extended;
        int row; // -1: no row
    };
    // The same scan code leads to different rows with and without the extended flag, as 0x1D, 0x1C
    // and 0x45 show. A code with no row, or a known code with the wrong flag such as 0x1E
    // extended, gives no row.
    const Case cases[] = {
        {0x1D, false, 0},  // left Ctrl
        {0x1D, true, 4},   // right Ctrl
        {0x1C, false, 44}, // Enter
        {0x1C, true, 91},  // keypad Enter
        {0x45, false, 75}, // Pause
        {0x45, true, 86},  // Num Lock
        {0x35, true, 87},  // keypad /
        {0x72, false, 112}, {0x00, false, -1}, {0x1E, true, -1},
    };
    for (const Case& c : cases) {
        const auto row = FindKeyRowByScanCode(c.scanCode, c.extended);
        EXPECT_EQ(row.value_or(-1), c.row) << int(c.scanCode) << " " << c.extended;
    }
    // Every recordable row plays the key it names: its usage leads back to the same name.
    for (int r = 8; r < kScanCodeRows; ++r) {
        const KeyTableRow& row = kKeyTable[static_cast<std::size_t>(r)];
        EXPECT_STREQ(MacroEventNameKey({"down", row.byte2, kMacroTypeKey, 0}), row.nameKey) << r;
    }
}

TEST_F(KeyTablesTest, MouseActionLookups)
{
    // Button messages map straight to rows 0, 3 and 5.
    EXPECT_EQ(FindMouseRowByMessage(0x0201).value_or(-1), 0);
    EXPECT_EQ(FindMouseRowByMessage(0x0205).value_or(-1), 3);
    EXPECT_EQ(FindMouseRowByMessage(0x0208).value_or(-1), 5);
    EXPECT_FALSE(FindMouseRowByMessage(0x020B)); // extra buttons are told apart by which one it is
    EXPECT_FALSE(FindMouseRowByMessage(0x020A));
    // Extra buttons are looked up by their button value and a flag; these two calls land on rows 6
    // and 9.
    EXPECT_EQ(FindMouseRowByExtraButton(0x10, true).value_or(-1), 6);
    EXPECT_EQ(FindMouseRowByExtraButton(0x08, false).value_or(-1), 9);
    // Move codes have their own lookup: 0x85 and 0x04 have rows, while 0x81 has none.
    EXPECT_EQ(FindMouseRowByMoveCode(0x85).value_or(-1), 12);
    EXPECT_EQ(FindMouseRowByMoveCode(0x04).value_or(-1), 11);
    EXPECT_FALSE(FindMouseRowByMoveCode(0x81));
}

TEST_F(KeyTablesTest, DeviceFormOfActions)
{
    struct Case
    {
        MacroEvent event;
        std::array<std::uint8_t, 4> bytes;
    };
    // The expected bytes read as pause low byte, pause high byte, type with 0x80 set for a down
    // action, then button. For example, 300 is 0x012C, giving 0x2C, 0x01, and a down mouse-button
    // action of type 1 gives 0x81 while the up one gives 0x01. The key, modifier and vertical-move
    // rows imply types 10, 9 and 5.
    const Case cases[] = {
        {{"down", 0x01, kMacroTypeMouseButton, 300}, {0x2C, 0x01, 0x81, 0x01}},
        {{"up", 0x01, kMacroTypeMouseButton, 300}, {0x2C, 0x01, 0x01, 0x01}},
        {{"down", 0x04, kMacroTypeKey, 65535}, {0xFF, 0xFF, 0x8A, 0x04}},
        {{"up", 200, kMacroTypeMoveVertical, 0}, {0x00, 0x00, 0x05, 200}},
        {{"down", 0x80, kMacroTypeModifier, 20}, {0x14, 0x00, 0x89, 0x80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.event.DeviceForm(), c.bytes) << c.event.action << int(c.event.type);
}

} // namespace
} // namespace orvid
