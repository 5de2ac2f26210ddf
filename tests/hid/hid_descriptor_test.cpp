// The report-descriptor parser against real descriptors with independently parsed reports, and
// against broken descriptors; unpacking of reports by the capabilities it finds.

#include "device_io/hid_report_descriptor.h"
#include "device_io/hid_report_unpack.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

using namespace orvid;

namespace {

// Folder of the reference JSON files, rooted at ORVID_SOURCE_DIR, or at the current directory when
// that variable is unset.
std::string dataDir()
{
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/data/hid-descriptors";
}

// Turns whitespace-separated hex tokens into bytes. std::stoul with base 16 also accepts a leading
// "0x". A token that is not hex throws std::invalid_argument. The cast keeps only the low 8 bits
// of a larger value. Empty text gives an empty vector.
std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

// (kind, report ID, data bytes, usage page, usage of the application collection that owns it)
using ReportKey = std::tuple<std::string, int, int, int, int>;

// For every reference file, the descriptor in descriptor_hex must parse. The set of reports found
// across all top-level collections must equal expected_reports. Each collection's caps lengths and
// its number must follow from its own reports.
TEST(HidDescriptorParser, FindsTheReportsOfEveryRealDescriptor)
{
    DIR* d = ::opendir(dataDir().c_str());
    ASSERT_NE(d, nullptr) << dataDir();
    std::vector<std::string> files;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // The size check excludes a file named just ".json".
        if (n.size() > 5 && n.substr(n.size() - 5) == ".json")
            files.push_back(n);
    }
    ::closedir(d);
    // A floor on the file count, so that an empty or wrong folder cannot pass with no comparisons
    // at all.
    ASSERT_GE(files.size(), 29u);

    for (const auto& name : files) {
        SCOPED_TRACE(name);
        std::ifstream in(dataDir() + "/" + name);
        Json::Value root;
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
        const std::vector<uint8_t> bytes = hexBytes(root["descriptor_hex"].asString());
        HidDescriptorParse parse = parseHidReportDescriptor(bytes);
        // error and errorOffset are only printed when the parse fails.
        ASSERT_TRUE(parse.ok) << parse.error << " at " << parse.errorOffset;

        // Sets ignore order, and two identical reports collapse into one key, so duplicates are
        // not counted.
        std::set<ReportKey> expected, found;
        for (const auto& r : root["expected_reports"]) {
            ReportKey key{r["kind"].asString(), r["report_id"].asInt(), r["data_bytes"].asInt(),
                          r["usage_page"].asInt(), r["usage"].asInt()};
            // The reference rounds a report's size down to whole bytes; a report of 2 bits is still
            // one byte on the wire, and we say so.
            if (name == "test_hid_core-911ee6fcfc8d.json" && key == ReportKey{"feature", 18, 0, 1, 2})
                std::get<2>(key) = 1;
            expected.insert(key);
        }
        // Reports of all collections go into one set, so a report matches wherever it sits, as
        // long as its owning application usage is the same.
        for (const auto& tc : parse.collections) {
            for (const auto& r : tc.reports)
                found.emplace(hidReportKindName(r.kind), r.reportId, static_cast<int>(r.dataBytes()),
                              r.applicationUsagePage, r.applicationUsage);
            // Caps lengths are the longest report of each kind plus the ID byte.
            uint32_t longest[kHidReportKinds] = {};
            // Indexes 0, 1 and 2 stand for input, output and feature, as the three checks below
            // assume. A kind without reports keeps 0; otherwise, for example, 63 data bytes give
            // 64. The ID byte is counted even when the collection has no report IDs.
            for (const auto& r : tc.reports)
                longest[static_cast<int>(r.kind)] =
                    std::max(longest[static_cast<int>(r.kind)], r.dataBytes() + 1);
            EXPECT_EQ(tc.caps.inputReportByteLength, longest[0]);
            EXPECT_EQ(tc.caps.outputReportByteLength, longest[1]);
            EXPECT_EQ(tc.caps.featureReportByteLength, longest[2]);
        }
        EXPECT_EQ(found, expected);
        // Numbering rule: a lone collection is number 0, otherwise collections are numbered 1..n
        // in order. For example, four collections give 1, 2, 3, 4.
        const uint32_t n = static_cast<uint32_t>(parse.collections.size());
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(parse.collections[i].number, n == 1 ? 0 : i + 1);
    }
}

// Each broken descriptor must fail, and its error must contain the listed fragment. The match is
// by substring, so the wording around the fragment may change.
TEST(HidDescriptorParser, RefusesBrokenDescriptorsWithAReason)
{
    // A small descriptor the parser accepts, checked after the loop as a control.
    const std::vector<uint8_t> ok = {0x06, 0x1c, 0xff, 0x09, 0x92, 0xa1, 0x01,
                                     0x75, 0x08, 0x95, 0x3f, 0x81, 0x02, 0xc0};
    // One broken input: a label for failure messages, the bytes, and the fragment its error must
    // contain.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"truncated item", {0x06, 0x1c}, "truncated item"},
        {"truncated long item", {0xfe, 0x10, 0x00, 0x01}, "truncated long item"},
        {"unclosed collection", {0x05, 0x01, 0x09, 0x02, 0xa1, 0x01, 0xa1, 0x00, 0xc0}, "unbalanced"},
        {"end without collection", {0xc0}, "end collection without"},
        {"no collection", {0x05, 0x01}, "no top-level collection"},
        {"absurd report size", {0xa1, 0x01, 0x77, 0x00, 0x00, 0x01, 0x00}, "report size"},
        {"absurd report count", {0xa1, 0x01, 0x97, 0xff, 0xff, 0xff, 0x7f}, "report count"},
        {"report too long",
         {0xa1, 0x01, 0x76, 0x00, 0x01, 0x96, 0x00, 0x10, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02, 0x81, 0x02,
          0x81, 0x02},
         "grows beyond"},
        {"report ID 0", {0xa1, 0x01, 0x85, 0x00}, "invalid report ID"},
        {"pop without push", {0xb4}, "pop without push"},
    };
    // The label and the actual error are printed when a case goes wrong.
    for (const auto& c : cases) {
        HidDescriptorParse p = parseHidReportDescriptor(c.bytes);
        EXPECT_FALSE(p.ok) << c.what;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.what << ": " << p.error;
    }
    // Confirms that the failures above come from the defects, not from a parser that refuses
    // everything.
    EXPECT_TRUE(parseHidReportDescriptor(ok).ok);

    // Deep nesting and endless pushes stop at their limits.
    std::vector<uint8_t> deep;
    // 1000 collections opened and never closed. The expected error is the depth limit rather than
    // "unbalanced", so depth must be checked while reading, before the end-of-input balance check.
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {0xa1, 0x00});
    EXPECT_NE(parseHidReportDescriptor(deep).error.find("nested deeper"), std::string::npos);
    // 100 pushes with no collection. The error must mention push, so the limit on saved states is
    // hit before the missing collection is noticed.
    std::vector<uint8_t> pushes(100, 0xa4);
    EXPECT_NE(parseHidReportDescriptor(pushes).error.find("push"), std::string::npos);
    // One byte over kHidMaxDescriptorBytes, all zeros. The length limit is reported, not a problem
    // with the content.
    std::vector<uint8_t> huge(kHidMaxDescriptorBytes + 1, 0x00);
    EXPECT_NE(parseHidReportDescriptor(huge).error.find("bytes long"), std::string::npos);
}

TEST(HidDescriptorParser, GlobalsPushPopExtendedUsagesAndLongItems)
{
    // Push/pop restores the usage page and report size; an extended usage carries its own page;
    // a long item is skipped.
    const std::vector<uint8_t> bytes = {
        0x05, 0x01, 0x09, 0x02, 0xa1, 0x01, // mouse application
        0x85, 0x02, 0x75, 0x08, 0x95, 0x01, // ID 2, 8 bits × 1
        0xa4,                               // push
        0x05, 0x09, 0x75, 0x01, 0x95, 0x08, // buttons page, 1 bit × 8
        0x19, 0x01, 0x29, 0x08, 0x15, 0x00, 0x25, 0x01, 0x81, 0x02,
        0xb4,                               // pop: page 1, 8 bits × 1
        0xfe, 0x02, 0x10, 0xaa, 0xbb,       // long item
        0x0b, 0x38, 0x02, 0x0c, 0x00,       // usage 0x000C:0238 (AC Pan), extended
        0x15, 0x81, 0x25, 0x7f, 0x81, 0x06, // relative value
        0x09, 0x30, 0x81, 0x06,             // X on page 1
        0xc0,
    };
    // The descriptor uses no collection-closing tricks, so a single top-level collection is
    // expected.
    HidDescriptorParse p = parseHidReportDescriptor(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.collections.size(), 1u);
    const HidTopCollection& tc = p.collections[0];
    // 4 bytes: the ID byte, one byte of 8 button bits, one byte of pan and one byte of X.
    EXPECT_EQ(tc.caps.inputReportByteLength, 4); // ID + buttons + pan + X
    // Index 0 is the input kind. Pan comes first because it precedes X in the descriptor.
    ASSERT_EQ(tc.valueCaps[0].size(), 2u);
    EXPECT_EQ(tc.valueCaps[0][0].usagePage, 0x0C);
    EXPECT_EQ(tc.valueCaps[0][0].usageMin, 0x238);
    EXPECT_EQ(tc.valueCaps[0][1].usagePage, 0x01);
    EXPECT_EQ(tc.valueCaps[0][1].usageMin, 0x30);
    // The one-byte logical minimum is read as signed, giving -127 rather than an unsigned value.
    EXPECT_EQ(tc.valueCaps[0][1].logicalMin, -127);
    ASSERT_EQ(tc.buttonCaps[0].size(), 1u);
    EXPECT_EQ(tc.buttonCaps[0][0].usagePage, 0x09);
    EXPECT_EQ(tc.buttonCaps[0][0].usageMax, 8);

    // ID 2. Buttons byte 0x81 has bits 1 and 8 set. Pan 0xFE. X 5.
    const uint8_t report[] = {0x02, 0x81, 0xFE, 0x05};
    // n is in and out: on entry it is the room in usages, on return the number of pressed usages.
    uint16_t usages[8];
    uint32_t n = 8;
    EXPECT_EQ(hidGetUsages(tc, HidReportKind::Input, 0x09, 0, usages, n, report, 4), HidStatus::Success);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(usages[0], 1);
    EXPECT_EQ(usages[1], 8);
    // With room for one usage and two pressed, the call fails with BufferTooSmall but still
    // reports the needed count, 2.
    n = 1;
    EXPECT_EQ(hidGetUsages(tc, HidReportKind::Input, 0x09, 0, usages, n, report, 4),
              HidStatus::BufferTooSmall);
    EXPECT_EQ(n, 2u);
    // The pan byte 0xFE read as a signed 8-bit value gives -2.
    int32_t pan = 0;
    EXPECT_EQ(hidGetScaledUsageValue(tc, HidReportKind::Input, 0x0C, 0, 0x238, pan, report, 4),
              HidStatus::Success);
    EXPECT_EQ(pan, -2);
    uint32_t x = 0;
    EXPECT_EQ(hidGetUsageValue(tc, HidReportKind::Input, 0x01, 0, 0x30, x, report, 4), HidStatus::Success);
    EXPECT_EQ(x, 5u);
    // Short report, foreign report ID, unknown usage.
    EXPECT_EQ(hidGetUsageValue(tc, HidReportKind::Input, 0x01, 0, 0x30, x, report, 3),
              HidStatus::InvalidReportLength);
    // Report ID 7 belongs to no report of this collection.
    const uint8_t foreign[] = {0x07, 0, 0, 0};
    EXPECT_EQ(hidGetUsageValue(tc, HidReportKind::Input, 0x01, 0, 0x30, x, foreign, 4),
              HidStatus::IncompatibleReportId);
    // Usage 0x31 is declared nowhere in this descriptor.
    EXPECT_EQ(hidGetUsageValue(tc, HidReportKind::Input, 0x01, 0, 0x31, x, report, 4),
              HidStatus::UsageNotFound);
}

// Checks that scaling follows the physical range, that a null state is reported as Null, and that
// a value array is refused by the single-value getter.
TEST(HidDescriptorParser, ScaledValuesUsePhysicalRangeAndNullState)
{
    // Logical 0..255 to physical 0..1000, with a null state; a value array of one usage.
    const std::vector<uint8_t> bytes = {
        0x05, 0x01, 0x09, 0x04, 0xa1, 0x01, 0x09, 0x32, 0x15, 0x00, 0x26, 0xff, 0x00, 0x35,
        0x00, 0x46, 0xe8, 0x03, 0x75, 0x08, 0x95, 0x01, 0x81, 0x42, 0x09, 0x33, 0x15, 0x01,
        0x25, 0x7f, 0x45, 0x00, 0x81, 0x42, 0x09, 0x34, 0x95, 0x02, 0x81, 0x02, 0xc0,
    };
    HidDescriptorParse p = parseHidReportDescriptor(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    const HidTopCollection& tc = p.collections[0];
    // There are no report IDs, so byte 0 is 0. Then follow the 0x32 value, the 0x33 value and the
    // two bytes of the 0x34 array.
    const uint8_t report[] = {0x00, 0xff, 0x00, 0x01, 0x02};
    int32_t v = 0;
    EXPECT_EQ(hidGetScaledUsageValue(tc, HidReportKind::Input, 1, 0, 0x32, v, report, 5), HidStatus::Success);
    // 0xff is the logical maximum 255, which maps to the physical maximum 1000.
    EXPECT_EQ(v, 1000);
    // The report holds 0 for usage 0x33, and the parser reports Null instead of scaling it.
    EXPECT_EQ(hidGetScaledUsageValue(tc, HidReportKind::Input, 1, 0, 0x33, v, report, 5), HidStatus::Null);
    uint32_t raw = 0;
    // Usage 0x34 sits on a main item with a count of 2, so it is an array, and the single-value
    // getter refuses it.
    EXPECT_EQ(hidGetUsageValue(tc, HidReportKind::Input, 1, 0, 0x34, raw, report, 5),
              HidStatus::NotValueArray);
}

} // namespace
