#pragma once
// Modes in which the test binary runs as a separate process for a test:
//   --single-instance <folder>  : exits 0 when it found a running instance, 3 when it became the first
//   --single-instance-hold <folder> : becomes the first instance, prints "ready", runs until killed
//   --trace <text>              : writes <text> with trace() and exits 0
#include <optional>

namespace orvid::test {
std::optional<int> runChildMode(int argc, char** argv);
}
