// The scratch folder of one fuzzing run: made on first use, removed when the run ends, so that runs
// leave nothing behind (tests/run-fuzz checks this). It lies under $TMPDIR when that is set, else in
// memory (/dev/shm) where there is one, else in /tmp.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace orvid::fuzz {

// "<base>/<stem>.XXXXXX", without a closing slash. A program has one.
inline const std::string& ScratchFolder(const char* stem)
{
    static const std::string folder = [stem] {
        std::string base = "/tmp";
        std::error_code ignored;
        if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
            base = tmp;
        else if (std::filesystem::is_directory("/dev/shm", ignored))
            base = "/dev/shm";
        std::string pattern = base + "/" + stem + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        // Kept for the exit handler; it outlives every static that exit destroys.
        static const std::string* const removeAtExit = new std::string(pattern);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(*removeAtExit, error);
        });
        return pattern;
    }();
    return folder;
}

} // namespace orvid::fuzz
