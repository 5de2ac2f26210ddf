#pragma once
// An ordinary X program: a window that has the keyboard focus and notes the key and button events
// the server gives it. Stands for "every other program" in the tests of the keyboard grab.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvid::xtest {

struct ClientEvent
{
    bool key = true; ///< key or button
    bool press = true;
    std::uint8_t code = 0; ///< X key code or button
    std::chrono::steady_clock::time_point received;
};

class XPlainClient
{
public:
    /// Connects, maps a window at the top left and gives it the input focus.
    explicit XPlainClient(const std::string& display);
    ~XPlainClient();
    bool ok() const;

    /// Events received until `count` are there or `timeout` passed (blocks on the connection).
    std::vector<ClientEvent> waitForEvents(std::size_t count, std::chrono::milliseconds timeout);
    /// The events already received, without waiting for more than a round trip.
    std::vector<ClientEvent> pendingEvents();

    /// The modifier state of the core keyboard (Lock is 0x02, Num Lock 0x10 in the usual keymap).
    std::uint16_t modifierState();
    /// The key code whose first key symbol is `keysym` in the server's keymap; 0 when none.
    std::uint8_t keyCodeOf(std::uint32_t keysym);
    /// Grabs the keyboard as a program would that keeps it; true when granted.
    bool grabKeyboard();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvid::xtest
