#pragma once
// Input injected into an X server through its test extension, as if typed and clicked.

#include <cstdint>
#include <memory>
#include <string>

namespace orvid::xtest {

class XInjector
{
public:
    /// Connects to `display`; `ok()` says whether it worked.
    explicit XInjector(const std::string& display);
    ~XInjector();
    bool ok() const;

    /// A key (X key code) pressed or released; `delayMs` is waited by the server before it acts.
    void key(std::uint8_t xKeyCode, bool press, std::uint32_t delayMs = 0);
    /// A pointer button (1 left, 2 middle, 3 right, 8 back, 9 forward) pressed or released.
    void button(std::uint8_t button, bool press, std::uint32_t delayMs = 0);
    /// The pointer moved to (x, y).
    void motion(int x, int y);
    /// Returns once the server has acted on everything sent before.
    void sync();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvid::xtest
