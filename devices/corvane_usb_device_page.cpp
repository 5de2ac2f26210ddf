// CCorvaneUSBDevice: binding the device page (key and light buttons of the picture panel), the
// function-switch pages and the power control.
#include "devices/corvane_usb_device.h"

#include "pages/device_key_button.h"
#include "pages/macro_control.h"
#include "pages/mp_device_power.h"
#include "profiles/data_folders.h"

#include <QStackedWidget>

namespace orvid {

namespace {

// The class name a control reports to the UI library: the "uiclass" the custom controls carry, else
// its Qt class name.
QString ControlClass(const QObject* o)
{
    const QVariant v = o->property("uiclass");
    if (v.isValid()) {
        return v.toString();
    }
    return QString::fromLatin1(o->metaObject()->className());
}

// Splits "prefix_N" at its last underscore; false when no decimal number follows it.
bool SplitIndexedName(const QString& name, QString& prefix, int& number)
{
    // The "uiclass" property wins whenever it is set, so two controls with the same Qt class can
    // still be told apart by the class they report.
    const qsizetype at = name.lastIndexOf(QLatin1Char('_'));
    // A name with no underscore, or one ending in it such as "key_", has nothing to parse and is
    // rejected.
    if (at < 0 || at + 1 >= name.size()) {
        return false;
    }
    const QStringView digits = QStringView(name).mid(at + 1);
    for (QChar c : digits) {
        // Only ASCII 0-9 pass, because other Unicode digits have code points above '9'; with no
        // sign accepted, a parsed number is never negative.
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
    }
    bool ok = false;
    // toInt still fails on a run of digits too long for an int, so such a name is rejected as
    // well.
    number = digits.toInt(&ok);
    if (!ok) {
        return false;
    }
    // The prefix keeps its underscore: "light_12" gives prefix "light_" and number 12.
    prefix = name.left(at + 1);
    return true;
}

// The page indices of the two function-switch controls for a key-function mode; -1 = unchanged.
struct FunctionSwitchPages
{
    int functionPage;
    int keyFunctionPage;
};

FunctionSwitchPages PagesForMode(int mode, int kind)
{
    // Example: mode 4 on kind 1 gives function page 3 and leaves the key-function switch as it is;
    // any unlisted mode resets both switches to page 0.
    switch (mode) {
    case 2:
    case 6:
        return {0, 1};
    case 3:
    case 8:
        return {1, -1};
    case 4:
        return kind == 1 || kind == 2 ? FunctionSwitchPages{3, -1} : FunctionSwitchPages{0, 2};
    case 7:
        return {0, 2};
    case 5:
        return {2, -1};
    default:
        return {0, 0};
    }
}

void SelectPage(QWidget* control, int page)
{
    auto* stack = qobject_cast<QStackedWidget*>(control);
    // A control that is not a stacked widget (or is null), a page of -1 and a page out of range
    // all leave the control untouched.
    if (stack && page >= 0 && page < stack->count()) {
        stack->setCurrentIndex(page);
    }
}

} // namespace

QWidget* CCorvaneUSBDevice::FindControlOfClass(const char* className, const QString& name) const
{
    const QString wanted = QString::fromLatin1(className);
    const auto children = findChildren<QWidget*>();
    // The first match in findChildren order is returned; an empty name matches any object name.
    for (QWidget* w : children) {
        if ((name.isEmpty() || w->objectName() == name) && ControlClass(w) == wanted) {
            return w;
        }
    }
    return nullptr;
}

void CCorvaneUSBDevice::BindDevicePage()
{
    // Without a layout path no buttons are bound and both counts drop to zero.
    if (m_pageLayoutPath.isEmpty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return;
    }
    BindKeyPanel(FindControlOfClass(kSelectPanelClass));
    BindMacroEditorHost({});
}

void CCorvaneUSBDevice::BindMacroEditorHost(MacroEditorHost host)
{
    auto* editor = findChild<CMacroControlUI*>();
    if (!editor) {
        return;
    }
    // The folder is filled in only when a folder name is known; otherwise the host keeps the
    // folder it was given.
    if (!m_folderName.isEmpty()) {
        host.folder = DeviceDataFolder(m_folderName);
    }
    editor->SetHost(std::move(host));
}

void CCorvaneUSBDevice::BindKeyPanel(QWidget* panel)
{
    m_keyPanel = panel;
    // Clearing first stops buttons from a previous panel staying referenced, including when the
    // new panel is null.
    std::fill(m_keyButtons.begin(), m_keyButtons.end(), nullptr);
    std::fill(m_lightButtons.begin(), m_lightButtons.end(), nullptr);
    if (!panel) {
        return;
    }
    const auto buttons = panel->findChildren<CDeviceKeyButtonUI*>();
    for (CDeviceKeyButtonUI* button : buttons) {
        if (ControlClass(button) != QLatin1String(kKeyButtonClass)) {
            continue;
        }
        QString prefix;
        int n = -1;
        if (!SplitIndexedName(button->objectName(), prefix, n)) {
            continue;
        }
        // A button named "key_3" fills slot 3 only when 3 is below the key count; names with any
        // other prefix are ignored.
        if (prefix == QLatin1String("key_") && n < m_keyCount) {
            m_keyButtons[static_cast<size_t>(n)] = button;
        } else if (prefix == QLatin1String("light_") && n < m_lightCount) {
            m_lightButtons[static_cast<size_t>(n)] = button;
        }
    }
    // A light starts blue at full brightness, the key that carries it white.
    for (size_t n = 0; n < m_lightButtons.size(); ++n) {
        if (!m_lightButtons[n]) {
            continue;
        }
        m_lightButtons[n]->SetLight(0x0000FF, 255, true);
        // The key button sharing the light's index is lit white alongside it.
        if (n < m_keyButtons.size() && m_keyButtons[n]) {
            m_keyButtons[n]->SetLight(0xFFFFFF, 255, true);
        }
    }
}

CDeviceKeyButtonUI* CCorvaneUSBDevice::KeyButton(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_keyButtons.size())) {
        return nullptr;
    }
    return m_keyButtons[static_cast<size_t>(position)];
}

CDeviceKeyButtonUI* CCorvaneUSBDevice::LightButton(int light) const
{
    if (light < 0 || light >= static_cast<int>(m_lightButtons.size())) {
        return nullptr;
    }
    return m_lightButtons[static_cast<size_t>(light)];
}

void CCorvaneUSBDevice::SetKeyFunctionMode(int mode)
{
    m_keyFunctionMode = mode;
    // Each switch is looked up only until it is found; after that the stored widget is reused.
    if (!m_functionSwitch) {
        m_functionSwitch = findChild<QWidget*>(QString::fromLatin1(kFunctionSwitch));
    }
    if (!m_keyFunctionSwitch) {
        m_keyFunctionSwitch = findChild<QWidget*>(QString::fromLatin1(kKeyFunctionSwitch));
    }
    const FunctionSwitchPages pages = PagesForMode(mode, m_kind.load());
    SelectPage(m_functionSwitch, pages.functionPage);
    SelectPage(m_keyFunctionSwitch, pages.keyFunctionPage);
}

void CCorvaneUSBDevice::SetWireless(int wireless)
{
    m_wireless = wireless;
    // SetPowerControl applies the stored wireless flag, so these two calls may come in either
    // order.
    if (m_power) {
        m_power->ShowPowerLayout(wireless);
    }
}

void CCorvaneUSBDevice::SetPowerControl(CMpDevicePowerUI* power)
{
    m_power = power;
    if (m_power) {
        m_power->ShowPowerLayout(m_wireless);
    }
}

} // namespace orvid
