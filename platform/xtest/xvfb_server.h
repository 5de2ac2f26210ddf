#pragma once
// A private X server (Xvfb, its recording and test extensions on) for tests and benchmarks.

#include <string>
#include <vector>

#include <sys/types.h>

namespace orvid::xtest {

class XvfbServer
{
public:
    /// Starts Xvfb on a free display number, with `extraArgs` (such as "-extension", "RECORD" to
    /// leave recording out); false when it does not come up within 10 s.
    bool start(const std::vector<std::string>& extraArgs = {});
    /// Ends the server (as its connections see it: the display is lost) and waits for it.
    void stop();
    ~XvfbServer() { stop(); }

    /// ":N" once started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace orvid::xtest
