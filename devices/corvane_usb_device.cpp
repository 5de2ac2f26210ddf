// CCorvaneUSBDevice: construction, the set-up by the device list, flags, folders and the base
// behaviour of the virtual operations that only store or answer.
#include "devices/corvane_usb_device.h"

#include "profiles/data_folders.h"

#include <algorithm>
#include <cstring>

namespace orvid {

namespace {

// A name that can stand as one file name inside its folder.
bool IsPlainFileName(const QString& name)
{
    // Accepts only a single non-empty name segment: ".", "..", any '/' or '\\' and an embedded NUL
    // are rejected, so a joined path stays one entry inside its folder. For example "../cfg" and
    // "a\\b" fail, "Profile1" passes.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

// The "uiclass" property carries the class name the UI library knows this container by.
CCorvaneUSBDevice::CCorvaneUSBDevice(QWidget* parent) : QWidget(parent)
{
    // The page layout gives the container its layout; the object stands for a horizontal layout.
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneUSBDevice::~CCorvaneUSBDevice()
{
    // The light, event and job-queue threads are stopped before the channels they use are closed,
    // so none of them is still running when a channel closes.
    StopThreads();
    m_eventChannel.close();
    m_channel.close();
}

// ---- set-up ----

void CCorvaneUSBDevice::SetKeyCount(int count)
{
    // A negative count becomes 0; every key-button slot is reset to null until a panel is bound
    // again.
    m_keyCount = std::max(count, 0);
    m_keyButtons.assign(static_cast<size_t>(m_keyCount), nullptr);
}

void CCorvaneUSBDevice::SetLightCount(int count)
{
    // The colours are reset under the colour lock and the areas under the area lock, taken one
    // after the other and never together. A new count therefore leaves every light at entry 0 and
    // no areas.
    m_lightCount = std::max(count, 0);
    m_lightButtons.assign(static_cast<size_t>(m_lightCount), nullptr);
    {
        std::lock_guard lock(m_colourLock);
        m_lightColours.assign(static_cast<size_t>(m_lightCount), 0);
    }
    std::lock_guard lock(m_areaLock);
    m_areas.clear();
    m_areasShown.clear();
}

void CCorvaneUSBDevice::BindInterface(int tableRow, const InterfaceEntry& entry)
{
    // Row, kind and role are stored first. Only the full entry is guarded by the path lock,
    // because the scan thread reads it through GetBoundInterface and GetBoundPath.
    m_boundRow = tableRow;
    m_kind.store(entry.row.kind);
    m_role = entry.row.role;
    std::lock_guard lock(m_pathLock);
    m_bound = entry;
}

void CCorvaneUSBDevice::BindInterface(int tableRow, int kind, int role, const std::string& path)
{
    // The entry starts value-initialised, and the table row is copied only for an index inside the
    // table. Kind and role then overwrite the row's own values, so a row of -1 yields a default
    // row carrying just the given kind, role and path.
    InterfaceEntry entry{};
    if (tableRow >= 0 && tableRow < static_cast<int>(kInterfaceTable.size())) {
        entry.row = kInterfaceTable[static_cast<size_t>(tableRow)];
    }
    entry.row.kind = static_cast<uint16_t>(kind);
    entry.row.role = static_cast<uint16_t>(role);
    entry.inUse = true;
    entry.path = path;
    BindInterface(tableRow, entry);
}

InterfaceEntry CCorvaneUSBDevice::GetBoundInterface() const
{
    std::lock_guard lock(m_pathLock);
    return m_bound;
}

std::string CCorvaneUSBDevice::GetBoundPath() const
{
    std::lock_guard lock(m_pathLock);
    return m_bound.path;
}

// ---- flags ----

int CCorvaneUSBDevice::SetLightControl(int flag)
{
    // Any nonzero flag wakes the frame timer, but command 0x1C goes out only for exactly 1 on kind
    // 1. For example, flag 2 on a keyboard wakes the timer and returns 0.
    m_lightControl.store(flag);
    if (flag != 0) {
        WakeLightFrames();
    }
    if (flag == 1 && m_kind.load() == 1) {
        return resumeLightControl(m_channel);
    }
    return 0;
}

// ---- information block ----

std::array<uint8_t, kInfoBlockSize> CCorvaneUSBDevice::GetInfoBlock() const
{
    std::lock_guard lock(m_infoLock);
    return m_info;
}

void CCorvaneUSBDevice::SetInfoBlock(const uint8_t* block)
{
    std::lock_guard lock(m_infoLock);
    // With a block, exactly kInfoBlockSize bytes are copied, so the caller's buffer must hold that
    // many. A null block zero-fills the copy and marks it unread.
    if (block) {
        std::memcpy(m_info.data(), block, m_info.size());
    } else {
        m_info.fill(0);
    }
    m_infoRead = block != nullptr;
}

bool CCorvaneUSBDevice::HasInfoBlock() const
{
    std::lock_guard lock(m_infoLock);
    return m_infoRead;
}

// ---- folders and files ----

QString CCorvaneUSBDevice::GetDefaultDataFolder() const
{
    return DefaultDataFolder();
}

QString CCorvaneUSBDevice::GetDefaultProfilePath() const
{
    // An unusable folder name yields an empty path rather than one built from it.
    if (!IsPlainFileName(m_folderName)) {
        return QString();
    }
    return DefaultProfilePath(m_folderName);
}

QString CCorvaneUSBDevice::GetUserDataFolder() const
{
    if (!IsPlainFileName(m_folderName)) {
        return QString();
    }
    return DeviceDataFolder(m_folderName);
}

QString CCorvaneUSBDevice::GetProfilePath() const
{
    const QString folder = GetUserDataFolder();
    // An empty folder (from a bad folder name) or a bad file name gives an empty path. Otherwise,
    // for example, "Profile1" becomes the folder followed by "Profile1.Json".
    if (folder.isEmpty() || !IsPlainFileName(m_profileFileName)) {
        return QString();
    }
    return folder + m_profileFileName + QStringLiteral(".Json");
}

QString CCorvaneUSBDevice::GetLightConfigPath() const
{
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty() || !IsPlainFileName(m_lightConfigName)) {
        return QString();
    }
    return folder + m_lightConfigName + QStringLiteral(".config");
}

// ---- light state ----

DeviceLightState CCorvaneUSBDevice::GetLightState() const
{
    std::lock_guard lock(m_lightStateLock);
    return m_lightState;
}

int CCorvaneUSBDevice::GetLightMode() const
{
    std::lock_guard lock(m_lightStateLock);
    return m_lightState.mode;
}

std::vector<uint32_t> CCorvaneUSBDevice::GetLightColours() const
{
    std::lock_guard lock(m_colourLock);
    return m_lightColours;
}

void CCorvaneUSBDevice::FillLights(uint32_t entry)
{
    // Every light is overwritten, but the change is noted only when at least one colour differed.
    // An identical fill, or a device with no lights, leaves the generation count and the frame
    // timer alone.
    bool changed = false;
    {
        std::lock_guard lock(m_colourLock);
        for (uint32_t& c : m_lightColours) {
            changed = changed || c != entry;
            c = entry;
        }
    }
    if (changed) {
        // Called after the colour lock is released.
        NoteColoursChanged();
    }
}

int CCorvaneUSBDevice::GetReactive(int index) const
{
    // The buffer holds 170 intensities followed by the 23 ring positions (indices 0 to 192); any
    // other index reads as 0.
    if (index < 0 || index >= static_cast<int>(m_reactive.size())) {
        return 0;
    }
    return m_reactive[static_cast<size_t>(index)];
}

void CCorvaneUSBDevice::SetReactive(int index, int value)
{
    if (index >= 0 && index < static_cast<int>(m_reactive.size())) {
        // Values are clamped to a byte, so 300 becomes 255 and -5 becomes 0. An out-of-range index
        // is ignored.
        m_reactive[static_cast<size_t>(index)] = std::clamp(value, 0, 255);
    }
}

// ---- virtual operations that store, answer or do nothing in the base ----

void CCorvaneUSBDevice::ApplyProfileLight() {}

void CCorvaneUSBDevice::SetLightColour(int light, uint32_t entry)
{
    bool changed = false;
    {
        std::lock_guard lock(m_colourLock);
        // An out-of-range light is ignored and counts as no change.
        if (light >= 0 && light < static_cast<int>(m_lightColours.size())) {
            uint32_t& c = m_lightColours[static_cast<size_t>(light)];
            changed = c != entry;
            c = entry;
        }
    }
    if (changed) {
        NoteColoursChanged();
    }
}

uint32_t CCorvaneUSBDevice::GetLightColour(int light) const
{
    std::lock_guard lock(m_colourLock);
    if (light >= 0 && light < static_cast<int>(m_lightColours.size())) {
        return m_lightColours[static_cast<size_t>(light)];
    }
    return 0;
}

// The base reads and loads nothing; device classes override these operations.
void CCorvaneUSBDevice::LoadFromDevice() {}
void CCorvaneUSBDevice::ReadFromDevice() {}
void CCorvaneUSBDevice::OnDeviceSyncRequest() {}
void CCorvaneUSBDevice::ReservedOperation15() {}
void CCorvaneUSBDevice::ReservedOperation16() {}
void CCorvaneUSBDevice::QueryPowerStatus() {}
// The base reports the device as linked.
bool CCorvaneUSBDevice::IsLinked()
{
    return true;
}
int CCorvaneUSBDevice::LoadProfile()
{
    return 0;
}
int CCorvaneUSBDevice::ReservedOperation20()
{
    return 0;
}
void CCorvaneUSBDevice::ApplyProfileToPage() {}
void CCorvaneUSBDevice::ReservedOperation22() {}
void CCorvaneUSBDevice::ReservedOperation23() {}
void CCorvaneUSBDevice::RepairMacroReferences() {}
void CCorvaneUSBDevice::ReloadProfile() {}
std::vector<int> CCorvaneUSBDevice::CollectMacroIndices()
{
    return {};
}
int CCorvaneUSBDevice::WriteKeyTable(int, const std::vector<KeyListEntry>&)
{
    return 0;
}
int CCorvaneUSBDevice::WriteCurrentKeyTable(int)
{
    return 0;
}
int CCorvaneUSBDevice::WriteCurrentSecondKeyTable(int)
{
    return 0;
}
int CCorvaneUSBDevice::WriteSecondKeyTable(int, const std::vector<KeyListEntry>&)
{
    return 0;
}
int CCorvaneUSBDevice::WriteMacros(const std::vector<int>&)
{
    return 0;
}
int CCorvaneUSBDevice::WriteSettings(int, int, int, int, int)
{
    return 0;
}
void CCorvaneUSBDevice::LoadLightLists() {}

void CCorvaneUSBDevice::SetKeyNameMap(const std::map<int, QString>& names)
{
    m_keyNames = names;
}

int CCorvaneUSBDevice::GetKeyFunctionMode() const
{
    return m_keyFunctionMode;
}

void CCorvaneUSBDevice::SetProfilePaths() {}
QString CCorvaneUSBDevice::GetProfileName()
{
    return QString();
}
void CCorvaneUSBDevice::SaveProfile() {}

void CCorvaneUSBDevice::SetDeviceSlot(int slot)
{
    m_deviceSlot = slot;
}

int CCorvaneUSBDevice::GetDeviceSlot() const
{
    return m_deviceSlot;
}

void CCorvaneUSBDevice::SetLightState(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    std::unique_lock lock(m_lightStateLock);
    // The change is judged against the old mode before it is overwritten. Each word is unpacked
    // low byte first: w0 = 0x01020305 gives mode 5, level 3, speed 2 and direction 1.
    const bool modeChanged = m_lightState.mode != (w0 & 0xFF);
    m_lightState.mode = w0 & 0xFF;
    m_lightState.level = (w0 >> 8) & 0xFF;
    m_lightState.speed = (w0 >> 16) & 0xFF;
    m_lightState.direction = (w0 >> 24) & 0xFF;
    m_lightState.colourful = w1 & 0xFF;
    m_lightState.red = (w1 >> 8) & 0xFF;
    m_lightState.green = (w1 >> 16) & 0xFF;
    m_lightState.blue = (w1 >> 24) & 0xFF;
    m_lightState.word = w2;
    m_lightState.customSlot = w3;
    // The lock is released before waking the timer and emitting. The signal runs on the calling
    // thread, and a directly connected slot that calls GetLightState would otherwise block on this
    // non-recursive mutex.
    lock.unlock();
    // A streamed mode needs the frame timer.
    WakeLightFrames();
    if (modeChanged)
        emit LightModeChanged();
}

void CCorvaneUSBDevice::SetLightTriple(int a, int b, int c)
{
    // Stored without a lock.
    m_lightTriple = {a, b, c};
}

std::array<int, 3> CCorvaneUSBDevice::GetLightTriple() const
{
    return m_lightTriple;
}

void CCorvaneUSBDevice::SelectKey(int key)
{
    m_selectedKey = key;
}

void CCorvaneUSBDevice::SelectSecondKey(int key)
{
    m_selectedSecondKey = key;
}

// The base ignores music input; device classes that react to it override these.
void CCorvaneUSBDevice::FeedSpectrum(const int32_t*, int) {}
void CCorvaneUSBDevice::FeedLevels(const int32_t*, int) {}

} // namespace orvid
