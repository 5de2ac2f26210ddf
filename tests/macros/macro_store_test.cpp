// The macro store on real files: the list and event files it writes, naming, rename rules,
// deletion with renumbering, export, and damaged lists.
#include "macros/macro_assignments.h"
#include "macros/macro_store.h"
#include "profiles/basic_profiledata.h"

#include "macro_test_support.h"

namespace orvid {
namespace {

using test::ReadBytes;
using test::ReadJson;
using test::WriteBytes;

class MacroStoreTest : public test::MacroFolderTest
{
};

TEST_F(MacroStoreTest, SavedEventsReadBackAndLieOnDiskAsStored)
{
    // Create on an empty folder names the first macro macro_1 at position 0 and writes only the
    // list.
    const MacroStoreResult created = store.Create();
    ASSERT_TRUE(created.ok);
    EXPECT_EQ(created.name, QStringLiteral("macro_1"));
    EXPECT_EQ(created.number, 0);
    const std::string guid = store.List().at(0).guid;
    // No event file until the first save.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("macro.config")});
    // LoadEvents on a macro that has no event file yet gives an empty list.
    EXPECT_TRUE(store.LoadEvents(guid).empty());

    // One event of each kind, with pauses 0 and 65535 at both ends of the range, so the round trip
    // covers every type and the pause limits.
    const std::vector<MacroEvent> events{
        {"down", 0x04, kMacroTypeKey, 120},           {"up", 0x04, kMacroTypeKey, 0},
        {"down", 0x01, kMacroTypeMouseButton, 65535}, {"up", 200, kMacroTypeMoveVertical, 7},
        {"down", 0x80, kMacroTypeModifier, 10},
    };
    // The name given to SaveEvents goes into the event file's MacroName, while the list below
    // still shows macro_1, so saving does not rename the macro.
    ASSERT_TRUE(store.SaveEvents(0, QStringLiteral("宏 一"), events).ok);
    EXPECT_EQ(store.LoadEvents(guid), events);
    EXPECT_EQ(store.LoadEventsAt(0), events);

    const QString file = store.EventFilePath(guid);
    // The event file is the identity plus .mac, directly inside the folder.
    EXPECT_EQ(file, Folder() + QString::fromStdString(guid) + QStringLiteral(".mac"));
    const std::string bytes = ReadBytes(file);
    // On disk the pause is a quoted decimal string and lines end in CRLF.
    EXPECT_NE(bytes.find("\"Delay\" : \"65535\",\r\n"), std::string::npos) << bytes;
    const Json::Value doc = ReadJson(file);
    EXPECT_EQ(doc["MacroName"].asString(), "宏 一");
    EXPECT_EQ(doc["Guid"].asString(), guid);
    EXPECT_EQ(doc["Version"].asInt(), 64);
    // The third event reads back with Type and Button as integers and only Delay as a string.
    EXPECT_EQ(doc["Events"][2], test::Parse(R"({"Action":"down","Button":1,"Delay":"65535","Type":1})"));

    const Json::Value index = ReadJson(IndexPath());
    // The list holds only a name and an identity for each macro, under MacroInfo.
    EXPECT_EQ(index, test::Parse(R"({"MacroInfo":[{"MacroName":"macro_1","Guid":")" + guid + R"("}]})"));

    // A macro emptied of its actions has no "Events" at all.
    ASSERT_TRUE(store.SaveEvents(0, QStringLiteral("macro_1"), {}).ok);
    EXPECT_FALSE(ReadJson(file).isMember("Events"));
}

TEST_F(MacroStoreTest, SavingKeepsTheFirst250ActionsAndSaysSo)
{
    ASSERT_TRUE(store.Create().ok);
    // The 260 events use their index as both button and pause, so the last kept event can be told
    // apart from all the others.
    std::vector<MacroEvent> events(260);
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i] = {"down", static_cast<std::uint8_t>(i), kMacroTypeKey, static_cast<std::uint16_t>(i)};
    const MacroStoreResult saved = store.SaveEvents(0, QStringLiteral("macro_1"), events);
    EXPECT_TRUE(saved.ok);
    // The save still succeeds but returns message_text_17, telling the caller that the events past
    // 250 were dropped.
    EXPECT_EQ(saved.messageKey, QStringLiteral("message_text_17"));
    const std::vector<MacroEvent> loaded = store.LoadEventsAt(0);
    ASSERT_EQ(loaded.size(), 250u);
    EXPECT_EQ(loaded.back(), events[249]);
}

TEST_F(MacroStoreTest, CreateTakesTheSmallestFreeNumberIgnoringCase)
{
    struct Case
    {
        std::vector<std::string> existing;
        const char* expected;
    };
    // WriteList resets the list for each case. Numbers are matched without regard to case, so
    // MACRO_2 and Macro_1 take 2 and 1, and names such as x are ignored. The new name takes the
    // smallest free number and is appended, so its position equals the count of existing macros.
    const Case cases[] = {
        {{}, "macro_1"},
        {{"macro_1", "MACRO_2"}, "macro_3"},
        {{"macro_2"}, "macro_1"},
        {{"Macro_1", "macro_3", "x"}, "macro_2"},
    };
    for (const Case& c : cases) {
        WriteList(c.existing);
        const MacroStoreResult r = store.Create();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.name.toStdString(), c.expected);
        std::vector<std::string> expected = c.existing;
        expected.push_back(c.expected);
        EXPECT_EQ(Names(), expected);
        EXPECT_EQ(r.number, static_cast<int>(c.existing.size()));
    }
}

TEST_F(MacroStoreTest, FiftyMacrosAreTheLimitForCreateAndImport)
{
    std::vector<std::string> names;
    // Fills the list up to kMaxMacros with names that do not touch the macro_N numbering.
    for (int i = 0; i < kMaxMacros; ++i)
        names.push_back("m" + std::to_string(i));
    WriteList(names);
    const std::string before = ReadBytes(IndexPath());
    WriteBytes(OutsidePath("abc.mac"), R"({"Events":[]})");

    const MacroStoreResult created = store.Create();
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.messageKey, QStringLiteral("message_text_30"));
    const MacroStoreResult imported = store.Import(OutsidePath("abc.mac"));
    EXPECT_FALSE(imported.ok);
    EXPECT_EQ(imported.messageKey, QStringLiteral("message_text_30"));
    // Both refusals give message_text_30 and leave the list's bytes and the folder as they were.
    EXPECT_EQ(ReadBytes(IndexPath()), before);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("macro.config")});
}

TEST_F(MacroStoreTest, RenameRulesInTheirOrder)
{
    struct Case
    {
        int number;
        const char* name;
        const char* messageKey; // "" when accepted
    };
    // The rules apply in order. A leading space gives message_text_5_2, even a single space that
    // would otherwise count as blank. A blank or whitespace-only name gives message_text_5_1, and
    // the tab-led case reaches that rule because only a space counts as leading. A name another
    // macro holds, ignoring case, and names with control, direction-changing or invisible
    // characters give message_text_5. A macro's own name in other case, and a trailing space,
    // pass.
    const Case cases[] = {
        {1, " abc", "message_text_5_2"}, // a leading space wins over every other rule
        {1, " ", "message_text_5_2"},
        {1, "", "message_text_5_1"},
        {1, "\t \t", "message_text_5_1"},
        {1, "MACRO_1", "message_text_5"},
        {1, "Macro_2", ""}, // its own name in other letter case
        {1, "新名字 ", ""},
        // Characters that turn the text around them or show as nothing: "not valid".
        {1, "evil\u202Egnp.exe", "message_text_5"},
        {1, "a\u2066b", "message_text_5"},
        {1, "a\u200Bb", "message_text_5"},
        {1, "two\nlines", "message_text_5"},
        {1, "bell\x07", "message_text_5"},
        {1, "family \U0001F468\u200D\U0001F469", ""}, // a joined emoji is a name

        {7, "x", ""}, // nothing selected: nothing happens, nothing said
    };
    for (const Case& c : cases) {
        // The list is rewritten for every case, so each rename starts from macro_1, macro_2 and
        // macro_3.
        WriteList({"macro_1", "macro_2", "macro_3"});
        const std::string before = ReadBytes(IndexPath());
        const MacroStoreResult r = store.Rename(c.number, QString::fromUtf8(c.name));
        EXPECT_EQ(r.messageKey.toStdString(), c.messageKey) << c.name;
        // Position 3 or above selects no macro: the result is not ok, the message is empty and the
        // list is untouched.
        if (c.number >= 3) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(ReadBytes(IndexPath()), before);
        } else if (*c.messageKey == '\0') {
            EXPECT_TRUE(r.ok) << c.name;
            EXPECT_EQ(Names(), (std::vector<std::string>{"macro_1", c.name, "macro_3"}));
            // A rename changes only the name; the entry keeps its identity g1.
            EXPECT_EQ(store.List().at(1).guid, "g1");
        } else {
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_EQ(r.name, QStringLiteral("macro_2")) << "the field gets the current name back";
            EXPECT_EQ(ReadBytes(IndexPath()), before) << c.name;
        }
    }
}

TEST_F(MacroStoreTest, DeleteRemovesTheFileAndMovesLaterMacrosDown)
{
    // Each macro gets one event whose button is its position, so after the deletion the actions
    // show which macro moved where.
    WriteList({"m0", "m1", "m2", "m3", "m4"});
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(
            store.SaveEvents(i, QString::number(i), {{"down", static_cast<std::uint8_t>(i), 10, 5}}).ok);

    // Delete returns the removed name and drops g2.mac. Every other file keeps its identity, so
    // only the positions shift.
    const MacroStoreResult r = store.Delete(2);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.name, QStringLiteral("m2"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"m0", "m1", "m3", "m4"}));
    EXPECT_EQ(Files(), (QStringList{"g0.mac", "g1.mac", "g3.mac", "g4.mac", "macro.config"}));
    // Macro 2 is now the former macro 3, with its own actions.
    EXPECT_EQ(store.LoadEventsAt(2).at(0).button, 3);

    // Only four macros remain, so position 4 no longer exists and nothing more is removed.
    EXPECT_FALSE(store.Delete(4).ok);
    EXPECT_EQ(Names().size(), 4u);
}

// Deleting macro 2 of 5: keys on macro 2 return to their default, keys on 3 and 4 move down, keys on
// 0 and 1 and keys of other kinds stay, in every profile file.
TEST_F(MacroStoreTest, DeletingAMacroRenumbersKeyAssignmentsInEveryProfile)
{
    struct Key
    {
        std::uint32_t assignment;
        std::uint32_t defaultAssignment;
        std::uint32_t expected;
    };
    // These expectations put the macro number in the middle byte when the top byte is 0x70 or
    // 0x71. 0x700200 names macro 2 and falls back to its default 0x200004, 0x700300 becomes
    // 0x700200, 0x710400 becomes 0x710300, and macros 0 and 1 stay. The 0x20 kind keeps its 0x03,
    // and DefaultAssignment never changes.
    const Key keys[] = {
        {0x700200, 0x200004, 0x200004}, {0x710200, 0x200005, 0x200005}, {0x700300, 0x200006, 0x700200},
        {0x710400, 0x200007, 0x710300}, {0x700000, 0x200008, 0x700000}, {0x710100, 0x200009, 0x710100},
        {0x200300, 0x20000A, 0x200300}, // not a macro: its data byte is no macro number
    };
    Json::Value profile(Json::objectValue);
    profile["profilename"] = "P";
    for (const Key& k : keys) {
        Json::Value e(Json::objectValue);
        e["Assignment"] = k.assignment;
        e["DefaultAssignment"] = k.defaultAssignment;
        profile["Device"][0]["KeyList"].append(e);
    }
    const std::vector<QString> paths{OutsidePath("a.Json"), OutsidePath("b.Json")};
    for (const QString& p : paths)
        ASSERT_TRUE(JsonFileHelper().WriteJsonFile(p, profile));

    // KeyListUsesMacro checks the key list loaded from the first file. RemoveMacroFromProfiles
    // receives both paths and must rewrite each one, keeping other fields such as profilename.
    CBasicProfiledata data;
    data.LoadOtherProfile(paths[0]);
    EXPECT_TRUE(KeyListUsesMacro(data.GetOtherKeyList(), 2));
    EXPECT_FALSE(KeyListUsesMacro(data.GetOtherKeyList(), 5));
    ASSERT_TRUE(RemoveMacroFromProfiles(&data, paths, 2));
    for (const QString& p : paths) {
        const Json::Value doc = ReadJson(p);
        EXPECT_EQ(doc["profilename"].asString(), "P");
        for (Json::ArrayIndex i = 0; i < std::size(keys); ++i) {
            EXPECT_EQ(doc["Device"][0]["KeyList"][i]["Assignment"].asUInt(), keys[i].expected) << i;
            EXPECT_EQ(doc["Device"][0]["KeyList"][i]["DefaultAssignment"].asUInt(),
                      keys[i].defaultAssignment);
        }
    }
}

TEST_F(MacroStoreTest, ExportCopiesTheFileAndRefusesAMacroWithoutOne)
{
    // Two macros are created, and only the second gets an event file.
    ASSERT_TRUE(store.Create().ok);
    ASSERT_TRUE(store.Create().ok);
    ASSERT_TRUE(store.SaveEvents(1, QStringLiteral("macro_2"), {{"up", 2, 1, 300}}).ok);
    const QString target = OutsidePath("keep.mac");
    WriteBytes(target, "what the user had");

    // Macro 0 has no event file, so the export is refused with message_text_macro_no_file and the
    // existing target keeps its bytes.
    const MacroStoreResult refused = store.Export(0, target);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.messageKey, QStringLiteral("message_text_macro_no_file"));
    EXPECT_EQ(ReadBytes(target), "what the user had");

    ASSERT_TRUE(store.Export(1, target).ok);
    // The export overwrites the existing target with an exact copy of the event file.
    EXPECT_EQ(ReadBytes(target), ReadBytes(store.EventFilePath(store.List().at(1).guid)));
}

// A damaged list hides no macro: it is kept as ".bak" (once per damage, not at every read) and
// rebuilt from the event files, in the order of their identities and under the names they hold.
TEST_F(MacroStoreTest, AnUnusableListIsKeptAsBakAndRebuiltFromTheEventFiles)
{
    // Four kinds of damage: cut-off JSON, an array at the root, a MacroInfo that is not an array,
    // and content that is not JSON at all.
    const char* const damaged[] = {"{\"MacroInfo\": [ {\"MacroName\": \"a\"", "[1, 2]", "{\"MacroInfo\": 5}",
                                   "\x7f"
                                   "ELF"};
    for (const char* text : damaged) {
        // Each round starts from an empty folder, so the backup checks see only this round's .bak.
        QDir(Folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Folder()));
        // The files are written out of order. 002 carries its own Guid x, 001 has a name that is
        // not a string, and 003 holds no JSON. The rebuilt list must be sorted by file stem, leave
        // 003 out and use the stem as the identity.
        WriteBytes(Folder() + "2024_05_01_10_00_00_002.mac", R"({"MacroName":"Third","Guid":"x","Events":[]})");
        WriteBytes(Folder() + "2024_05_01_10_00_00_000.mac", R"({"MacroName":"First","Events":[]})");
        WriteBytes(Folder() + "2024_05_01_10_00_00_001.mac", R"({"MacroName":7,"Events":[]})");
        WriteBytes(Folder() + "2024_05_01_10_00_00_003.mac", "not a macro");
        WriteBytes(IndexPath(), text);

        // Reading the names triggers the rebuild. The macro whose name is not a string becomes
        // macro_2, even though macro_1 is still free, as the Create below shows.
        EXPECT_EQ(Names(), (std::vector<std::string>{"First", "macro_2", "Third"})) << text;
        const std::vector<MacroInfo> list = store.List();
        ASSERT_EQ(list.size(), 3u) << text;
        EXPECT_EQ(list[0].guid, "2024_05_01_10_00_00_000");
        EXPECT_EQ(list[2].guid, "2024_05_01_10_00_00_002");
        EXPECT_EQ(store.LoadEventsAt(2).size(), 0u);
        EXPECT_EQ(ReadBytes(IndexPath() + ".bak"), text) << text;
        EXPECT_FALSE(QFile::exists(IndexPath() + ".1.bak")) << text;
        EXPECT_EQ(ReadJson(IndexPath())["MacroInfo"].size(), 3u) << "the rebuilt list is stored";

        // Damaged again the same way: still one backup.
        WriteBytes(IndexPath(), text);
        EXPECT_EQ(Names().size(), 3u);
        EXPECT_FALSE(QFile::exists(IndexPath() + ".1.bak")) << text;
        // Create after the rebuild takes macro_1, the smallest number not in use, and appends it
        // at the end.
        const MacroStoreResult r = store.Create();
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(Names(), (std::vector<std::string>{"First", "macro_2", "Third", "macro_1"})) << text;
    }
}

// Identities come from a file that anyone may have edited: one that is not a plain file stem
// never names a file, inside the folder or out of it.
TEST_F(MacroStoreTest, IdentitiesThatAreNotPlainStemsNameNoFile)
{
    // A macro file outside the folder that a path-like identity could otherwise reach.
    WriteBytes(OutsidePath("victim.mac"),
               R"({"Events":[{"Action":"down","Button":4,"Delay":"1","Type":10}]})");
    // Parent references, an absolute path, both kinds of separator, an empty stem, a leading dot
    // and a stem with non-ASCII bytes.
    const char* const guids[] = {"../victim", "/tmp/victim", "..", "", "a/b", ".hidden", "a\\b", "g\xC3\xA9"};
    for (const char* guid : guids) {
        Json::Value doc;
        doc["MacroInfo"][0]["MacroName"] = "evil";
        doc["MacroInfo"][0]["Guid"] = guid;
        ASSERT_TRUE(JsonFileHelper().WriteJsonFile(IndexPath(), doc));
        // No file path is formed for any of these identities. Loading gives nothing, and saving
        // and export are refused. Delete still removes the list entry, while the outside file
        // stays and no export file appears.
        EXPECT_TRUE(store.EventFilePath(guid).isEmpty()) << guid;
        EXPECT_TRUE(store.LoadEventsAt(0).empty()) << guid;
        EXPECT_FALSE(store.SaveEvents(0, QStringLiteral("evil"), {{"down", 1, 1, 1}}).ok) << guid;
        EXPECT_FALSE(store.Export(0, OutsidePath("out.mac")).ok) << guid;
        EXPECT_TRUE(store.Delete(0).ok) << guid;
        EXPECT_TRUE(QFile::exists(OutsidePath("victim.mac"))) << guid;
        EXPECT_FALSE(QFile::exists(OutsidePath("out.mac"))) << guid;
    }
}

TEST_F(MacroStoreTest, NoFolderNoFiles)
{
    // A store with no folder set lists nothing and refuses both create and import.
    CMacroStore unset;
    EXPECT_TRUE(unset.List().empty());
    EXPECT_FALSE(unset.Create().ok);
    EXPECT_FALSE(unset.Import(OutsidePath("abc.mac")).ok);
    // Nothing is written into the fixture's directory either.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A write that fails is told to the caller and leaves nothing half done.
TEST_F(MacroStoreTest, FailedWritesAreReportedAndChangeNothing)
{
    ASSERT_TRUE(store.Create().ok);
    const std::string guid = store.List().at(0).guid;
    // A folder where the event file should go: the file cannot be written.
    ASSERT_TRUE(QDir(Folder()).mkdir(QString::fromStdString(guid) + ".mac"));
    const MacroStoreResult saved = store.SaveEvents(0, QStringLiteral("macro_1"), {{"down", 4, 10, 1}});
    EXPECT_FALSE(saved.ok);
    // The failure comes back as message_text_macro_write rather than being ignored.
    EXPECT_EQ(saved.messageKey, QStringLiteral("message_text_macro_write"));

    // A "folder" that is a file: neither the list nor an imported file can be written.
    WriteBytes(OutsidePath("plain"), "x");
    WriteBytes(OutsidePath("abc.mac"), R"({"Events":[]})");
    CMacroStore broken;
    // The folder path points at a plain file, so neither the list nor an event file can be
    // written.
    broken.SetFolder(OutsidePath("plain"));
    for (const MacroStoreResult& r : {broken.Create(), broken.Import(OutsidePath("abc.mac"))}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messageKey, QStringLiteral("message_text_macro_write"));
    }
    // The plain file keeps its content, so the failed writes did not replace it.
    EXPECT_EQ(ReadBytes(OutsidePath("plain")), "x");
}

} // namespace
} // namespace orvid
