// Importing macro files: naming, the name length rule, and files that are not valid macros.
#include "macros/macro_store.h"

#include "macro_test_support.h"

namespace orvid {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class MacroImportTest : public test::MacroFolderTest
{
};

// A valid macro file with CRLF line ends, three-space indent, an integer pause of 20, and its own
// Guid and MacroName. The import test compares the stored copy with these exact bytes, so the
// import must not rewrite the file.
constexpr const char* kValidFile = "{\r\n   \"Events\" : [\r\n      {\r\n         \"Action\" : \"down\",\r\n"
                                   "         \"Button\" : 1,\r\n         \"Delay\" : 20,\r\n"
                                   "         \"Type\" : 1\r\n      }\r\n   ],\r\n   \"Guid\" : \"x\",\r\n"
                                   "   \"MacroName\" : \"theirs\",\r\n   \"Version\" : 64\r\n}\r\n";

TEST_F(MacroImportTest, ClashingTitlesGetSuffixesAndTheFileIsCopiedAsItIs)
{
    WriteBytes(OutsidePath("abc.mac"), kValidFile);
    // The expected names fit each clash appending _n to the candidate so far, with n counting from
    // 1. On the third import abc clashes, then abc_1 clashes, so the name becomes abc_1_2.
    const char* const expected[] = {"abc", "abc_1", "abc_1_2"};
    for (int i = 0; i < 3; ++i) {
        const MacroStoreResult r = store.Import(OutsidePath("abc.mac"));
        ASSERT_TRUE(r.ok) << r.messageKey.toStdString();
        EXPECT_EQ(r.name.toStdString(), expected[i]);
        // number is the position of the new macro, which is appended at the end of the list.
        EXPECT_EQ(r.number, i);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"abc", "abc_1", "abc_1_2"}));
    const std::vector<MacroInfo> list = store.List();
    // All three imports carry the same Guid x in the file, yet these identities differ, so the
    // file's Guid does not become the identity.
    EXPECT_NE(list[0].guid, list[1].guid);
    EXPECT_EQ(ReadBytes(store.EventFilePath(list[2].guid)), kValidFile);
    // An integer pause reads like its decimal text; the device form of a left press after 20 ms.
    const std::vector<MacroEvent> events = store.LoadEventsAt(2);
    ASSERT_EQ(events.size(), 1u);
    // A pause of 20 gives 0x14 in the low byte and 0x00 in the high byte. 0x81 is type 1 with the
    // down bit 0x80, and the last byte is button 1.
    EXPECT_EQ(events[0].DeviceForm(), (std::array<std::uint8_t, 4>{0x14, 0x00, 0x81, 0x01}));

    // Other letter case clashes too.
    WriteBytes(OutsidePath("ABC_1.mac"), kValidFile);
    // ABC_1 clashes with abc_1 when case is ignored, and its first free candidate is ABC_1_1.
    EXPECT_EQ(store.Import(OutsidePath("ABC_1.mac")).name.toStdString(), "ABC_1_1");
}

TEST_F(MacroImportTest, FileNameLengthRule)
{
    struct Case
    {
        const char* file;
        bool accepted;
    };
    // The title before the extension may have at most ten characters and the whole file name at
    // most fourteen. Each refusal carries message_text_32.
    const Case cases[] = {
        {"abcdefghij.mac", true},   // 10 + 4 = 14
        {"abcdefghijk.mac", false}, // title of eleven
        {"abcdefghij.macx", false}, // fifteen in all
        {"a.b.c.d.mac", true},      // the title keeps its inner dots
    };
    for (const Case& c : cases) {
        WriteBytes(OutsidePath(c.file), kValidFile);
        const MacroStoreResult r = store.Import(OutsidePath(c.file));
        EXPECT_EQ(r.ok, c.accepted) << c.file;
        EXPECT_EQ(r.messageKey.toStdString(), c.accepted ? "" : "message_text_32") << c.file;
    }
    // Only the two accepted files become macros, in import order, each named by its title without
    // the extension.
    EXPECT_EQ(Names(), (std::vector<std::string>{"abcdefghij", "a.b.c.d"}));
}

// Every refused file leaves the folder exactly as it was, and says why.
TEST_F(MacroImportTest, FilesThatAreNotValidMacrosAreRefusedWithTheirReason)
{
    // events wraps one event text in an Events array, and many repeats a valid up event n times.
    auto events = [](const std::string& event) { return R"({"Events":[)" + event + "]}"; };
    auto many = [](int n) {
        std::string s = R"({"Events":[)";
        for (int i = 0; i < n; ++i)
            s += std::string(i ? "," : "") + R"({"Action":"up","Button":4,"Delay":"10","Type":10})";
        return s + "]}";
    };
    struct Case
    {
        std::string text;
        const char* messageKey;
    };
    // Each case breaks one rule and expects that rule's key. Button and Type refuse strings,
    // fractions, booleans and null. Button must be 0 to 255 and Type below 128, even for a huge
    // integer. Delay, as a string or an integer, must be a plain decimal from 0 to 65535 with no
    // sign, space or fraction. A file of spaces one byte over kMaxMacroFileBytes gets the size
    // key, not the not-JSON key an empty file gets, so size is checked before parsing. 251 events
    // exceed the 250 the next test accepts.
    const Case cases[] = {
        {"", "message_text_macro_not_json"},
        {"not json at all", "message_text_macro_not_json"},
        {"[1,2,3]", "message_text_macro_not_json"},
        {"\"Events\"", "message_text_macro_not_json"},
        {R"({"Events":{"0":1}})", "message_text_macro_member_type"},
        {R"({"Events":"down"})", "message_text_macro_member_type"},
        {R"({"MacroName":7})", "message_text_macro_member_type"},
        {R"({"Guid":["../x"]})", "message_text_macro_member_type"},
        {R"({"Version":"64"})", "message_text_macro_member_type"},
        {events("5"), "message_text_macro_member_type"},
        {events(R"({"Button":4,"Delay":"1","Type":10})"), "message_text_macro_member_type"},
        {events(R"({"Action":1,"Button":4,"Delay":"1","Type":10})"), "message_text_macro_member_type"},
        {events(R"({"Action":"down","Button":"4","Delay":"1","Type":10})"), "message_text_macro_member_type"},
        {events(R"({"Action":"down","Button":4.0,"Delay":"1","Type":10})"), "message_text_macro_member_type"},
        {events(R"({"Action":"down","Button":true,"Delay":"1","Type":10})"),
         "message_text_macro_member_type"},
        {events(R"({"Action":"down","Button":4,"Delay":"1","Type":null})"), "message_text_macro_member_type"},
        {events(R"({"Action":"down","Button":4,"Delay":[1],"Type":10})"), "message_text_macro_member_type"},
        {events(R"({"Action":"press","Button":4,"Delay":"1","Type":10})"), "message_text_macro_action"},
        {events(R"({"Action":"down","Button":256,"Delay":"1","Type":10})"), "message_text_macro_button"},
        {events(R"({"Action":"down","Button":-1,"Delay":"1","Type":10})"), "message_text_macro_button"},
        {events(R"({"Action":"down","Button":4,"Delay":"1","Type":128})"), "message_text_macro_type"},
        {events(R"({"Action":"down","Button":4,"Delay":"1","Type":18446744073709551615})"),
         "message_text_macro_type"},
        {events(R"({"Action":"down","Button":4,"Delay":"abc","Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":"","Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":"-5","Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":" 5","Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":"65536","Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":"99999999999999999999","Type":10})"),
         "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":70000,"Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":-1,"Type":10})"), "message_text_macro_delay"},
        {events(R"({"Action":"down","Button":4,"Delay":1.5,"Type":10})"), "message_text_macro_delay"},
        {many(251), "message_text_macro_events"},
        {std::string(kMaxMacroFileBytes + 1, ' '), "message_text_macro_size"},
        {std::string(100000, '['), "message_text_macro_not_json"},
    };
    // With one macro listed, every refusal must leave the list's bytes unchanged and the folder
    // holding only macro.config, so no event file was copied in.
    WriteList({"kept"});
    const std::string before = ReadBytes(IndexPath());
    for (const Case& c : cases) {
        WriteBytes(OutsidePath("bad.mac"), c.text);
        const MacroStoreResult r = store.Import(OutsidePath("bad.mac"));
        EXPECT_FALSE(r.ok) << c.text.substr(0, 120);
        EXPECT_EQ(r.messageKey.toStdString(), c.messageKey) << c.text.substr(0, 120);
        EXPECT_EQ(ReadBytes(IndexPath()), before);
        EXPECT_EQ(Files(), QStringList{QStringLiteral("macro.config")});
    }
}

TEST_F(MacroImportTest, LimitsThemselvesAreAccepted)
{
    auto many = [](int n) {
        std::string s = R"({"Events":[)";
        for (int i = 0; i < n; ++i)
            s += std::string(i ? "," : "") + R"({"Action":"down","Button":255,"Delay":"65535","Type":127})";
        return s + "]}";
    };
    // These limits and absent parts are accepted: 250 events at the largest button, pause and
    // type, an empty object, a null Events with a fractional Version, and an empty Events array.
    const std::string cases[] = {many(250), R"({})", R"({"Events":null,"Version":64.0})", many(0)};
    for (const std::string& text : cases) {
        WriteBytes(OutsidePath("ok.mac"), text);
        EXPECT_TRUE(store.Import(OutsidePath("ok.mac")).ok) << text.substr(0, 80);
    }
    // Index 0 is the first import, with its 250 events, and the later imports follow it. Its last
    // event's device form is all 0xFF: pause 65535, type 127 with the down bit, and button 255.
    EXPECT_EQ(store.LoadEventsAt(0).size(), 250u);
    EXPECT_EQ(store.LoadEventsAt(0).back().DeviceForm(),
              (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(MacroImportTest, AMissingSourceIsAMessageNotAMacro)
{
    // A source that does not exist gives the read key and writes nothing at all, not even
    // macro.config.
    const MacroStoreResult r = store.Import(OutsidePath("gone.mac"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messageKey, QStringLiteral("message_text_macro_read"));
    EXPECT_TRUE(Files().isEmpty());
}

} // namespace
} // namespace orvid
