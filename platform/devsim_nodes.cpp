// The simulator's nodes: <folder>/nodes/<name>.json describes a node, <name>.sock carries its reports.

#include "platform/file_read.h"
#include "platform/hex_digit.h"
#include "platform/hid_node_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace orvid {

namespace {

constexpr size_t kMaxNodeJsonBytes = 256 * 1024;
constexpr size_t kMaxDescriptorBytes = 4096;

bool validNodeName(const std::string& name)
{
    if (name.empty() || name.size() > 100)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

bool parseHexBytes(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return false;
        int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0 || out.size() >= kMaxDescriptorBytes)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
        i += 2;
    }
    return true;
}

bool readSmallFile(const std::string& path, std::string& out)
{
    return platform::ReadWholeFile(QString::fromStdString(path), kMaxNodeJsonBytes, &out) == platform::FileReadStatus::Ok;
}

bool readU16(const QJsonObject& o, const char* key, uint16_t& out, std::string& problem)
{
    QJsonValue v = o.value(QLatin1String(key));
    double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > 0xFFFF || d != static_cast<double>(static_cast<int>(d))) {
        problem = std::string("missing or bad \"") + key + "\"";
        return false;
    }
    out = static_cast<uint16_t>(d);
    return true;
}

} // namespace

bool parseDevsimNodeJson(const std::string& text, const std::string& nodeBase, HidNodeIdentity& id)
{
    id = HidNodeIdentity{};
    id.nodePath = "devsim:" + nodeBase;
    id.backend = HidNodeBackend::Devsim;
    id.busName = "devsim";
    QJsonParseError err{};
    QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), static_cast<int>(text.size())), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        id.problem = "node description is not a JSON object";
        return false;
    }
    QJsonObject o = doc.object();
    uint16_t iface = 0;
    if (!readU16(o, "vendor_id", id.vendorId, id.problem) ||
        !readU16(o, "product_id", id.productId, id.problem) ||
        !readU16(o, "version", id.version, id.problem) || !readU16(o, "interface_number", iface, id.problem))
        return false;
    id.interfaceNumber = iface;
    id.manufacturer = o.value(QLatin1String("manufacturer")).toString().toStdString();
    id.product = o.value(QLatin1String("product")).toString().toStdString();
    id.serial = o.value(QLatin1String("serial")).toString().toStdString();
    if (!parseHexBytes(o.value(QLatin1String("descriptor_hex")).toString().toStdString(),
                       id.reportDescriptor) ||
        id.reportDescriptor.empty()) {
        id.reportDescriptor.clear();
        id.problem = "missing or bad \"descriptor_hex\"";
        return false;
    }
    return true;
}

bool readDevsimNode(const std::string& nodeBase, HidNodeIdentity& identity)
{
    auto slash = nodeBase.rfind('/');
    if (slash == std::string::npos || !validNodeName(nodeBase.substr(slash + 1)))
        return false;
    std::string text;
    if (!readSmallFile(nodeBase + ".json", text))
        return false;
    return parseDevsimNodeJson(text, nodeBase, identity);
}

std::vector<HidNodeIdentity> listDevsimNodes(const std::string& folder)
{
    std::vector<HidNodeIdentity> nodes;
    const std::string dir = folder + "/nodes";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return nodes;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
            name.resize(name.size() - 5);
            if (validNodeName(name))
                names.push_back(name);
        }
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        HidNodeIdentity id;
        std::string text;
        const std::string base = dir + "/" + name;
        if (!readSmallFile(base + ".json", text))
            continue; // unplugged while we listed, or absurdly large
        parseDevsimNodeJson(text, base, id);
        nodes.push_back(std::move(id));
    }
    return nodes;
}

} // namespace orvid
