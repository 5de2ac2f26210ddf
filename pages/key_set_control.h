// CKeySetControlUI: the key assignment page of a device page. The device hands it the chosen key's
// assignment and default; the page shows the key's function with its sub-panel and turns every
// choice of the user back into three assignment bytes, which it hands to the device at once
// (apply). The write button has the device send the macros the keys use, save the profile and write
// the key table.
//
// Typed keys reach the page through OnTypedKey (scan code and extended flag): while the key text
// field has the focus the page holds the desktop input hook (HOOK_SINGLEKEY), so every key goes to
// the field and to no other program. Where the hook cannot be installed (no X display, the keyboard
// held by another program) the field says why and takes the keys typed into the program's own
// window instead.
#pragma once

#include "pages/key_function_codec.h"
#include "profiles/profile_records.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QAbstractButton;
class QStackedWidget;

namespace orvid {

class HookSession;

class CKeySetControlUI : public QWidget
{
    Q_OBJECT

public:
    // How a write to the device went.
    enum class KeyWriteResult
    {
        Written,        // the device took the macros and the key table
        Failed,         // the device did not take them (the device told the user)
        MacrosTooLarge, // the macros the keys use do not fit the device: nothing was written
    };

    // What the page needs of its device.
    struct DeviceHooks
    {
        // Stores the entry for the chosen key and refreshes the key picture.
        std::function<void(const KeyListEntry&)> apply;
        // Sends the macros, saves the profile, writes the key table; tells the callback (on the UI
        // thread, later when the device writes off it) how it went.
        std::function<void(std::function<void(KeyWriteResult)>)> write;
    };

    static constexpr int kKeyboardKind = 1;

    explicit CKeySetControlUI(QWidget* parent = nullptr);
    ~CKeySetControlUI() override;

    // Finds the page's controls by name and connects them; done once, when the page is first used.
    void Bind();
    void SetDeviceHooks(DeviceHooks hooks) { m_hooks = std::move(hooks); }

    void ShowKey(const KeyListEntry& entry);
    void ShowDefault();
    void ShowWorking();
    // Encodes the page into the working assignment and returns {working, default}.
    KeyListEntry Build();
    // Build, hand to the device, enable the lockable buttons.
    void Apply();
    // The write button's flow: the lockable buttons are disabled once the device took everything,
    // unless the user applied another change meanwhile.
    void WriteToDevice();
    void RestoreDefault();
    void Cancel();

    void SetDeviceKind(int kind);
    int DeviceKind() const { return m_deviceKind; }
    void SetMacroNames(const QStringList& names);
    void AddMacroName(const QString& name);
    void RemoveMacroName(int number);
    void ChangeMacroName(const QString& name, int number);
    void LockButtons(bool enabled);
    void SetModifierOption(int option);
    void ResetPanels();

    // A key typed while the text field has the focus: false when the page does not take it.
    bool OnTypedKey(std::uint8_t scanCode, bool extended);
    // The key capture of the text field: started when it gets the focus, stopped when it loses it
    // or the page is hidden. True while the desktop input hook is held for it.
    void StartKeyCapture();
    void StopKeyCapture();
    bool IsCapturingDesktopKeys() const;

    // The state the controls show, and the controls set from a state.
    KeyPageState PageState() const;
    void ShowPageState(const KeyPageState& state);
    KeyAssignmentBytes Working() const { return m_working; }
    KeyAssignmentBytes Default() const { return m_default; }

    // The program that shows an on-screen keyboard, or "" when none is installed.
    static QString OnScreenKeyboardProgram();

    /// The page is laid out in the height the device page leaves it; its wrapped description only
    /// shares out that height. Passed up, the description's height for the width would become a
    /// minimum of the device page and squeeze the device picture.
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show(const KeyAssignmentBytes& shown);
    void OnFunctionChosen();
    void OnPlayModeChosen();
    void OnModifierClicked(int option);
    void StartOnScreenKeyboard();
    // Tells in the text field why keys are not captured from the whole desktop ("" for the usual hint).
    void ShowCaptureNote(const char* textKey);
    void ShowPanel(int function);
    int MacroCount() const;
    template <class T> T* Control(const char* name) const;

    bool m_bound = false;
    int m_deviceKind = 0;
    KeyAssignmentBytes m_working;
    // Counts the times the lockable buttons were enabled: a write's late success disables them only
    // when nothing new came since it began.
    int m_changes = 0;
    KeyAssignmentBytes m_default;
    KeyPageState m_panels = DefaultKeyPageState(); // what the panels hold (typed key included)
    DeviceHooks m_hooks;
    std::unique_ptr<HookSession> m_capture;
};

} // namespace orvid
