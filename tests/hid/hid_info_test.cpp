// orvid-hid-info --json on every shared real descriptor gives the expected reports; a broken
// descriptor gives an error and exit status 1; simulated nodes are listed with their interfaces.

#include "fake_devsim_node.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <tuple>

namespace {

// status stays -1 when popen fails or the tool does not exit normally. out holds the tool's
// standard output only.
struct ToolRun
{
    int status = -1;
    std::string out;
};

// Runs the ORVID_HID_INFO binary through the shell, with stderr discarded. args are passed
// unquoted, so a path containing spaces would split into several arguments.
ToolRun run(const std::string& args)
{
    ToolRun r;
    FILE* p = ::popen((std::string(ORVID_HID_INFO) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        r.out.append(buf, n);
    // pclose waits for the tool, and WEXITSTATUS takes the exit code from the wait status.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Parse errors are ignored. Invalid text leaves v null, so later member lookups yield null values,
// and the checks fail on content instead.
Json::Value parse(const std::string& text)
{
    Json::Value v;
    std::istringstream in(text);
    Json::parseFromStream(Json::CharReaderBuilder(), in, &v, nullptr);
    return v;
}

// Unlike the parser test's helper, this one has no fallback: ORVID_SOURCE_DIR must be set.
std::string dataDir()
{
    return std::string(std::getenv("ORVID_SOURCE_DIR")) + "/tests/data/hid-descriptors";
}

// The tool's JSON output for each reference file must list the expected kind, ID and size of every
// report. Usages are not compared here.
TEST(HidInfoTool, JsonDecodesEverySharedDescriptor)
{
    DIR* d = ::opendir(dataDir().c_str());
    ASSERT_NE(d, nullptr);
    int files = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Skips names shorter than six characters, which includes ".json" alone.
        if (name.size() < 6 || name.substr(name.size() - 5) != ".json")
            continue;
        ++files;
        SCOPED_TRACE(name);
        ToolRun r = run("--json " + dataDir() + "/" + name);
        ASSERT_EQ(r.status, 0) << r.out;
        Json::Value out = parse(r.out);
        ASSERT_TRUE(out["collections"].isArray()) << r.out;

        using Key = std::tuple<std::string, int, int>; // kind, report ID, data bytes
        std::set<Key> found, expected;
        for (const auto& c : out["collections"]) {
            // Every collection must carry these members as integers, even when a length is 0.
            for (const char* member : {"number", "usage_page", "usage", "input_report_length",
                                       "output_report_length", "feature_report_length"})
                EXPECT_TRUE(c[member].isInt()) << member;
            for (const auto& rep : c["reports"])
                found.emplace(rep["kind"].asString(), rep["report_id"].asInt(), rep["data_bytes"].asInt());
        }
        std::ifstream in(dataDir() + "/" + name);
        Json::Value ref;
        Json::parseFromStream(Json::CharReaderBuilder(), in, &ref, nullptr);
        for (const auto& rep : ref["expected_reports"]) {
            // The same one-file correction as in the parser test, here keyed by report ID 18
            // alone.
            int bytes = rep["data_bytes"].asInt();
            // The reference rounds a 2-bit report down to 0 bytes; it takes one byte.
            if (name == "test_hid_core-911ee6fcfc8d.json" && rep["report_id"].asInt() == 18)
                bytes = 1;
            expected.emplace(rep["kind"].asString(), rep["report_id"].asInt(), bytes);
        }
        EXPECT_EQ(found, expected);
    }
    ::closedir(d);
    // Checked after the loop, so a short or wrong folder fails here.
    EXPECT_GE(files, 29);
}

// Hex text with commas, "0x" prefixes and a line break, and the same 15 bytes as raw binary, must
// give byte-identical JSON. A broken descriptor must give exit status 1 with an error object on
// stdout.
TEST(HidInfoTool, ReadsHexTextAndRawBytesAndReportsBrokenDescriptors)
{
    const std::string dir = orvid::test::makeTempFolder();
    std::ofstream(dir + "/kb.hex")
        << "0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0x85, 0x02, 0x75, 0x08, 0x95, 0x02,\n"
           "0x81, 0x02, 0xc0\n";
    // The explicit length fixes the byte count at 15.
    std::ofstream(dir + "/kb.bin", std::ios::binary)
        << std::string("\x05\x01\x09\x06\xa1\x01\x85\x02\x75\x08\x95\x02\x81\x02\xc0", 15);
    for (const char* file : {"/kb.hex", "/kb.bin"}) {
        ToolRun r = run("--json " + dir + file);
        EXPECT_EQ(r.status, 0) << file;
        // Compact JSON on one line with a trailing newline. A lone collection is number 0, and
        // input_report_length 3 is the ID byte plus 2 data bytes.
        EXPECT_EQ(r.out,
                  "{\"collections\":[{\"number\":0,\"usage_page\":1,\"usage\":6,\"input_report_length\":3,"
                  "\"output_report_length\":0,\"feature_report_length\":0,\"reports\":[{\"kind\":\"input\","
                  "\"report_id\":2,\"data_bytes\":2}]}]}\n")
            << file;
    }
    // Plain space-separated hex without prefixes. The inner collection is never closed.
    std::ofstream(dir + "/broken.hex") << "05 01 09 06 a1 01 a1 00 c0";
    ToolRun r = run("--json " + dir + "/broken.hex");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(parse(r.out)["error"].asString().find("unbalanced"), std::string::npos) << r.out;
}

TEST(HidInfoTool, ListsSimulatedNodesWithTheirInterfaces)
{
    const std::string folder = orvid::test::makeTempFolder();
    // A node whose descriptor has two top-level collections, the second with usage page 0xFF1C.
    orvid::test::FakeDevsimNode node(folder, "kb-if1", 0x320F, 0x5055, 1,
                                     {0x05, 0x0c, 0x09, 0x01, 0xa1, 0x01, 0x85, 0x03, 0x75, 0x10, 0x95,
                                      0x01, 0x81, 0x00, 0xc0, 0x06, 0x1c, 0xff, 0x09, 0x92, 0xa1, 0x01,
                                      0x85, 0x04, 0x75, 0x08, 0x95, 0x3f, 0x81, 0x02, 0x91, 0x02, 0xc0});
    ::setenv("ORVID_DEVSIM", folder.c_str(), 1);
    // With no file argument the tool lists nodes. popen's child inherits ORVID_DEVSIM, which
    // points it at the temporary folder. The variable is unset right after, so it does not reach
    // later tests.
    ToolRun r = run("--json");
    ::unsetenv("ORVID_DEVSIM");
    ASSERT_EQ(r.status, 0);
    Json::Value out = parse(r.out);
    const Json::Value* sim = nullptr;
    // Other nodes may be listed too, so the simulated one is looked up by its full path.
    for (const auto& n : out["nodes"]) {
        if (n["node"].asString() == "devsim:" + folder + "/nodes/kb-if1")
            sim = &n;
    }
    ASSERT_NE(sim, nullptr) << r.out;
    EXPECT_EQ((*sim)["vendor_id"].asInt(), 0x320F);
    EXPECT_EQ((*sim)["interface_number"].asInt(), 1);
    // One interface path per top-level collection. The second gets &mi_01&col02, with both numbers
    // written as two hex digits.
    ASSERT_EQ((*sim)["interfaces"].size(), 2u);
    EXPECT_EQ((*sim)["interfaces"][1].asString(), "devsim:" + folder + "/nodes/kb-if1&mi_01&col02");
    EXPECT_EQ((*sim)["descriptor"]["collections"][1]["usage_page"].asInt(), 0xFF1C);
}

} // namespace
