/*
 * Formats what is known about HID nodes and their report descriptors, both as readable text and as
 * JSON, and turns a file's contents into descriptor bytes. nodeText and nodeJson parse the node's
 * report descriptor and add a permission check, and descriptorText and descriptorJson render one
 * parse. Both forms list reports sorted by kind and then report ID. JSON output is built by hand
 * through jsonString; Qt's parser is used only to read a JSON descriptor file.
 */
#include "hid_info_format.h"

#include "device_io/hid_path.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unistd.h>

namespace orvid::hidinfo {

namespace {

// Prints at least four uppercase hex digits after 0x, e.g. 1 gives 0x0001, while 0x12345 keeps all
// five digits.
std::string hex4(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof(buf), "0x%04X", v);
    return buf;
}

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof(buf), "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Accepts hex bytes in groups split by whitespace, commas or colons. Each group may start with 0x
// and must hold an even number of digits, taken in pairs, e.g. "0x0A05, ff" gives 0A 05 FF, while
// "abc" or "0x1" fails. It also fails on any other character or when no byte results.
bool parseHexText(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::string digits;
    size_t i = 0;
    auto flush = [&]() -> bool {
        if (digits.empty())
            return true;
        if (digits.size() % 2 != 0)
            return false;
        for (size_t k = 0; k < digits.size(); k += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(k, 2), nullptr, 16)));
        digits.clear();
        return true;
    };
    while (i < text.size()) {
        const char c = text[i];
        // The prefix is skipped only at the start of a group; after a digit, "0x" is read as a
        // digit and then an invalid x.
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && digits.empty()) {
            i += 2;
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ':') {
            if (!flush())
                return false;
        } else {
            return false;
        }
        // Stops long input early, once the bytes exceed twice the largest descriptor size.
        if (bytes.size() > 2 * kHidMaxDescriptorBytes)
            return false;
        ++i;
    }
    // The last group has no separator after it, so it is flushed here.
    return flush() && !bytes.empty();
}

struct SortedReport
{
    HidReportKind kind;
    uint8_t id;
    uint32_t bytes;
};

// Orders the collection's reports by kind and then report ID, so the text and JSON forms list them
// the same way.
std::vector<SortedReport> sortedReports(const HidTopCollection& tc)
{
    std::vector<SortedReport> out;
    for (const auto& r : tc.reports)
        out.push_back({r.kind, r.reportId, r.dataBytes()});
    std::sort(out.begin(), out.end(), [](const SortedReport& a, const SortedReport& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
    });
    return out;
}

// Checks only hidraw nodes. The device file path is the node path without its first seven
// characters, and it must be readable and writable by this process; otherwise why gets an
// explanation naming the node's vendor and product.
bool canOpen(const HidNodeIdentity& node, std::string& why)
{
    if (node.backend != HidNodeBackend::Hidraw)
        return true;
    const std::string dev = node.nodePath.substr(7);
    if (::access(dev.c_str(), R_OK | W_OK) == 0)
        return true;
    why = "no read/write permission on " + dev +
          ": the program can't talk to this device as this user. Install the program's udev rule "
          "(70-orvid-sync.rules, in packaging/ of the sources) into /etc/udev/rules.d/, run "
          "'sudo udevadm control --reload && sudo udevadm trigger', and plug the device in again; "
          "a device the rule does not name (vendor " +
          hex4(node.vendorId) + ", product " + hex4(node.productId) + ") needs a line of its own";
    return false;
}

} // namespace

// Reads three forms, in order. When the first non-blank character is an opening brace, the file
// must be a JSON object with a descriptor_hex string. Otherwise hex text is tried, and anything
// else is taken byte for byte. Only an empty file or a JSON file without valid descriptor_hex
// fails.
bool descriptorFromFileContents(const std::string& contents, std::vector<uint8_t>& bytes, std::string& error)
{
    size_t first = contents.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && contents[first] == '{') {
        QJsonParseError err{};
        QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray(contents.data(), static_cast<int>(contents.size())), &err);
        // A parse error yields an empty document, so the error is checked together with the field.
        const QJsonValue hex = doc.object().value(QLatin1String("descriptor_hex"));
        if (err.error != QJsonParseError::NoError || !hex.isString()) {
            error = "a JSON file must hold \"descriptor_hex\"";
            return false;
        }
        if (!parseHexText(hex.toString().toStdString(), bytes)) {
            error = "\"descriptor_hex\" is not hex text";
            return false;
        }
        return true;
    }
    if (parseHexText(contents, bytes))
        return true;
    if (contents.empty()) {
        error = "the file is empty";
        return false;
    }
    bytes.assign(contents.begin(), contents.end());
    return true;
}

std::string descriptorJson(const HidDescriptorParse& parse)
{
    // A failed parse gives only the message and the byte offset where parsing stopped.
    if (!parse.ok)
        return "{\"error\":" + jsonString(parse.error) + ",\"offset\":" + std::to_string(parse.errorOffset) +
               "}";
    std::string out = "{\"collections\":[";
    for (size_t c = 0; c < parse.collections.size(); ++c) {
        const HidTopCollection& tc = parse.collections[c];
        if (c)
            out += ",";
        // Usage page and usage are written as decimal numbers here, unlike the hex of the text
        // form; the lengths come from the collection's caps.
        out += "{\"number\":" + std::to_string(tc.number) +
               ",\"usage_page\":" + std::to_string(tc.usagePage) + ",\"usage\":" + std::to_string(tc.usage) +
               ",\"input_report_length\":" + std::to_string(tc.caps.inputReportByteLength) +
               ",\"output_report_length\":" + std::to_string(tc.caps.outputReportByteLength) +
               ",\"feature_report_length\":" + std::to_string(tc.caps.featureReportByteLength) +
               ",\"reports\":[";
        bool first = true;
        for (const auto& r : sortedReports(tc)) {
            if (!first)
                out += ",";
            first = false;
            out += std::string("{\"kind\":\"") + hidReportKindName(r.kind) +
                   "\",\"report_id\":" + std::to_string(r.id) + ",\"data_bytes\":" + std::to_string(r.bytes) +
                   "}";
        }
        out += "]}";
    }
    return out + "]}";
}

namespace {

// Renders one collection as indented lines: a header, one line per sorted report, then for each
// report kind the counts of button and value capabilities, skipping kinds that have none.
std::string collectionText(const HidTopCollection& tc, const std::string& indent)
{
    std::string out = indent + "collection " + std::to_string(tc.number) + ": usage page " +
                      hex4(tc.usagePage) + ", usage " + hex4(tc.usage) + ", report lengths in/out/feature " +
                      std::to_string(tc.caps.inputReportByteLength) + "/" +
                      std::to_string(tc.caps.outputReportByteLength) + "/" +
                      std::to_string(tc.caps.featureReportByteLength) + " (with ID byte)\n";
    for (const auto& r : sortedReports(tc))
        out += indent + "  " + hidReportKindName(r.kind) + " report " + std::to_string(r.id) + ": " +
               std::to_string(r.bytes) + " data bytes\n";
    for (int k = 0; k < kHidReportKinds; ++k) {
        if (!tc.buttonCaps[k].empty() || !tc.valueCaps[k].empty())
            out += indent + "  " + hidReportKindName(static_cast<HidReportKind>(k)) + ": " +
                   std::to_string(tc.buttonCaps[k].size()) + " button and " +
                   std::to_string(tc.valueCaps[k].size()) + " value capabilities\n";
    }
    return out;
}

} // namespace

std::string descriptorText(const HidDescriptorParse& parse, const std::string& indent)
{
    if (!parse.ok)
        return indent + "report descriptor error at byte " + std::to_string(parse.errorOffset) + ": " +
               parse.error + "\n";
    std::string out;
    for (const auto& tc : parse.collections)
        out += collectionText(tc, indent);
    return out;
}

// Lists the node's problems before the descriptor, so a node without a usable descriptor still
// shows why it can't be opened. Each interface path is made from the node path, the USB interface
// number and the collection number.
std::string nodeText(const HidNodeIdentity& node)
{
    std::string out = node.nodePath + "\n";
    out += "  bus " + node.busName + ", vendor " + hex4(node.vendorId) + ", product " + hex4(node.productId) +
           ", version " + hex4(node.version) + ", USB interface " + std::to_string(node.interfaceNumber) +
           "\n";
    if (!node.manufacturer.empty() || !node.product.empty())
        out += "  \"" + node.manufacturer + "\" \"" + node.product + "\"" +
               (node.serial.empty() ? "" : " serial \"" + node.serial + "\"") + "\n";
    if (!node.problem.empty())
        out += "  PROBLEM: " + node.problem + "\n";
    std::string why;
    if (!canOpen(node, why))
        out += "  PROBLEM: " + why + "\n";
    // Without descriptor bytes, no interface can be listed, so the text ends here.
    if (node.reportDescriptor.empty())
        return out + "  no report descriptor: the program can't list this node's interfaces\n";
    HidDescriptorParse parse = parseHidReportDescriptor(node.reportDescriptor);
    out += "  report descriptor: " + std::to_string(node.reportDescriptor.size()) + " bytes\n";
    if (!parse.ok)
        return out + "  PROBLEM: " + descriptorText(parse, "") +
               "  the program can't list this node's interfaces\n";
    for (const auto& tc : parse.collections) {
        out += "  interface " + makeHidInterfacePath(node.nodePath, node.interfaceNumber, tc.number) + "\n";
        out += collectionText(tc, "    ");
    }
    return out;
}

// Puts the same facts as nodeText into one JSON object. accessible mirrors the permission check,
// problems collects the node's own problem and the permission message, interfaces is empty when
// the descriptor does not parse, and descriptor holds descriptorJson's object, including its error
// form.
std::string nodeJson(const HidNodeIdentity& node)
{
    std::string why;
    const bool openable = canOpen(node, why);
    HidDescriptorParse parse = parseHidReportDescriptor(node.reportDescriptor);
    std::string out =
        "{\"node\":" + jsonString(node.nodePath) + ",\"bus\":" + jsonString(node.busName) +
        ",\"vendor_id\":" + std::to_string(node.vendorId) +
        ",\"product_id\":" + std::to_string(node.productId) + ",\"version\":" + std::to_string(node.version) +
        ",\"interface_number\":" + std::to_string(node.interfaceNumber) +
        ",\"manufacturer\":" + jsonString(node.manufacturer) + ",\"product\":" + jsonString(node.product) +
        ",\"serial\":" + jsonString(node.serial) + ",\"accessible\":" + (openable ? "true" : "false");
    std::vector<std::string> problems;
    if (!node.problem.empty())
        problems.push_back(node.problem);
    if (!openable)
        problems.push_back(why);
    out += ",\"problems\":[";
    for (size_t i = 0; i < problems.size(); ++i)
        out += (i ? "," : "") + jsonString(problems[i]);
    out += "],\"interfaces\":[";
    if (parse.ok) {
        for (size_t i = 0; i < parse.collections.size(); ++i)
            out += (i ? "," : "") + jsonString(makeHidInterfacePath(node.nodePath, node.interfaceNumber,
                                                                    parse.collections[i].number));
    }
    out += "],\"descriptor\":" + descriptorJson(parse) + "}";
    return out;
}

} // namespace orvid::hidinfo
