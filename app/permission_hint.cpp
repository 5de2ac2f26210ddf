/*
 * Decides whether a failed device open should raise the permission message, and builds that
 * message's text. ShouldShow must be asked before the message is shown, because its counter keeps
 * it to one showing for each PermissionHint.
 */
#include "app/permission_hint.h"

#include "platform/hid_presence.h"

namespace orvid {

bool PermissionHint::ShouldShow(const std::string& openError)
{
    if (!isHidPermissionError(openError) || m_shown > 0)
        return false;
    ++m_shown;
    return true;
}

QString PermissionHint::Text(const QString& deviceName, const std::string& openError)
{
    // %3 appears twice; the multi-argument QString::arg fills every occurrence of it.
    return QStringLiteral("The %1 is connected, but Orvid Sync may not open it (%2).\n\n"
                          "Install the udev rule %3 that comes with the program and reload the rules:\n"
                          "    sudo install -m 644 %3 /etc/udev/rules.d/\n"
                          "    sudo udevadm control --reload && sudo udevadm trigger\n"
                          "then unplug the device and plug it in again.")
        .arg(deviceName, QString::fromStdString(openError), QLatin1String(kRuleFile));
}

} // namespace orvid
