// CCorvaneKeyboardDevice: construction, the page binding and the key picture.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "pages/device_key_button.h"

namespace orvid {

CCorvaneKeyboardDevice::CCorvaneKeyboardDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneKeyboardDevice::~CCorvaneKeyboardDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneKeyboardDevice::BindDevicePage()
{
    InitDevicePage();
}

void CCorvaneKeyboardDevice::InitDevicePage()
{
    if (m_pageLayoutPath.isEmpty()) {
        CCorvaneUSBDevice::BindDevicePage();
        return;
    }
    QWidget* panel = FindControlOfClass(kSelectPanelClass, QString::fromLatin1(kKeyPanelName));
    BindKeyPanel(panel ? panel : FindControlOfClass(kSelectPanelClass));
    LoadLightLists();
    MarkKeyButtons();
}

bool CCorvaneKeyboardDevice::IsLinked()
{
    return IsOpen() && IsReceiverMode() && queryLink(m_channel);
}

// ---- key picture ----

void CCorvaneKeyboardDevice::MarkKeyButtons()
{
    for (int p = 0; p < kKeyboardKeyPositions && p < static_cast<int>(m_keyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const KeyListEntry& record = m_keyList[static_cast<size_t>(p)];
        const bool assigned = record.current.Packed() != record.defaultAssignment.Packed();
        button->SetKeySetHidden(assigned ? 0 : 1);
        button->setChecked(p == m_selectedKey);
    }
}

void CCorvaneKeyboardDevice::SelectKey(int key)
{
    CCorvaneUSBDevice::SelectKey(key);
    MarkKeyButtons();
}

void CCorvaneKeyboardDevice::SelectSecondKey(int key)
{
    CCorvaneUSBDevice::SelectSecondKey(key);
    for (int p = 0; p < kKeyboardKeyPositions && p < static_cast<int>(m_secondKeyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const KeyListEntry& record = m_secondKeyList[static_cast<size_t>(p)];
        button->SetKeySetHidden(record.current.Packed() != record.defaultAssignment.Packed() ? 0 : 1);
        button->setChecked(p == key);
    }
}

void CCorvaneKeyboardDevice::ShowKeyFunctions()
{
    MarkKeyButtons();
}

// ---- state ----

KeyPositionMaps CCorvaneKeyboardDevice::GetPositionMaps() const
{
    std::lock_guard lock(m_mapLock);
    return m_maps;
}

std::vector<uint8_t> CCorvaneKeyboardDevice::GetDeviceKeyTable() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyTable;
}

std::vector<uint8_t> CCorvaneKeyboardDevice::GetDeviceKeyLightTable() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyLightTable;
}

void CCorvaneKeyboardDevice::SetKeyList(const std::vector<KeyListEntry>& list)
{
    m_keyList = list;
    const std::vector<KeyListEntry> defaults = DefaultKeyList();
    for (size_t p = m_keyList.size(); p < defaults.size(); ++p) {
        m_keyList.push_back(defaults[p]);
    }
    MarkKeyButtons();
}

} // namespace orvid
