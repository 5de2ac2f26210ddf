/*
 * Drives one orvid-devsim process for a test. The constructor makes a fresh folder, runs the
 * binary's start command there and waits for it to exit; every later call goes through
 * devsim::SendControl with that folder. run expects a command to succeed and refused expects it to
 * be turned down, while dump, log and requests build argument lists for run and decode the hex in
 * its reply. The destructor sends stop only when start exited with status 0. If mkdtemp fails,
 * m_folder stays empty.
 */
#include "tests/devsim/devsim_fixture.h"

#include "tools/devsim/hex_text.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvid::test {

namespace {

// The binary is looked up below $ORVID_BINARY_DIR, or below the working directory when that is
// unset; for example, an unset variable gives "./tools/devsim/orvid-devsim".
std::string simulatorBinary()
{
    const char* dir = std::getenv("ORVID_BINARY_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/tools/devsim/orvid-devsim";
}

} // namespace

std::vector<uint8_t> bytesOfHex(const std::string& hex)
{
    // Hex that ParseHexBytes rejects becomes an empty vector, so a caller cannot tell bad hex from
    // an empty reply.
    return devsim::ParseHexBytes(hex).value_or(std::vector<uint8_t>{});
}

Devsim::Devsim()
{
    const char* root = std::getenv("ORVID_TEST_ROOT");
    // mkdtemp replaces the six X's in place. That is why the pattern is a writable std::string,
    // and it is copied to m_folder only after the call succeeds.
    std::string pattern = std::string(root != nullptr ? root : "/tmp") + "/devsim.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    m_folder = pattern;
    const std::string binary = simulatorBinary();
    std::vector<std::string> args = {binary, "start", m_folder};
    // posix_spawn needs a null-terminated char* array. These pointers point into args, so args
    // must stay alive until the spawn call returns.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << binary;
        return;
    }
    int status = 0;
    // The fixture waits for the start process itself to exit. Only a normal exit with status 0
    // counts as running, which decides whether the destructor sends stop.
    waitpid(pid, &status, 0);
    m_running = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(m_running) << "orvid-devsim start failed";
}

Devsim::~Devsim()
{
    if (m_running) {
        devsim::SendControl(m_folder, {"stop"});
    }
}

Json::Value Devsim::run(const std::vector<std::string>& args)
{
    // A refused reply fails the test without stopping it. The caller gets a null Json::Value, so
    // for example run(...)["hex"].asString() yields an empty string.
    const Json::Value reply = devsim::SendControl(m_folder, args);
    if (!reply["ok"].asBool()) {
        std::string line;
        // The command is echoed in the failure message; for example, {"plug","toaster"} gives
        // "orvid-devsim plug toaster failed: ...".
        for (const std::string& a : args) {
            line += a + " ";
        }
        ADD_FAILURE() << "orvid-devsim " << line << "failed: " << reply["error"].asString();
        return Json::Value();
    }
    return reply["data"];
}

std::string Devsim::refused(const std::vector<std::string>& args)
{
    const Json::Value reply = devsim::SendControl(m_folder, args);
    // This expectation fails non-fatally. The error text, which is empty when the reply has none,
    // is returned either way.
    EXPECT_FALSE(reply["ok"].asBool());
    return reply["error"].asString();
}

std::vector<uint8_t> Devsim::dump(const std::string& device, const std::string& region, size_t offset,
                                  size_t length)
{
    std::vector<std::string> args = {"dump", device, region, "--offset", std::to_string(offset)};
    // SIZE_MAX is the default and means no --length, so the command is sent with the offset only.
    if (length != SIZE_MAX) {
        args.insert(args.end(), {"--length", std::to_string(length)});
    }
    return bytesOfHex(run(args)["hex"].asString());
}

std::vector<LoggedPacket> Devsim::log(const std::string& device, bool clear)
{
    std::vector<std::string> args = {"log", device};
    if (clear) {
        args.push_back("--clear");
    }
    std::vector<LoggedPacket> out;
    const Json::Value data = run(args);
    for (const Json::Value& e : data["entries"]) {
        // Any "dir" other than "request" is taken as an answer.
        out.push_back(
            {e["dir"].asString() == "request", e["via"].asString(), bytesOfHex(e["hex"].asString())});
    }
    return out;
}

std::vector<LoggedPacket> Devsim::requests(const std::string& device, int code, bool clear)
{
    std::vector<LoggedPacket> out;
    // clear is passed on to log, so filtering out some packets still empties the simulator's whole
    // log.
    for (LoggedPacket& p : log(device, clear)) {
        // Byte 3 holds the command code, as packet() in the tests writes it. A negative code keeps
        // every request, and a packet of three bytes or fewer never matches a code.
        if (p.request && (code < 0 || (p.bytes.size() > 3 && p.bytes[3] == code))) {
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::string Devsim::nodePath(const std::string& node) const
{
    return "devsim:" + m_folder + "/nodes/" + node;
}

} // namespace orvid::test
