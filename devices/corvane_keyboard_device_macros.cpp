// CCorvaneKeyboardDevice and the macro editor of its page. The key page follows the macro list (its
// macro choice and the key display), an edited macro enables the key page's write button so that
// it can be sent, and deleting a macro moves the keys that play macros along with the list: keys of
// the deleted macro return to their default function, keys of later macros follow them down.
#include "devices/corvane_keyboard_device.h"

#include "macros/macro_assignments.h"
#include "pages/key_set_control.h"
#include "pages/macro_control.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"
#include "profiles/profile_manager.h"

namespace orvid {

CMacroControlUI* CCorvaneKeyboardDevice::MacroEditor() const
{
    return findChild<CMacroControlUI*>();
}

void CCorvaneKeyboardDevice::BindMacroEditor()
{
    MacroEditorHost host;
    host.macrosChanged = [this] { OnMacroListChanged(); };
    host.macroEdited = [this] {
        if (CKeySetControlUI* page = KeyPage()) {
            page->LockButtons(true);
        }
    };
    host.activeProfileUsesMacro = [this](int number) { return KeyListUsesMacro(m_keyList, number); };
    host.removeMacroFromProfiles = [this](int number) { RemoveMacroFromKeys(number); };
    BindMacroEditorHost(std::move(host));
}

void CCorvaneKeyboardDevice::OnMacroListChanged()
{
    LoadLightLists(); // the macro names, and the key page's macro choice with them
    ShowKeyFunctions();
    ShowSelectedKey();
    if (CKeySetControlUI* page = KeyPage()) {
        page->LockButtons(true);
    }
}

void CCorvaneKeyboardDevice::RemoveMacroFromKeys(int deleted)
{
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    // The profiles that are not active, in their files.
    ProfileManager profiles(folder, GetDefaultProfilePath(), kClassKind);
    profiles.Load();
    const QString active = GetProfilePath();
    std::vector<QString> others;
    for (const ProfileListEntry& entry : profiles.Entries()) {
        const QString path = profiles.ProfilePath(entry.uuid);
        if (!path.isEmpty() && path != active) {
            others.push_back(path);
        }
    }
    if (!RemoveMacroFromProfiles(&m_profile, others, deleted)) {
        platform::trace(QStringLiteral("键盘: 删除宏后配置写入失败: ") + m_profile.LastWriteError());
        ShowSaveFailed(this, folder, 96, m_profile.LastWriteError());
    }
    // The active profile: in memory and in its file, since the macro files change at once and a
    // stored number would otherwise play another macro.
    if (RemoveMacroFromKeyList(&m_keyList, deleted)) {
        m_profile.SetKeyList(m_keyList);
        StoreProfile(true);
        ShowKeyFunctions();
    }
}

} // namespace orvid
