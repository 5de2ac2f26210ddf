#pragma once
// The main window's device objects, one vector per class in order of creation (mice, keyboards,
// mouse pads, headsets). The UI thread adds and erases devices; the light synchronisation worker
// walks them. Every access takes the lock, so the worker never sees a vector in the middle of a
// change, and a device is erased (under the lock) before it is destroyed.
#include <functional>
#include <mutex>
#include <vector>

namespace orvid {

class CCorvaneUSBDevice;

enum class DeviceClass
{
    Mouse,
    Keyboard,
    MousePad,
    Headset,
};

class DeviceVectors
{
public:
    // The class vector of a device kind (2, 6 mouse; 1, 9 keyboard; 3 pad; 7 headset).
    static bool ClassOfKind(int kind, DeviceClass& out);

    void Add(DeviceClass cls, CCorvaneUSBDevice* device);
    // Erases the device from its vector; false when it is in none.
    bool Erase(CCorvaneUSBDevice* device);
    void Clear();

    // A copy of one vector, or of all four (mice, keyboards, pads, headsets).
    std::vector<CCorvaneUSBDevice*> Snapshot(DeviceClass cls) const;
    std::vector<CCorvaneUSBDevice*> SnapshotAll() const;
    // Position of the device in its class vector, or -1.
    int IndexOf(DeviceClass cls, const CCorvaneUSBDevice* device) const;
    int Count() const;

    // Calls fn for every device while holding the lock, so no device is erased or destroyed
    // meanwhile: for the light synchronisation worker. fn must not call back into this object.
    void ForEach(const std::function<void(DeviceClass, CCorvaneUSBDevice*)>& fn) const;

private:
    std::vector<CCorvaneUSBDevice*>& VectorOf(DeviceClass cls);
    const std::vector<CCorvaneUSBDevice*>& VectorOf(DeviceClass cls) const;

    mutable std::mutex m_lock;
    std::vector<CCorvaneUSBDevice*> m_mice, m_keyboards, m_mousePads, m_headsets;
};

} // namespace orvid
