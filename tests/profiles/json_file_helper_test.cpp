// JsonFileHelper on real files: byte form, tolerant reading, atomic writes, time-stamp names and
// UTF-8 conversion.
#include "profiles/json_file_helper.h"

#include "test_files.h"

#include <QDir>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace orvid {
namespace {

using test::Parse;
using test::ReadBytes;
using test::WriteBytes;

// Each test gets a fresh temporary folder and its own JsonFileHelper, so files from one test never
// reach another and all of them go away with the fixture.
class JsonFileHelperTest : public ::testing::Test
{
protected:
    // The name is read as UTF-8 and joined under the temporary folder, so tests can pass plain
    // literals as file names.
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
    JsonFileHelper json;
};

TEST_F(JsonFileHelperTest, WritesStyledTextWithThreeSpacesAndCrLf)
{
    // The members are given out of order (b, a, c, e), so the expected text shows that the writer
    // orders members by name, keeps a null as the literal null and puts a short array of scalars
    // on one line.
    const Json::Value value = Parse(R"({"b": [1, 2], "a": 1, "c": {"d": "x"}, "e": null})");
    ASSERT_TRUE(json.WriteJsonFile(Path("f.json"), value));
    // Every line, including the last, ends in CR LF, and each nesting level adds three spaces: "d"
    // sits at six spaces inside "c".
    EXPECT_EQ(ReadBytes(Path("f.json")), "{\r\n"
                                         "   \"a\" : 1,\r\n"
                                         "   \"b\" : [ 1, 2 ],\r\n"
                                         "   \"c\" : {\r\n"
                                         "      \"d\" : \"x\"\r\n"
                                         "   },\r\n"
                                         "   \"e\" : null\r\n"
                                         "}\r\n");
}

TEST_F(JsonFileHelperTest, WritesTextsAsUtf8AndKeepsControlCharactersEscaped)
{
    Json::Value value(Json::objectValue);
    value["name"] = "第一组 é \xF0\x9F\x98\x80";
    // The explicit length of 10 counts q, quote, b, backslash, u, 0, 0, e, 9 and the byte 0x01.
    // The backslash-u here is literal text, so it must come out as an escaped backslash and not as
    // a Unicode escape.
    value["raw"] = std::string("q\"b\\u00e9\x01", 10);
    ASSERT_TRUE(json.WriteJsonFile(Path("u.json"), value));
    const std::string bytes = ReadBytes(Path("u.json"));
    EXPECT_NE(bytes.find("\"name\" : \"第一组 é \xF0\x9F\x98\x80\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"raw\" : \"q\\\"b\\\\u00e9\\u0001\""), std::string::npos) << bytes;
    // Reading back yields the same value, so each escape written above is undone exactly.
    EXPECT_EQ(json.ReadJsonFile(Path("u.json")), value);
}

TEST_F(JsonFileHelperTest, ReadsWhatItWroteAndAcceptsLfBomAndComments)
{
    const Json::Value value = Parse(R"({"name": "配置 1", "n": -7, "list": [true, 2.5, "x"]})");
    ASSERT_TRUE(json.WriteJsonFile(Path("round.json"), value));
    EXPECT_EQ(json.ReadJsonFile(Path("round.json")), value);

    // These bytes never went through the writer: a leading byte-order mark, a line comment, LF
    // line ends and a block comment must all be accepted by the reader.
    WriteBytes(Path("lf.json"), "\xEF\xBB\xBF// written elsewhere\n{\n  \"a\": 1 /* one */\n}\n");
    EXPECT_EQ(json.ReadJsonFile(Path("lf.json"))["a"].asInt(), 1);
}

// A member name keeps every byte through a write, also a zero byte or bytes that are not UTF-8: it
// is neither cut nor merged into the member whose name it then resembles.
TEST_F(JsonFileHelperTest, MemberNamesWithZeroBytesSurviveARoundTrip)
{
    struct Case
    {
        const char* text;
        // onDisk is searched for as a substring of the written file, not compared as a whole line.
        const char* onDisk; // a line the file must hold
    };
    const Case cases[] = {
        {R"({"LightInfo\u0000x": {"Light": 1}, "LightInfo": {"Light": 2}})", R"("LightInfo\u0000x" : {)"},
        {R"({"Device": [{"KeyList\u0000": [1], "a\u0000b\u0000c": "x"}]})", R"("a\u0000b\u0000c" : "x")"},
        {R"({"\u0000": {"\u0000": 0, "": 1}})", R"("\u0000" : 0)"},
        {R"({"a\u0000": 1, "a\u0000\u0000": 2, "a": 3})", R"("a\u0000\u0000" : 2)"},
        // Bytes that are not UTF-8 stay as they are instead of becoming one replacement character.
        {"{\"a\xFF\": 1, \"a\xFE\": 2, \"\xE4\xB8\x80\": 3, \"\xC0\x80\": 4}", "\"a\xFF\" : 1"},
        // Names and texts that look like what the writer uses in between.
        {R"({"a\u0000": 1, "\u0001orvid-member-0-0": 2})", R"("\u0001orvid-member-0-0" : 2)"},
        {R"({"a\u0000": 1, "s": "x\"\u0001orvid-member-0-0"})", R"("a\u0000" : 1)"},
        {"{\"a\\u0000\": 1 // \"\\u0001orvid-member-0-0\"\n}", R"("a\u0000" : 1)"},
    };
    // The same file is overwritten for each case. Each pass checks the bytes on disk, the value
    // read back, the order of the member names, and that StyledText on the read value gives
    // exactly the bytes WriteJsonFile stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json::Value value = Parse(c.text);
        ASSERT_TRUE(json.WriteJsonFile(Path("zero.json"), value));
        const std::string bytes = ReadBytes(Path("zero.json"));
        EXPECT_NE(bytes.find(c.onDisk), std::string::npos) << bytes;
        const Json::Value back = json.ReadJsonFile(Path("zero.json"));
        EXPECT_EQ(back, value) << bytes;
        // This compares the names and their order on their own, so a member that was dropped or
        // merged into a similar name shows up even apart from the value check.
        EXPECT_EQ(back.getMemberNames(), value.getMemberNames());
        EXPECT_EQ(JsonFileHelper::StyledText(back), bytes);
    }
}

TEST_F(JsonFileHelperTest, ReadStatusTellsWhyNothingCameBack)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        JsonReadStatus status;
    };
    // A zero-length file is Empty, but whitespace alone is Unparseable. A zero byte in front
    // fails, while a complete document followed by a zero byte and more bytes is still Ok. A bare
    // scalar counts as a document.
    const Case cases[] = {
        {"empty", "", JsonReadStatus::Empty},
        {"garbage", "{ \"Device\": [ {", JsonReadStatus::Unparseable},
        {"leading-zero", std::string("\0{}", 3), JsonReadStatus::Unparseable},
        {"blank", "  \r\n", JsonReadStatus::Unparseable},
        {"text-after-zero", std::string("{\"a\":1}\0garbage", 15), JsonReadStatus::Ok},
        {"scalar", "42", JsonReadStatus::Ok},
    };
    for (const Case& c : cases) {
        WriteBytes(Path(c.name), c.bytes);
        JsonReadStatus status;
        const Json::Value value = json.ReadJsonFile(Path(c.name), &status);
        EXPECT_EQ(status, c.status) << c.name;
        // The value is null exactly when the status is anything other than Ok.
        EXPECT_EQ(value.isNull(), c.status != JsonReadStatus::Ok) << c.name;
    }
    JsonReadStatus status;
    EXPECT_TRUE(json.ReadJsonFile(Path("missing"), &status).isNull());
    EXPECT_EQ(status, JsonReadStatus::Missing);
    // A missing file reads as the empty string, not as an error.
    EXPECT_EQ(json.ReadFileText(Path("missing")), "");
}

TEST_F(JsonFileHelperTest, DeepNestingIsRefusedNotCrashed)
{
    // 100000 nested arrays: the reader must give up with Unparseable and return null instead of
    // running out of stack.
    WriteBytes(Path("deep"), std::string(100000, '[') + std::string(100000, ']'));
    JsonReadStatus status;
    EXPECT_TRUE(json.ReadJsonFile(Path("deep"), &status).isNull());
    EXPECT_EQ(status, JsonReadStatus::Unparseable);
}

TEST_F(JsonFileHelperTest, FailedWriteIsReportedAndLeavesNoFile)
{
    WriteBytes(Path("plain-file"), "x");
    QString error;
    // The parent path is a plain file, so the write cannot succeed, and the error text must be
    // filled in.
    EXPECT_FALSE(json.WriteJsonFile(Path("plain-file") + "/inside.json", Json::Value(1), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(json.WriteJsonFile(Path("no-folder") + "/f.json", Json::Value(1)));
    // The writer does not create missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(Path("no-folder")));
}

// A process that dies in the middle of a write leaves the old file whole.
TEST_F(JsonFileHelperTest, CrashInTheMiddleOfAWriteKeepsTheOldFile)
{
    const Json::Value oldValue = Parse(R"({"profilename": "old", "Device": [{"LightInfo": {"Light": 3}}]})");
    ASSERT_TRUE(json.WriteJsonFile(Path("p.Json"), oldValue));
    // The old file's exact bytes are kept, so the check after the crash compares bytes and not
    // only values.
    const std::string oldBytes = ReadBytes(Path("p.Json"));

    Json::Value newValue(Json::objectValue);
    // 5000 KeyList entries make the new document large, so the write has a middle to stop in.
    for (int i = 0; i < 5000; ++i) {
        newValue["KeyList"][i]["Assignment"] = i;
    }
    // The write runs in a forked child so the child can die halfway while the test process goes
    // on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The writer calls this hook halfway through. _exit ends the child at once, running no
        // destructors and no cleanup, and exit code 42 marks that the hook was reached.
        detail::g_jsonWriteMidpointHook = [] { _exit(42); };
        (void)JsonFileHelper().WriteJsonFile(Path("p.Json"), newValue); // does not come back
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Without code 42 the child either never reached the middle or finished the write, and the
    // checks below would prove nothing.
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the write did not reach its middle";
    EXPECT_EQ(ReadBytes(Path("p.Json")), oldBytes);
    EXPECT_EQ(json.ReadJsonFile(Path("p.Json")), oldValue);
}

TEST(TimeStampName, FormatsLocalTimeWithMilliseconds)
{
    // 9:05:07 and 42 ms give zero-padded two-digit fields and a three-digit millisecond field,
    // "042".
    const QDateTime t(QDate(2024, 3, 1), QTime(9, 5, 7, 42));
    EXPECT_EQ(JsonFileHelper::FormatTimeStamp(t), "2024_03_01_09_05_07_042");
    EXPECT_EQ(JsonFileHelper::FormatTimeStamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))),
              "2024_12_31_23_59_59_999");
}

TEST(TimeStampName, NamesMadeInTheSameMillisecondDiffer)
{
    std::set<std::string> names;
    // 2000 calls in a tight loop are bound to share milliseconds, yet every name must differ.
    for (int i = 0; i < 2000; ++i) {
        names.insert(JsonFileHelper::MakeTimeStampName());
    }
    EXPECT_EQ(names.size(), 2000u);
    // Only the smallest name in the set is checked against the 23-character length of the format.
    EXPECT_EQ(names.begin()->size(), std::string("2024_03_01_09_05_07_042").size());
}

TEST(TimeStampName, NeverTakesAnExistingFilesPlace)
{
    QTemporaryDir dir;
    // Occupy every name of the next three seconds.
    std::set<std::string> taken;
    // Every millisecond from now through the next 3000 gets a file, so a name taken from the
    // current clock would collide unless the folder is checked.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qint64 ms = now; ms < now + 3000; ++ms) {
        const std::string name = JsonFileHelper::FormatTimeStamp(QDateTime::fromMSecsSinceEpoch(ms));
        taken.insert(name);
        WriteBytes(dir.filePath(QString::fromStdString(name) + ".Json"), "{}");
    }
    // Given the folder and the extension, the name returned must match none of the files made
    // above.
    const std::string name = JsonFileHelper::MakeTimeStampName(dir.path(), ".Json");
    EXPECT_EQ(taken.count(name), 0u) << name;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromStdString(name) + ".Json")));
}

TEST(FileTitle, IsTheNameWithoutFolderAndLastExtension)
{
    EXPECT_EQ(JsonFileHelper::GetFileTitle("/home/u/gaming.json"), "gaming");
    // Only the last extension is removed, so "a.b.Json" keeps "a.b".
    EXPECT_EQ(JsonFileHelper::GetFileTitle("profiles/a.b.Json"), "a.b");
    EXPECT_EQ(JsonFileHelper::GetFileTitle("noext"), "noext");
}

TEST(Utf8Conversion, CarriesNoTerminator)
{
    // Three characters of three UTF-8 bytes each, nine bytes in all, must become exactly three
    // QChars.
    const std::string chinese = "第一组";
    const QString wide = JsonFileHelper::Utf8ToWide(chinese);
    EXPECT_EQ(wide.size(), 3);
    EXPECT_EQ(wide, QStringLiteral("第一组"));
    EXPECT_EQ(JsonFileHelper::WideToUtf8(wide), chinese);
    EXPECT_EQ(JsonFileHelper::WideToUtf8(QStringLiteral("é")), std::string("\xC3\xA9"));
    // Conversion stops at the zero byte, so the five bytes "ab\0cd" give just "ab".
    EXPECT_EQ(JsonFileHelper::Utf8ToWide(std::string("ab\0cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(JsonFileHelper::Utf8ToWide("").size(), 0);
}

} // namespace
} // namespace orvid
