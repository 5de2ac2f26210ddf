#pragma once
// Whether a HID node is still there, and waiting for a hot-plug change or a stop event at once.
// The device scan uses these between enumerations: a present node costs one stat() call.
#include "platform/event.h"

#include <string>

namespace orvid {

class HidHotplugWatcher;

// True while a node ("hidraw:/dev/hidraw3", "devsim:/…/nodes/kb-wired-if1") exists. Nothing is
// opened.
bool hidNodePresent(const std::string& nodePath);

// True when opening failed because the user may not open the node (EACCES, EPERM), judged from
// the error text HidInterface::lastError() gives.
bool isHidPermissionError(const std::string& errorText);

enum class HotplugWaitResult
{
    Changed, // the watcher reported a change (already taken)
    Timeout,
    Stopped, // the stop event is set
};

// Blocks until the watcher reports a change, `stop` is set or `timeoutMs` passes (< 0: no limit).
// Checks `stop` first; no polling loop.
HotplugWaitResult waitForHotplugOrStop(HidHotplugWatcher& watcher, platform::Event& stop, int timeoutMs);

} // namespace orvid
