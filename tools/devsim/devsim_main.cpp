// orvid-devsim: the device simulator (server) and its command-line client in one program.
#include "tools/devsim/control_client.h"
#include "tools/devsim/keyboard_picture.h"
#include "tools/devsim/sim_server.h"

#include "profiles/json_numbers.h"

#include <json/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A text member of the simulator's answer; "" when it is not text.
std::string TextOf(const Json::Value& value)
{
    return value.isString() ? value.asString() : std::string();
}

constexpr const char* kHelp = R"(usage: orvid-devsim start DIR [--foreground] [--timing off|full-speed]
       orvid-devsim [-d DIR] [--json] COMMAND [ARGS...]

DIR is the simulator's folder (default: $ORVID_DEVSIM). Point the program at it with
ORVID_DEVSIM=DIR. DEVICE is keyboard, mouse, mousepad or headset.

  start DIR                 start a simulator in DIR (created if missing) and return once it
                            serves; --foreground keeps it in this process until stopped
  stop                      unplug everything and end the simulator
  status                    devices, plugs, links, timing, counters
  plug DEVICE [--cable|--receiver]     plug the device by cable (default) or its receiver
  unplug DEVICE [--cable|--receiver]   unplug it; its memory is kept
  link DEVICE on|off        switch the wireless device on or off (out of reach)
  event DEVICE CODE [--cable|--receiver]   send an event report (e.g. 0x0402, 0x0500 + key index)
  inject DEVICE HEX [--cable|--receiver]   send a raw input report on the command interface;
                            --before-answer: send it just ahead of the device's next answer
  timing off|full-speed     USB timing: none, or one report per direction per 1 ms frame
  dump DEVICE REGION [--offset N] [--length N]   memory as hex; REGION is one of info, params,
                            keytable, keylight, keytable2, colour, macro, shooting, status,
                            frame, hslight
  dump keyboard picture [--png FILE]   the keyboard as its last light frame lights it: each key's
                            colour by rows (text), or a PNG picture of it
  poke DEVICE REGION OFFSET HEX   change device memory
  log DEVICE [--clear]      the packet log: every request (>) and answer (<), in order
  reset DEVICE              factory state (memory, counters, log, link on)
  delay DEVICE MS           hold the device's next answer MS milliseconds
  mute DEVICE COUNT [--after N]   the next COUNT requests (after N carried out as usual) are
                            lost (no answer, no effect)

--json prints the command's data as JSON.
)";

// In the foreground the server runs in this process until Run returns. Otherwise a forked child
// opens the server and reports through a pipe with either "ok" or "error <message>", and the
// parent returns as soon as it knows the outcome.
int Serve(const std::string& folder, bool foreground, bool fullSpeed)
{
    if (foreground) {
        orvid::devsim::SimServer server(folder);
        std::string error;
        if (!server.Open(error)) {
            std::fprintf(stderr, "orvid-devsim: %s\n", error.c_str());
            return 1;
        }
        if (fullSpeed) {
            // The timing setting goes through the same control handler a client's command would
            // use.
            server.HandleControl({"timing", "full-speed"});
        }
        std::printf("orvid-devsim serving in %s (pid %d)\n", folder.c_str(), static_cast<int>(getpid()));
        // Flushes so the line is out before Run blocks, even when stdout is a pipe or a file.
        std::fflush(stdout);
        return server.Run();
    }
    int ready[2];
    // O_CLOEXEC keeps both pipe ends from being inherited across an exec.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        std::perror("orvid-devsim: pipe");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("orvid-devsim: fork");
        return 1;
    }
    if (child == 0) {
        // The child closes its read end, so the parent sees end of file once the child's write end
        // is closed.
        close(ready[0]);
        // setsid puts the server in a new session, detached from the terminal that started it.
        setsid();
        orvid::devsim::SimServer server(folder);
        std::string error;
        if (!server.Open(error)) {
            const std::string message = "error " + error;
            (void)!write(ready[1], message.data(), message.size());
            _exit(1);
        }
        if (fullSpeed) {
            server.HandleControl({"timing", "full-speed"});
        }
        // The standard streams go to /dev/null only after Open has succeeded, so any Open error is
        // reported through the pipe before this point.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
        (void)!write(ready[1], "ok", 2);
        // Closing the write end gives the parent end of file, which ends the parent's read loop
        // right after "ok".
        close(ready[1]);
        // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
        _exit(server.Run());
    }
    // The parent must close its own copy of the write end, or its read would never see end of
    // file.
    close(ready[1]);
    std::string message;
    char buffer[512];
    ssize_t n;
    // Reads until end of file: the child's close after "ok", or its exit on failure. A child that
    // dies before writing leaves the message empty, which gets the generic error.
    while ((n = read(ready[0], buffer, sizeof(buffer))) > 0) {
        message.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (message != "ok") {
        std::fprintf(stderr, "orvid-devsim: %s\n",
                     message.rfind("error ", 0) == 0 ? message.c_str() + 6 : "the simulator did not start");
        return 1;
    }
    std::printf("orvid-devsim serving in %s (pid %d)\n", folder.c_str(), static_cast<int>(child));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string folder;
    if (const char* env = std::getenv("ORVID_DEVSIM")) {
        folder = env;
    }
    bool json = false;
    std::vector<std::string> command;
    for (size_t i = 0; i < args.size(); ++i) {
        // -d, --dir and --json are taken from anywhere in the arguments, even after the command; a
        // trailing -d with no value is passed on as part of the command.
        if ((args[i] == "-d" || args[i] == "--dir") && i + 1 < args.size()) {
            folder = args[++i];
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "-h" || args[i] == "--help" || args[i] == "help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else {
            command.push_back(args[i]);
        }
    }
    if (command.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (command[0] == "start") {
        bool foreground = false;
        bool fullSpeed = false;
        for (size_t i = 1; i < command.size(); ++i) {
            if (command[i] == "--foreground") {
                foreground = true;
            } else if (command[i] == "--timing" && i + 1 < command.size()) {
                // Any timing word other than "full-speed" means off, with no error.
                fullSpeed = command[++i] == "full-speed";
            } else if (command[i].rfind("--", 0) != 0) {
                // The last bare word becomes the folder, overriding both ORVID_DEVSIM and -d.
                folder = command[i];
            } else {
                std::fprintf(stderr, "orvid-devsim: unknown option %s\n", command[i].c_str());
                return 2;
            }
        }
        if (folder.empty()) {
            std::fputs("orvid-devsim: start needs a folder\n", stderr);
            return 2;
        }
        std::error_code ec;
        // Errors from creating the folder are ignored here.
        std::filesystem::create_directories(folder, ec);
        // Makes the folder absolute, normalises it and strips trailing slashes; e.g. "sim/" run
        // from /tmp becomes "/tmp/sim".
        folder = std::filesystem::absolute(folder, ec).lexically_normal().string();
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return Serve(folder, foreground, fullSpeed);
    }
    if (folder.empty()) {
        std::fputs("orvid-devsim: no folder: give -d DIR or set ORVID_DEVSIM\n", stderr);
        return 2;
    }
    // dump ... --png FILE: the client writes the picture the simulator describes.
    std::string pngPath;
    // Only the first --png of a dump command is taken, and it is removed together with its value,
    // so the simulator never sees it.
    for (size_t i = 0; i + 1 < command.size(); ++i) {
        if (command[0] == "dump" && command[i] == "--png") {
            pngPath = command[i + 1];
            command.erase(command.begin() + long(i), command.begin() + long(i) + 2);
            break;
        }
    }
    const Json::Value reply = orvid::devsim::SendControl(folder, command);
    if (!orvid::JsonFlag(reply["ok"])) {
        std::fprintf(stderr, "orvid-devsim: %s\n", TextOf(reply["error"]).c_str());
        // Usage errors exit with 2 and every other failure with 1; failures raised locally by
        // SendControl never carry "usage", so they exit with 1.
        return orvid::JsonFlag(reply["usage"]) ? 2 : 1;
    }
    if (!pngPath.empty()) {
        // When a PNG is asked for, nothing else is printed.
        if (!orvid::devsim::WritePicturePng(reply["data"], pngPath)) {
            std::fprintf(stderr, "orvid-devsim: can't write the picture to %s\n", pngPath.c_str());
            return 1;
        }
        return 0;
    }
    if (json) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "  ";
        std::cout << Json::writeString(writer, reply["data"]) << "\n";
    } else {
        std::string text = TextOf(reply["text"]);
        // Ends the output with a newline when the text does not already have one.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        std::cout << text;
    }
    return 0;
}
