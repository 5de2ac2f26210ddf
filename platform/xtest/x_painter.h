#pragma once
// Another program drawing on the screen: a borderless window above everything, shown in one colour,
// recoloured, moved or hidden. For the tests and benchmarks of the screen colour sampler.

#include <cstdint>
#include <memory>
#include <string>

namespace orvid::xtest {

class XPainter
{
public:
    explicit XPainter(const std::string& display);
    ~XPainter();
    bool ok() const;

    /// Shows the window at (x, y), w x h, filled with `rgb` (0xRRGGBB on a 24-bit screen); returns
    /// once the server has drawn it.
    void Show(std::uint32_t rgb, int x, int y, int w, int h);
    /// Hides the window (the screen below shows again); returns once the server has done it.
    void Hide();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvid::xtest
