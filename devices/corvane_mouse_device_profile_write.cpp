// CCorvaneMouseDevice: the applied profile written to the mouse. A profile switch, a new or reset
// profile, a profile chosen through the device API: the mouse takes the profile's macros, key table
// and settings block (light, polling rate, DPI stages), so that what it does is what the window
// shows.
#include "devices/corvane_mouse_device.h"

#include "devices/device_notice.h"
#include "platform/trace.h"

#include <memory>
#include <utility>

namespace orvid {

void CCorvaneMouseDevice::WriteProfileToDevice(bool tellUser,
                                               std::function<void(const AssignmentWriteOutcome&)> then)
{
    if (IsOpen() && m_loads == 0) {
        // The key table the writes build on is read by the load.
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
        platform::trace("鼠标: 未连接, 配置未写入鼠标");
        finish({AssignmentWrite::Refused, 0});
        return;
    }
    bool macrosQueued = false;
    const int overflow = QueueMacros(CollectMacroIndices(), macrosQueued);
    std::shared_ptr<QueuedWrite> macroWrite = macrosQueued ? m_lastTableWrite : QueuedWrite::Finished(false);
    std::shared_ptr<QueuedWrite> tableWrite = QueuedWrite::Finished(false);
    if (overflow == 0) {
        tableWrite = WriteCurrentKeyTable(0) == 0 ? QueuedWrite::Finished(true) : m_lastTableWrite;
    } else {
        // The buttons would play other macros: the macro area and the key table stay as they are.
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_16"), overflow);
        }
        platform::tracef("鼠标: 宏放不下 (%d), 按键表未写入", overflow);
    }
    SendSettings(false);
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
