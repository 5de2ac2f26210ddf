/*
 * Combines the hidraw and simulator listings, and reads one node's identity from its node path,
 * choosing the source by the "hidraw:" or "devsim:" prefix.
 */
#include "platform/hid_node_list.h"

#include <cstdlib>
#include <cstring>

namespace orvid {

namespace {

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

} // namespace

std::vector<HidNodeIdentity> listHidNodes()
{
    std::vector<HidNodeIdentity> nodes = listHidrawNodes();
    const std::string sim = devsimFolder();
    if (!sim.empty()) {
        std::vector<HidNodeIdentity> simNodes = listDevsimNodes(sim);
        for (auto& n : simNodes)
            nodes.push_back(std::move(n));
    }
    return nodes;
}

std::optional<HidNodeIdentity> readHidNodeIdentity(const std::string& nodePath)
{
    // Read the one node directly rather than listing everything.
    if (startsWith(nodePath, "hidraw:")) {
        std::string devNode = nodePath.substr(7);
        auto slash = devNode.rfind('/');
        std::string name = slash == std::string::npos ? devNode : devNode.substr(slash + 1);
        // Only the last path part is used, and a name containing ".." is refused, so
        // "hidraw:/dev/hidraw3" reads "/sys/class/hidraw/hidraw3" and nothing outside that folder.
        if (name.empty() || name.find("..") != std::string::npos)
            return std::nullopt;
        HidNodeIdentity id = readHidrawIdentity("/sys/class/hidraw/" + name, devNode);
        // An identity with zero ids and no report descriptor is taken as no node.
        if (id.vendorId == 0 && id.productId == 0 && id.reportDescriptor.empty())
            return std::nullopt;
        return id;
    }
    if (startsWith(nodePath, "devsim:")) {
        HidNodeIdentity id;
        if (readDevsimNode(nodePath.substr(7), id))
            return id;
    }
    return std::nullopt;
}

std::string devsimFolder()
{
    const char* v = std::getenv("ORVID_DEVSIM");
    return v ? std::string(v) : std::string();
}

} // namespace orvid
