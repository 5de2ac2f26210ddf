/*
 * Starts a private Xvfb and learns its display number through a pipe: the child runs Xvfb with
 * "-displayfd" set to the pipe's write end, and the parent reads digits from the read end until a
 * newline, end of file or a 10 s silence. `start` fills `pid_` and `display_`; `stop` ends and
 * reaps the child, runs again from the destructor, and does nothing once `pid_` is no longer
 * positive.
 */
#include "platform/xtest/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace orvid::xtest {

bool XvfbServer::start(const std::vector<std::string>& extraArgs)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-noreset",    "-nolisten",
                                         "tcp",  "-screen",    "0", "1280x1024x24"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Quiet: the server's start-up notes would only clutter the test output.
        if (int null = ::open("/dev/null", O_WRONLY); null >= 0)
            ::dup2(null, 2);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The write end is already closed here, so once the child exits, or fails to exec and takes
    // `_exit(127)`, the read loop sees end of file instead of waiting out the poll.
    if (pid_ < 0) {
        ::close(fds[0]);
        return false;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 10 s limit applies to each character in turn, not to the whole number: a server that
    // writes "1" and then stalls ends the loop only after another 10 s.
    while (::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // No digits arrived, so the child may still be running; `stop` kills it and reaps it before
    // the call reports failure.
    if (number.empty()) {
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void XvfbServer::stop()
{
    // A value of -1 covers both a server that was never started and a fork that failed, so calling
    // `stop` twice, or from the destructor after an earlier `stop`, is harmless.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

} // namespace orvid::xtest
