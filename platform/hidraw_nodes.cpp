// hidraw nodes: listed with udev, described from sysfs (the hid device folder's uevent and
// report_descriptor, the USB interface's bInterfaceNumber and the USB device's attributes).

#include "platform/file_read.h"
#include "platform/hid_node_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvid {

namespace {

// Upper bound for reading a whole sysfs file; attribute reads use 4096 and the descriptor read
// uses one byte more than HID_MAX_DESCRIPTOR_SIZE.
constexpr size_t kMaxSysfsFile = 64 * 1024;

// Callers treat any status other than Ok as a failed read.
bool readFile(const std::string& path, std::string& out, size_t limit = kMaxSysfsFile)
{
    // sysfs files tell a size of 4096 whatever they hold: the read goes to their end.
    return platform::ReadWholeFile(QString::fromStdString(path), limit, &out) == platform::FileReadStatus::Ok;
}

// Strips only trailing newlines, spaces and carriage returns, so "046d\n" from a sysfs attribute
// becomes "046d"; leading blanks stay.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// A missing or unreadable attribute gives an empty string, which parseHex rejects and the string
// fields below skip.
std::string readAttr(const std::string& dir, const char* name)
{
    std::string v;
    return readFile(dir + "/" + name, v, 4096) ? trimmed(v) : std::string();
}

// Succeeds only when strtoul uses the whole string without a range error: "0003" gives 3, while
// "3f x" fails because end stops at the space; an empty string fails before strtoul is called.
bool parseHex(const std::string& s, unsigned long& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    // errno is reset so that only a range error from this call makes the parse fail.
    errno = 0;
    out = std::strtoul(s.c_str(), &end, 16);
    return errno == 0 && end && *end == '\0';
}

// Drops the last path component, so "/sys/a/b" gives "/sys/a"; a path with no slash, or with only
// the leading one, gives an empty string, and attribute reads under it then fail.
std::string parentDir(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Resolves the class folder's "device" link to the real hid device folder, whose parents are the
// USB interface and the USB device; empty on failure.
std::string realPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Turns the bus number from HID_ID into the busName text; any number not listed becomes "other".
const char* busName(unsigned long bus)
{
    switch (bus) {
    case 0x03:
        return "usb";
    case 0x05:
        return "bluetooth";
    case 0x06:
        return "virtual";
    case 0x18:
        return "i2c";
    default:
        return "other";
    }
}

// Fallback for when sysfs gives no usable report_descriptor: opens the device node without
// blocking, asks for the descriptor size and then reads that many bytes. On failure it sets
// problem and leaves out untouched.
bool descriptorFromIoctl(const std::string& devNode, std::vector<uint8_t>& out, std::string& problem)
{
    int fd = ::open(devNode.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem =
            "no report descriptor in sysfs and " + devNode + " can't be opened: " + std::strerror(errno);
        return false;
    }
    int size = 0;
    hidraw_report_descriptor rd{};
    // rd.value is a fixed array of HID_MAX_DESCRIPTOR_SIZE bytes, so the size is checked before
    // the second ioctl; a size of zero or less also fails.
    bool ok = ::ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE;
    if (ok) {
        rd.size = static_cast<__u32>(size);
        ok = ::ioctl(fd, HIDIOCGRDESC, &rd) == 0;
    }
    ::close(fd);
    if (!ok) {
        problem = "the report descriptor could not be read from " + devNode;
        return false;
    }
    out.assign(rd.value, rd.value + size);
    return true;
}

} // namespace

// Fields that can't be read keep their defaults. problem keeps the first reason found, in this
// order: the missing folder, the interface number, the descriptor.
HidNodeIdentity readHidrawIdentity(const std::string& classDir, const std::string& devNode)
{
    HidNodeIdentity id;
    id.nodePath = "hidraw:" + devNode;
    id.backend = HidNodeBackend::Hidraw;

    // Without the device link there is nothing to read, so only nodePath, backend and problem are
    // set.
    const std::string hidDir = realPath(classDir + "/device");
    if (hidDir.empty()) {
        id.problem = "no hid device folder for " + classDir;
        return id;
    }
    // HID_ID=0003:0000320F:00005055 (bus, vendor, product), HID_NAME=…, HID_UNIQ=…
    std::string uevent;
    // When uevent can't be read the text stays empty, so bus stays 0 and busName is "other"; the
    // descriptor is still looked for.
    readFile(hidDir + "/uevent", uevent);
    unsigned long bus = 0;
    size_t pos = 0;
    // Splits uevent into lines; when the last line has no newline, end falls back to the text's
    // size.
    while (pos < uevent.size()) {
        size_t end = uevent.find('\n', pos);
        if (end == std::string::npos)
            end = uevent.size();
        std::string line = uevent.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("HID_ID=", 0) == 0) {
            unsigned long b = 0, v = 0, p = 0;
            std::string rest = line.substr(7);
            // The second search starts after c1, so the two colons are different ones; when c1 is
            // missing, the first condition below already rejects the line.
            auto c1 = rest.find(':'), c2 = rest.find(':', c1 == std::string::npos ? 0 : c1 + 1);
            // The fields are set only when all three parts parse: "0003:0000320F:00005055" gives
            // bus 3, vendor 0x320F and product 0x5055.
            if (c1 != std::string::npos && c2 != std::string::npos && parseHex(rest.substr(0, c1), b) &&
                parseHex(rest.substr(c1 + 1, c2 - c1 - 1), v) && parseHex(rest.substr(c2 + 1), p)) {
                bus = b;
                id.vendorId = static_cast<uint16_t>(v);
                id.productId = static_cast<uint16_t>(p);
            }
        } else if (line.rfind("HID_NAME=", 0) == 0) {
            id.product = line.substr(9);
        } else if (line.rfind("HID_UNIQ=", 0) == 0) {
            id.serial = line.substr(9);
        }
    }
    id.busName = busName(bus);

    // Only bus 3 has the interface and device folders above the hid folder; on any other bus
    // interfaceNumber stays 0 and the uevent values are kept.
    if (bus == 0x03) {
        // hid device folder → USB interface folder → USB device folder.
        const std::string ifDir = parentDir(hidDir);
        const std::string usbDir = parentDir(ifDir);
        unsigned long n = 0;
        // bInterfaceNumber is read as hexadecimal. When it is missing the problem is recorded, but
        // the device attributes are still read.
        if (parseHex(readAttr(ifDir, "bInterfaceNumber"), n))
            id.interfaceNumber = static_cast<uint32_t>(n);
        else
            id.problem = "no USB interface number in " + ifDir;
        // Each USB device attribute replaces the uevent vendor, product, name or serial only when
        // it parses or is non-empty.
        if (parseHex(readAttr(usbDir, "bcdDevice"), n))
            id.version = static_cast<uint16_t>(n);
        if (parseHex(readAttr(usbDir, "idVendor"), n))
            id.vendorId = static_cast<uint16_t>(n);
        if (parseHex(readAttr(usbDir, "idProduct"), n))
            id.productId = static_cast<uint16_t>(n);
        std::string s = readAttr(usbDir, "manufacturer");
        if (!s.empty())
            id.manufacturer = s;
        s = readAttr(usbDir, "product");
        if (!s.empty())
            id.product = s;
        s = readAttr(usbDir, "serial");
        if (!s.empty())
            id.serial = s;
    }

    std::string desc;
    // Reading one byte over the limit lets an oversized file fail the size check. An empty,
    // oversized or unreadable file goes to the ioctl fallback.
    if (readFile(hidDir + "/report_descriptor", desc, HID_MAX_DESCRIPTOR_SIZE + 1) && !desc.empty() &&
        desc.size() <= HID_MAX_DESCRIPTOR_SIZE) {
        id.reportDescriptor.assign(desc.begin(), desc.end());
    } else {
        std::string problem;
        // The ioctl's problem is kept only when no earlier problem was recorded.
        if (!descriptorFromIoctl(devNode, id.reportDescriptor, problem) && id.problem.empty())
            id.problem = problem;
    }
    return id;
}

// Walks a sysfs tree directly and pairs each class entry with the same name under devRoot. When
// there is no class folder the list is empty.
std::vector<HidNodeIdentity> listHidrawNodesInSysfs(const std::string& sysfsRoot, const std::string& devRoot)
{
    std::vector<HidNodeIdentity> nodes;
    const std::string classRoot = sysfsRoot + "/class/hidraw";
    DIR* d = ::opendir(classRoot.c_str());
    if (!d)
        return nodes;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        // The prefix test also drops "." and "..".
        if (std::strncmp(e->d_name, "hidraw", 6) == 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // hidraw2 before hidraw10.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Shorter names come first, then the rest sort by text, so numeric suffixes sort as
        // numbers.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const auto& name : names)
        nodes.push_back(readHidrawIdentity(classRoot + "/" + name, devRoot + "/" + name));
    return nodes;
}

// Enumerates the hidraw subsystem with udev. When udev can't be created, or the enumeration can't
// be set up or scanned, it walks /sys and /dev instead.
std::vector<HidNodeIdentity> listHidrawNodes()
{
    udev* u = udev_new();
    if (!u)
        return listHidrawNodesInSysfs("/sys", "/dev");
    std::vector<HidNodeIdentity> nodes;
    udev_enumerate* e = udev_enumerate_new(u);
    bool ok =
        e && udev_enumerate_add_match_subsystem(e, "hidraw") >= 0 && udev_enumerate_scan_devices(e) >= 0;
    if (ok) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
        {
            const char* syspath = udev_list_entry_get_name(entry);
            // An entry is skipped when its device can't be made or has no device node.
            udev_device* dev = syspath ? udev_device_new_from_syspath(u, syspath) : nullptr;
            if (!dev)
                continue;
            const char* devnode = udev_device_get_devnode(dev);
            if (devnode)
                nodes.push_back(readHidrawIdentity(syspath, devnode));
            udev_device_unref(dev);
        }
    }
    if (e)
        udev_enumerate_unref(e);
    // Both udev objects are released before either return path.
    udev_unref(u);
    if (!ok)
        return listHidrawNodesInSysfs("/sys", "/dev");
    // Same length-then-text order as the sysfs walk, applied to the whole node path:
    // "hidraw:/dev/hidraw2" sorts before "hidraw:/dev/hidraw10".
    std::sort(nodes.begin(), nodes.end(), [](const HidNodeIdentity& a, const HidNodeIdentity& b) {
        return a.nodePath.size() != b.nodePath.size() ? a.nodePath.size() < b.nodePath.size()
                                                      : a.nodePath < b.nodePath;
    });
    return nodes;
}

} // namespace orvid
