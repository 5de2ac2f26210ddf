// CCorvaneKeyboardDevice: the applied profile written to the keyboard. A profile switch, a new or
// reset profile, a profile chosen through the device API: the keyboard takes the profile's macros,
// key table and settings block, so that what it does is what the window shows.
#include "devices/corvane_keyboard_device.h"

#include "devices/device_notice.h"
#include "platform/trace.h"

#include <memory>
#include <utility>

namespace orvid {

void CCorvaneKeyboardDevice::WriteProfileToDevice(bool tellUser,
                                                  std::function<void(const AssignmentWriteOutcome&)> then)
{
    if (IsOpen() && m_loads == 0) {
        // The key table and the settings block the writes build on are read by the load.
        m_profileWritesAwaitingLoad.push_back({tellUser, std::move(then)});
        return;
    }
    auto finish = [this, tellUser, then = std::move(then)](const AssignmentWriteOutcome& outcome) {
        if (tellUser && outcome.result == AssignmentWrite::Refused) {
            ShowDeviceNotice(this, QString::fromLatin1(kProfileRefusedText));
        }
        if (then) {
            then(outcome);
        }
    };
    if (!IsOpen()) {
        platform::trace("键盘: 未连接, 配置未写入键盘");
        finish({AssignmentWrite::Refused, 0});
        return;
    }
    bool macrosQueued = false;
    const int overflow = QueueMacros(CollectMacroIndices(), macrosQueued, true);
    std::shared_ptr<QueuedWrite> macroWrite = macrosQueued ? m_lastTableWrite : QueuedWrite::Finished(false);
    std::shared_ptr<QueuedWrite> tableWrite = QueuedWrite::Finished(false);
    if (overflow == 0) {
        if (WriteCurrentKeyTable(0) == 0) {
            tableWrite = QueuedWrite::Finished(true);
        } else {
            tableWrite = m_lastTableWrite;
        }
    } else {
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_16"), overflow);
        }
        platform::tracef("键盘: 宏放不下 (%d), 按键表未写入", overflow);
    }
    WriteSettings(0, 0);
    // The jobs run in the order they were queued: the outcomes of the macros and the table are
    // known once the settings block's is.
    WhenWritten(m_settingsBlockWrite, [macroWrite, tableWrite, overflow, finish](bool settingsFailed) {
        if (settingsFailed || macroWrite->failed.load() || tableWrite->failed.load()) {
            finish({AssignmentWrite::Refused, 0});
        } else if (overflow != 0) {
            finish({AssignmentWrite::MacrosOverflow, overflow});
        } else {
            finish({AssignmentWrite::Written, 0});
        }
    });
}

} // namespace orvid
