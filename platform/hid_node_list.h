#pragma once
// Finding raw HID nodes: hidraw nodes through udev (or a sysfs tree), and the simulator's nodes
// when ORVID_DEVSIM names the simulator's folder.

#include "platform/hid_raw_node.h"

#include <optional>
#include <string>
#include <vector>

namespace orvid {

// Every present node: hidraw first, then the simulator's nodes. Nodes whose identity could not be
// read completely are listed too, with `problem` saying why.
std::vector<HidNodeIdentity> listHidNodes();

// The identity of one node by its node path ("hidraw:/dev/hidraw3", "devsim:<folder>/nodes/<name>").
std::optional<HidNodeIdentity> readHidNodeIdentity(const std::string& nodePath);

// hidraw through udev; falls back to scanning /sys when udev can't enumerate.
std::vector<HidNodeIdentity> listHidrawNodes();

// hidraw from a sysfs tree: `sysfsRoot`/class/hidraw/<name> for every node; the device file is
// `devRoot`/<name>. Reads nothing else, so a fixture tree can stand in for /sys.
std::vector<HidNodeIdentity> listHidrawNodesInSysfs(const std::string& sysfsRoot, const std::string& devRoot);

// One hidraw node from its class folder (…/class/hidraw/hidrawN, or udev's syspath) and device file.
HidNodeIdentity readHidrawIdentity(const std::string& classDir, const std::string& devNode);

// The simulator's folder from ORVID_DEVSIM, empty when unset.
std::string devsimFolder();

// The simulator's nodes in `folder`/nodes.
std::vector<HidNodeIdentity> listDevsimNodes(const std::string& folder);

// One simulated node from `nodeBase`.json; nodeBase is `folder`/nodes/<name>.
bool readDevsimNode(const std::string& nodeBase, HidNodeIdentity& identity);

// One simulated node from its JSON text; nodeBase is `folder`/nodes/<name>. False with a reason in
// identity.problem when the text is not a usable node description.
bool parseDevsimNodeJson(const std::string& text, const std::string& nodeBase, HidNodeIdentity& identity);

} // namespace orvid
