#pragma once
// What orvid-hid-info prints: descriptors read from files, decoded descriptors as text or JSON,
// and the list of HID nodes with their interfaces and problems.

#include "device_io/hid_report_descriptor.h"
#include "platform/hid_raw_node.h"

#include <string>
#include <vector>

namespace orvid::hidinfo {

// Reads a descriptor from file contents: hex text ("05 01 09 06", "0x05, 0x01", one run of hex
// digits), a JSON object with "descriptor_hex" (a simulator node or a test file), or raw bytes.
bool descriptorFromFileContents(const std::string& contents, std::vector<uint8_t>& bytes, std::string& error);

// {"collections":[{"number":N,"usage_page":P,"usage":U,"input_report_length":I,…,"reports":[…]},…]}
std::string descriptorJson(const HidDescriptorParse& parse);
std::string descriptorText(const HidDescriptorParse& parse, const std::string& indent);

// One node: identity, access, interfaces with their paths, and what stands in the way of using it.
std::string nodeText(const HidNodeIdentity& node);
std::string nodeJson(const HidNodeIdentity& node);

} // namespace orvid::hidinfo
