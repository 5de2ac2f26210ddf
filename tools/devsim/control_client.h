// Client side of the simulator's control socket: used by the command-line client and by tests.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace orvid::devsim {

// Sends one request (the command's arguments, e.g. {"plug", "keyboard", "--receiver"}) to the
// simulator whose folder is `folder` and returns its reply: {"ok": true, "text": …, "data": …} or
// {"ok": false, "error": …}. A reply that does not come within `timeoutMs` is an error.
Json::Value SendControl(const std::string& folder, const std::vector<std::string>& args,
                        int timeoutMs = 10000);

} // namespace orvid::devsim
