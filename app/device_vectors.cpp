/*
 * Keeps the main window's device pointers in four class vectors behind one mutex. ClassOfKind maps
 * a device kind to a class, Add appends to that class's vector, and Erase searches all four.
 * Readers get copies (Snapshot, SnapshotAll), a position, a total, or a locked walk (ForEach).
 * Each public member except ClassOfKind takes the lock for its whole body, and VectorOf, which
 * takes no lock, is called only from inside those locked bodies.
 */
#include "app/device_vectors.h"

#include "devices/device_tables.h"

#include <algorithm>

namespace orvid {

// Receiver kinds share the class of their device, so both go into the same vector. A kind with no
// case returns false and leaves out unchanged.
bool DeviceVectors::ClassOfKind(int kind, DeviceClass& out)
{
    switch (kind) {
    case kKindMouse:
    case kKindMouseReceiver:
        out = DeviceClass::Mouse;
        return true;
    case kKindKeyboard:
    case kKindKeyboardReceiver:
        out = DeviceClass::Keyboard;
        return true;
    case kKindMousePad:
        out = DeviceClass::MousePad;
        return true;
    case kKindHeadset:
        out = DeviceClass::Headset;
        return true;
    default:
        return false;
    }
}

// Any value outside the first three cases, not just Headset, yields m_headsets, so a reference is
// always returned.
std::vector<CCorvaneUSBDevice*>& DeviceVectors::VectorOf(DeviceClass cls)
{
    switch (cls) {
    case DeviceClass::Mouse:
        return m_mice;
    case DeviceClass::Keyboard:
        return m_keyboards;
    case DeviceClass::MousePad:
        return m_mousePads;
    case DeviceClass::Headset:
        break;
    }
    return m_headsets;
}

const std::vector<CCorvaneUSBDevice*>& DeviceVectors::VectorOf(DeviceClass cls) const
{
    // Reuses the non-const switch so the class-to-vector mapping lives in one place. The
    // const_cast only selects that overload, and the result goes back out as const.
    return const_cast<DeviceVectors*>(this)->VectorOf(cls);
}

void DeviceVectors::Add(DeviceClass cls, CCorvaneUSBDevice* device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    VectorOf(cls).push_back(device);
}

bool DeviceVectors::Erase(CCorvaneUSBDevice* device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Searches in class order and stops at the first hit. A pointer added twice, or under two
    // classes, therefore needs one Erase per copy.
    for (auto* v : {&m_mice, &m_keyboards, &m_mousePads, &m_headsets}) {
        auto it = std::find(v->begin(), v->end(), device);
        if (it != v->end()) {
            v->erase(it);
            return true;
        }
    }
    return false;
}

void DeviceVectors::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mice.clear();
    m_keyboards.clear();
    m_mousePads.clear();
    m_headsets.clear();
}

std::vector<CCorvaneUSBDevice*> DeviceVectors::Snapshot(DeviceClass cls) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy made under the lock, so the caller can walk it after the lock is released
    // while other threads add or erase.
    return VectorOf(cls);
}

std::vector<CCorvaneUSBDevice*> DeviceVectors::SnapshotAll() const
{
    // Concatenates the vectors in the fixed order mice, keyboards, pads, headsets, each in order
    // of addition.
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<CCorvaneUSBDevice*> all;
    for (const auto* v : {&m_mice, &m_keyboards, &m_mousePads, &m_headsets})
        all.insert(all.end(), v->begin(), v->end());
    return all;
}

int DeviceVectors::IndexOf(DeviceClass cls, const CCorvaneUSBDevice* device) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto& v = VectorOf(cls);
    auto it = std::find(v.begin(), v.end(), device);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

int DeviceVectors::Count() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_mice.size() + m_keyboards.size() + m_mousePads.size() + m_headsets.size());
}

void DeviceVectors::ForEach(const std::function<void(DeviceClass, CCorvaneUSBDevice*)>& fn) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const std::pair<DeviceClass, const std::vector<CCorvaneUSBDevice*>*> all[] = {
        {DeviceClass::Mouse, &m_mice},
        {DeviceClass::Keyboard, &m_keyboards},
        {DeviceClass::MousePad, &m_mousePads},
        {DeviceClass::Headset, &m_headsets}};
    for (const auto& [cls, v] : all) {
        for (CCorvaneUSBDevice* d : *v)
            fn(cls, d);
    }
}

} // namespace orvid
