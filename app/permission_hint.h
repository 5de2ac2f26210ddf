#pragma once
// A device whose command interface may not be opened (the node belongs to root and no udev rule
// gives it to the user at the seat) would otherwise stay hidden without a word. The first such
// failure of a run shows a message that names the rule to install; later ones only trace.
#include <QString>

#include <string>

namespace orvid {

class PermissionHint
{
public:
    // The rule file shipped in packaging/ and installed by `cmake --install`.
    static constexpr const char* kRuleFile = "70-orvid-sync.rules";

    // True when the failure is a permission failure and no message was shown yet this run.
    bool ShouldShow(const std::string& openError);
    int TimesShown() const { return m_shown; }
    // The message for a device (its option-table name).
    static QString Text(const QString& deviceName, const std::string& openError);

private:
    int m_shown = 0;
};

} // namespace orvid
