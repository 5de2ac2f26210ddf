// Gun files: the bullets stored in them, the bounds of what is stored, and the rules that keep the
// user's file: seeding from the shipped copy, ".bak" for an unusable file, reset, import, export.
#include "macros/gun_file.h"
#include "profiles/json_file_helper.h"

#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvid::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

void Put(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

Bytes Flat(const std::vector<std::array<std::uint8_t, 4>>& events)
{
    Bytes out;
    for (const auto& e : events)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

class GunFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mouse")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("DefaultData")));
        store.SetFolders(User(), Shipped());
    }
    QString User() const { return dir.path() + QStringLiteral("/mouse/"); }
    QString Shipped() const { return dir.path() + QStringLiteral("/DefaultData/"); }
    QString UserFile(int gun) const { return User() + GunFileName(gun); }
    void Ship(int gun, const GunEvents& events)
    {
        ASSERT_TRUE(JsonFileHelper().WriteJsonFile(Shipped() + GunFileName(gun), GunDocument(events)));
    }
    GunEvents OneBulletGun(int x)
    {
        GunEvents events;
        PutBullet(&events, 0, Bullet{x, 1, 50, false, false});
        return events;
    }

    QTemporaryDir dir;
    GunFileStore store;
};

TEST_F(GunFileTest, SavedBulletHoldsItsSixEventsAndReachesTheDeviceWithoutNulls)
{
    // Bullet 2 of a gun without a file: the first twelve entries are nulls, which the device never
    // gets (no type-0 events).
    ASSERT_TRUE(store.SaveBullet(1, 2, Bullet{3, 7, 45, false, true}).ok);
    Json::Value doc;
    ASSERT_TRUE(JsonFileHelper::ParseJsonText(ReadAll(UserFile(1)), &doc));
    ASSERT_EQ(doc["Events"].size(), 18u);
    for (Json::ArrayIndex i = 0; i < 12; ++i)
        EXPECT_TRUE(doc["Events"][i].isNull()) << i;
    struct Row
    {
        const char* action;
        int button, delay, type;
    };
    const Row rows[] = {{"down", 1, 10, 1}, {"up", 1, 0, 1},   {"up", 3, 5, 4},
                        {"down", 7, 45, 5}, {"up", 0, 0, 4},   {"down", 0, 0, 5}};
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        const Json::Value& e = doc["Events"][12 + i];
        EXPECT_EQ(e["Action"].asString(), rows[i].action) << i;
        EXPECT_TRUE(e["Button"].isIntegral() && e["Delay"].isIntegral() && e["Type"].isIntegral()) << i;
        EXPECT_EQ(e["Button"].asInt(), rows[i].button) << i;
        EXPECT_EQ(e["Delay"].asInt(), rows[i].delay) << i;
        EXPECT_EQ(e["Type"].asInt(), rows[i].type) << i;
    }
    const GunEvents events = store.Load(1);
    EXPECT_EQ(Flat(GunDeviceEvents(events)),
              (Bytes{0x0A, 0x00, 0x81, 0x01, 0x00, 0x00, 0x01, 0x01, 0x05, 0x00, 0x04, 0x03,
                     0x2D, 0x00, 0x85, 0x07, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x85, 0x00}));
    EXPECT_FALSE(BulletAt(events, 0));
    EXPECT_EQ(BulletAt(events, 2), (Bullet{3, 7, 45, false, true}));
}

TEST_F(GunFileTest, ValuesAreStoredWithinTheirRange)
{
    // The direction carries the sign: a distance or pause outside its range is stored at its edge,
    // never wrapped (-5 would become 251, a pause of -1 65535).
    struct Case
    {
        Bullet typed;
        Bullet stored;
    };
    const Case cases[] = {
        {{-5, 7, 45}, {0, 7, 45}},
        {{300, 256, 65536}, {255, 255, 65535}},
        {{255, 0, -1}, {255, 0, 0}},
        {{12, 34, 65535, true, true}, {12, 34, 65535, true, true}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(store.SaveBullet(0, 29, c.typed).ok);
        EXPECT_EQ(BulletAt(store.Load(0), 29), c.stored) << c.typed.x << " " << c.typed.y << " " << c.typed.pause;
    }
}

TEST_F(GunFileTest, UserFileIsSeededAndNeverLost)
{
    const std::string garbage = "{ \"Events\": [ {\"Action\": \"sideways\"} ] }";
    // Missing user file: the shipped copy, byte for byte.
    Ship(0, OneBulletGun(9));
    EXPECT_EQ(BulletAt(store.Load(0), 0)->x, 9);
    EXPECT_EQ(ReadAll(UserFile(0)), ReadAll(Shipped() + GunFileName(0)));

    // An unusable user file is kept as ".bak" before the shipped copy replaces it.
    Put(UserFile(0), garbage);
    EXPECT_EQ(BulletAt(store.Load(0), 0)->x, 9);
    EXPECT_EQ(ReadAll(UserFile(0) + QStringLiteral(".bak")), garbage);

    // Without a shipped copy an unusable file stays as it is when only read...
    Put(UserFile(1), garbage);
    EXPECT_TRUE(store.Load(1).empty());
    EXPECT_EQ(ReadAll(UserFile(1)), garbage);
    EXPECT_FALSE(QFile::exists(UserFile(1) + QStringLiteral(".bak")));
    // ...reset refuses and leaves it...
    const GunFileResult reset = store.Reset(1);
    EXPECT_FALSE(reset.ok);
    EXPECT_EQ(reset.messageKey, QStringLiteral("shoot_message_no_default"));
    EXPECT_EQ(ReadAll(UserFile(1)), garbage);
    // ...and a saved bullet replaces it only after it was kept.
    ASSERT_TRUE(store.SaveBullet(1, 0, Bullet{4, 4, 4}).ok);
    EXPECT_EQ(ReadAll(UserFile(1) + QStringLiteral(".bak")), garbage);
    EXPECT_EQ(BulletAt(store.Load(1), 0)->x, 4);

    // Reset puts the shipped copy back.
    Ship(1, OneBulletGun(77));
    ASSERT_TRUE(store.Reset(1).ok);
    EXPECT_EQ(BulletAt(store.Load(1), 0)->x, 77);
}

TEST_F(GunFileTest, ImportTakesOnlyGunFiles)
{
    ASSERT_TRUE(store.SaveBullet(2, 0, Bullet{5, 5, 5}).ok);
    const std::string before = ReadAll(UserFile(2));
    std::string tooMany = "{\"Events\":[";
    for (int i = 0; i <= kMaxGunEvents; ++i)
        tooMany += std::string(i ? "," : "") + "null";
    tooMany += "]}";
    const auto event = [](const std::string& members) { return "{\"Events\":[null," + members + "]}"; };
    struct Case
    {
        std::string text;
        const char* key;
    };
    const Case cases[] = {
        {"not json", "shoot_message_not_json"},
        {"[1,2]", "shoot_message_not_json"},
        {"{\"Version\":1}", "shoot_message_no_events"},
        {"{\"Events\":{}}", "shoot_message_no_events"},
        {tooMany, "shoot_message_too_many"},
        {event("{\"Action\":\"left\",\"Button\":1,\"Delay\":0,\"Type\":4}"), "shoot_message_bad_event"},
        {event("{\"Action\":\"up\",\"Button\":256,\"Delay\":0,\"Type\":4}"), "shoot_message_bad_event"},
        {event("{\"Action\":\"up\",\"Button\":-5,\"Delay\":0,\"Type\":4}"), "shoot_message_bad_event"},
        {event("{\"Action\":\"up\",\"Button\":1,\"Delay\":-1,\"Type\":5}"), "shoot_message_bad_event"},
        {event("{\"Action\":\"up\",\"Button\":1,\"Delay\":65536,\"Type\":5}"), "shoot_message_bad_event"},
        {event("{\"Action\":\"up\",\"Button\":1,\"Delay\":0,\"Type\":128}"), "shoot_message_bad_event"},
        {event("7"), "shoot_message_bad_event"},
        {std::string(kMaxGunFileBytes + 1, ' '), "shoot_message_too_large"},
    };
    const QString source = dir.filePath(QStringLiteral("in.shoot"));
    for (const Case& c : cases) {
        Put(source, c.text);
        const GunFileResult r = store.Import(2, source);
        EXPECT_FALSE(r.ok) << c.text.substr(0, 80);
        EXPECT_EQ(r.messageKey.toStdString(), c.key) << c.text.substr(0, 80);
        EXPECT_EQ(ReadAll(UserFile(2)), before);
    }
    EXPECT_EQ(store.Import(2, dir.filePath(QStringLiteral("absent.shoot"))).messageKey,
              QStringLiteral("shoot_message_read_failed"));

    // A gun file, nulls and a pause written as text included, replaces the gun's file as it is.
    const std::string good = event("null,{\"Action\":\"down\",\"Button\":8,\"Delay\":\"30\",\"Type\":4},"
                                   "{\"Action\":\"up\",\"Button\":2,\"Delay\":40,\"Type\":5}");
    Put(source, good);
    ASSERT_TRUE(store.Import(2, source).ok);
    EXPECT_EQ(ReadAll(UserFile(2)), good);
    EXPECT_EQ(BulletAt(store.Load(2), 0), (Bullet{8, 2, 40, true, false}));
}

TEST_F(GunFileTest, ExportWritesTheGunFileUnderAShootName)
{
    const struct
    {
        const char* typed;
        const char* written;
    } names[] = {{"a", "a.Shoot"}, {"a.shoot", "a.shoot"}, {"a.SHOOT", "a.SHOOT"}, {"a.json", "a.json.Shoot"}};
    for (const auto& n : names)
        EXPECT_EQ(WithGunFileSuffix(QString::fromLatin1(n.typed)), QString::fromLatin1(n.written));

    ASSERT_TRUE(store.SaveBullet(3, 1, Bullet{1, 2, 3}).ok);
    const QString target = dir.filePath(QStringLiteral("out.Shoot"));
    ASSERT_TRUE(store.Export(3, target).ok);
    EXPECT_EQ(ReadAll(target), ReadAll(UserFile(3)));
    // What was exported imports into another gun.
    ASSERT_TRUE(store.Import(0, target).ok);
    EXPECT_EQ(BulletAt(store.Load(0), 1), (Bullet{1, 2, 3}));
}

} // namespace
} // namespace orvid::test
