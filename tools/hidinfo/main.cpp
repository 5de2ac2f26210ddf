// orvid-hid-info: shows every HID interface the program can see, and why a device may not be found.

#include "hid_info_format.h"
#include "platform/hid_hotplug_watcher.h"
#include "platform/hid_node_list.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

using namespace orvid;

namespace {

// Printed to standard output for -h or --help, and after the error text on standard error when an
// option is unknown or a second file is named.
const char* kUsage =
    "usage: orvid-hid-info [--json] [--watch]\n"
    "       orvid-hid-info [--json] DESCRIPTOR-FILE\n"
    "\n"
    "Without a file: lists every HID node (hidraw, and the simulator's nodes when ORVID_DEVSIM is set)\n"
    "with its vendor and product, USB interface, access rights, the interfaces (one per top-level\n"
    "collection) with their paths, usage pages, usages and report lengths, and any problem found.\n"
    "--watch lists again whenever a node comes or goes (end with Ctrl+C).\n"
    "\n"
    "With a file: decodes a report descriptor given as hex text, as a JSON object with\n"
    "\"descriptor_hex\", or as raw bytes (\"-\" reads standard input); for example\n"
    "  orvid-hid-info /sys/class/hidraw/hidraw3/device/report_descriptor\n";

// Always returns 0, even when no node is found. In JSON mode the per-node objects are joined with
// commas into a single {"nodes":[...]} document. In text mode each node's block is followed by an
// extra newline.
int listNodes(bool json)
{
    const auto nodes = listHidNodes();
    if (json) {
        std::string out = "{\"nodes\":[";
        for (size_t i = 0; i < nodes.size(); ++i)
            out += (i ? "," : "") + hidinfo::nodeJson(nodes[i]);
        std::cout << out << "]}\n";
    } else {
        if (nodes.empty())
            std::cout << "No HID nodes found. Is the device plugged in? (See `ls -l /dev/hidraw*`.)\n";
        for (const auto& n : nodes)
            std::cout << hidinfo::nodeText(n) << "\n";
        // This note appears only in text mode, so JSON output stays a single parseable document.
        if (devsimFolder().empty())
            std::cout << "(ORVID_DEVSIM is not set: simulated devices are not listed.)\n";
    }
    std::cout.flush();
    return 0;
}

// Returns 2 when the input cannot be read or is not recognised as a descriptor, 1 when the bytes
// parse with errors, and 0 otherwise. Decoded output is printed in both of the last two cases.
int decodeFile(const std::string& file, bool json)
{
    std::string contents;
    // A lone "-" names standard input, so piped data such as `cat report_descriptor |
    // orvid-hid-info -` can be decoded.
    if (file == "-") {
        contents.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode keeps raw descriptor bytes unchanged on platforms that translate line
        // endings.
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "orvid-hid-info: can't read " << file << ": " << std::strerror(errno) << "\n";
            return 2;
        }
        contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!hidinfo::descriptorFromFileContents(contents, bytes, error)) {
        std::cerr << "orvid-hid-info: " << file << ": " << error << "\n";
        return 2;
    }
    HidDescriptorParse parse = parseHidReportDescriptor(bytes);
    if (json)
        std::cout << hidinfo::descriptorJson(parse) << "\n";
    else
        std::cout << bytes.size() << " bytes\n" << hidinfo::descriptorText(parse, "");
    // The exit code comes from the parse result, not from the output, so a script can detect a
    // malformed descriptor even though its partial decode was printed.
    return parse.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool json = false, watch = false;
    std::string file;
    // Options and the file may come in any order. The first non-option word becomes the file, and
    // a second one is a usage error with exit 2.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--watch") {
            watch = true;
        } else if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::cerr << "orvid-hid-info: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // A file takes precedence: with a file, --watch is accepted but has no effect.
    if (!file.empty())
        return decodeFile(file, json);
    if (!watch)
        return listNodes(json);
    HidHotplugWatcher watcher;
    std::cerr << "orvid-hid-info: " << watcher.status() << "\n";
    // The loop has no exit. The process ends only by a signal, such as the Ctrl+C mentioned in the
    // usage text. Each pass lists every node again, then blocks in watcher.wait(-1).
    for (;;) {
        listNodes(json);
        // The separator goes only to text output, so in JSON mode each pass prints just one
        // {"nodes":[...]} line.
        if (!json)
            std::cout << "---- waiting for a device to come or go ----\n" << std::flush;
        watcher.wait(-1);
    }
}
