// AudioFile.json: the music style record, the user's copy, saving and resetting.
#include "input_audio/music_style.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvid;

namespace {

// A program data folder of the test's own, with (or without) a default AudioFile.json.
class DataFolders
{
public:
    // A default-constructed QByteArray is null, so the default argument writes no default file,
    // while "{{{" is non-null and is written. The user's copy is removed so each test starts
    // without one unless it writes its own.
    explicit DataFolders(const QByteArray& defaults = {})
    {
        // DefaultData is created even without defaults, so in that case only the file is missing.
        QDir(dir_.path()).mkpath(QStringLiteral("DefaultData"));
        if (!defaults.isNull()) {
            QFile f(dir_.path() + QStringLiteral("/DefaultData/AudioFile.json"));
            f.open(QIODevice::WriteOnly);
            f.write(defaults);
        }
        SetProgramDataFolder(dir_.path());
        QFile::remove(UserPath());
    }
    ~DataFolders()
    {
        // QTemporaryDir deletes its own folder, but the user's copy and every AudioFile.json*.bak
        // backup, such as AudioFile.json.bak and AudioFile.json.1.bak, are removed here so later
        // tests see none. UserDataFolder() is joined straight to file names, so it carries its own
        // trailing separator.
        QFile::remove(UserPath());
        for (const QString& bak : QDir(UserDataFolder()).entryList({QStringLiteral("AudioFile.json*.bak")}))
            QFile::remove(UserDataFolder() + bak);
    }
    static QString UserPath() { return UserDataFolder() + QStringLiteral("AudioFile.json"); }
    static QByteArray UserBytes()
    {
        QFile f(UserPath());
        // A missing or unreadable file reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteUser(const QByteArray& bytes)
    {
        QFile f(UserPath());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir dir_;
};

QByteArray SourceDefaults()
{
    // The shipped defaults come from the source tree named by ORVID_SOURCE_DIR; if the file cannot
    // be opened the result is empty.
    QFile f(qEnvironmentVariable("ORVID_SOURCE_DIR") + QStringLiteral("/DefaultData/AudioFile.json"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

Json::Value Parse(const QByteArray& bytes)
{
    Json::Value v;
    // The parser's return value is ignored; callers compare only what it leaves in v.
    JsonFileHelper::ParseJsonText(bytes.toStdString(), &v);
    return v;
}

} // namespace

TEST(MusicStyle, TheDefaultsGiveFourNamedGroups)
{
    // ReadMusicStyle is given the object that holds AudioLightInfo, here the Device member of the
    // shipped defaults.
    const MusicStyleRecord r = ReadMusicStyle(Parse(SourceDefaults())["Device"]);
    EXPECT_EQ(r.selectedGroup, 0);
    EXPECT_EQ(r.names[0], QStringLiteral("第一组"));
    EXPECT_EQ(r.names[3], QStringLiteral("第四组"));
    EXPECT_EQ(r.colours[0], (std::array<std::uint8_t, 3>{9, 0, 0}));
    EXPECT_EQ(r.colours[1], (std::array<std::uint8_t, 3>{0, 9, 0}));
    EXPECT_EQ(r.colours[2], (std::array<std::uint8_t, 3>{0, 0, 9}));
    EXPECT_EQ(r.colours[3], (std::array<std::uint8_t, 3>{9, 9, 9}));
}

TEST(MusicStyle, ReadingTakesLowBytesAndToleratesMissingParts)
{
    struct Case
    {
        const char* json;
        std::uint8_t selected;
        std::uint8_t red0;
        const char* name1;
    };
    // Only the low byte of an integer is kept: 258 is 0x102 and gives 2, 265 is 0x109 and gives 9,
    // and -1 gives 255. A number written as a string, a name that is not a string, a null or
    // absent AudioLightInfo and a non-object root all fall back to 0 and an empty name.
    // nStyleName1 fills names[0], nStyleR0 fills colours[0][0].
    const Case cases[] = {
        {R"({"AudioLightInfo":{"nAudioStyle":258,"nStyleR0":265,"nStyleName1":"Bass"}})", 2, 9, "Bass"},
        {R"({"AudioLightInfo":{"nAudioStyle":"2","nStyleR0":-1,"nStyleName1":7}})", 0, 255, ""},
        // Beyond 64 bits or not finite: the default, not an exception or undefined behaviour.
        {R"({"AudioLightInfo":{"nAudioStyle":9223372036854775808,"nStyleR0":1e300}})", 0, 0, ""},
        {R"({"AudioLightInfo":{"nAudioStyle":18446744073709551615,"nStyleR0":-1e300}})", 0, 0, ""},
        {R"({"AudioLightInfo":null})", 0, 0, ""},
        {R"({"Other":1})", 0, 0, ""},
        {R"([1,2])", 0, 0, ""},
        {R"(null)", 0, 0, ""},
    };
    for (const Case& c : cases) {
        const MusicStyleRecord r = ReadMusicStyle(Parse(c.json));
        EXPECT_EQ(r.selectedGroup, c.selected) << c.json;
        EXPECT_EQ(r.colours[0][0], c.red0) << c.json;
        EXPECT_EQ(r.names[0], QString::fromUtf8(c.name1)) << c.json;
    }
}

TEST(MusicStyle, SavingWritesTheGroupsAndKeepsTheFilesOtherMembers)
{
    test::EnsureApp();
    DataFolders folders(SourceDefaults());
    AudioStyleStore store;
    store.Load();
    ASSERT_TRUE(QFile::exists(DataFolders::UserPath()));
    // Something else in the user's file stays.
    Json::Value file = Parse(DataFolders::UserBytes());
    file["Extra"] = "kept";
    // The extra member is added to the file on disk after Load, so the later checks show that Save
    // keeps members it does not own.
    ASSERT_TRUE(JsonFileHelper().WriteJsonFile(DataFolders::UserPath(), file));

    MusicStyleRecord r = store.Record();
    r.selectedGroup = 2;
    r.names[2] = QStringLiteral("鼓点");
    r.colours[2] = {1, 2, 3};
    store.WriteRecord(r);
    ASSERT_TRUE(store.Save());

    const Json::Value saved = Parse(DataFolders::UserBytes());
    EXPECT_EQ(saved["Extra"].asString(), "kept");
    const Json::Value& info = saved["Device"]["AudioLightInfo"];
    EXPECT_EQ(info["nAudioStyle"].asInt(), 2);
    // Names are numbered from 1 in the file and colours from 0, so names[2] goes to nStyleName3
    // while colours[2] goes to nStyleR2 and nStyleB2.
    EXPECT_EQ(info["nStyleName3"].asString(), "鼓点");
    EXPECT_EQ(info["nStyleR2"].asInt(), 1);
    EXPECT_EQ(info["nStyleB2"].asInt(), 3);
    // 17 members: nAudioStyle, four names and twelve colour components (4 groups × 3).
    EXPECT_EQ(info.size(), 17u);
    EXPECT_EQ(ReadMusicStyle(saved["Device"]), r);
}

TEST(MusicStyle, AnUnparsableFileIsKeptBesideBeforeItIsReplaced)
{
    test::EnsureApp();
    DataFolders folders(SourceDefaults());
    const QByteArray broken = "{ \"Device\": { \"AudioLightInfo\": ";
    DataFolders::WriteUser(broken);
    AudioStyleStore store;
    store.Load(); // seeds the defaults, keeping the broken file
    // The first backup is AudioFile.json.bak; a later, different damage gets AudioFile.json.1.bak.
    QFile bak(DataFolders::UserPath() + QStringLiteral(".bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), broken);
    EXPECT_EQ(store.Record().names[1], QStringLiteral("第二组"));

    // Broken the same way again before a save: those bytes are kept already (one backup per
    // damage), then the file is written.
    DataFolders::WriteUser(broken);
    ASSERT_TRUE(store.Save());
    // No .1.bak appears because these bytes match the backup already kept.
    EXPECT_FALSE(QFile::exists(DataFolders::UserPath() + QStringLiteral(".1.bak")));
    // Broken another way: kept beside as well.
    const QByteArray brokenAgain = "{ \"Device\": [";
    DataFolders::WriteUser(brokenAgain);
    ASSERT_TRUE(store.Save());
    QFile bak2(DataFolders::UserPath() + QStringLiteral(".1.bak"));
    ASSERT_TRUE(bak2.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak2.readAll(), brokenAgain);
    EXPECT_EQ(ReadMusicStyle(Parse(DataFolders::UserBytes())["Device"]).names[1], QStringLiteral("第二组"));
}

TEST(MusicStyle, ResetNeverWritesNull)
{
    test::EnsureApp();
    struct Case
    {
        const char* what;
        QByteArray defaults;
        bool replaced;
    };
    const Case cases[] = {
        {"defaults present", SourceDefaults(), true},
        {"no default file", QByteArray(), false},
        {"default file does not parse", QByteArray("{{{"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolders folders(c.defaults);
        const QByteArray mine = R"({"Device":{"AudioLightInfo":{"nAudioStyle":3,"nStyleName1":"Mine"}}})";
        DataFolders::WriteUser(mine);
        AudioStyleStore store;
        store.Load();
        // Reset returns whether the defaults replaced the user's copy. Without a default file, or
        // with one that does not parse, it returns false, and both the file bytes and the loaded
        // record keep the user's values, selectedGroup 3 included.
        EXPECT_EQ(store.Reset(), c.replaced);
        if (c.replaced) {
            EXPECT_EQ(store.Record().names[0], QStringLiteral("第一组"));
            // Compared as parsed JSON, so only content, not formatting, must match.
            EXPECT_EQ(Parse(DataFolders::UserBytes()), Parse(c.defaults));
        } else {
            EXPECT_EQ(DataFolders::UserBytes(), mine);
            EXPECT_EQ(store.Record().names[0], QStringLiteral("Mine"));
            EXPECT_EQ(store.Record().selectedGroup, 3);
        }
    }
}
