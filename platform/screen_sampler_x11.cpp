// The X11 screen of the sampler: the work area from the window manager's _NET_WORKAREA (the whole
// screen without one), pixels read with XGetImage, or for many scattered points one copy of the
// covered rectangle through the shared-memory extension where the server has it.
#include "platform/screen_sampler.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace orvid::platform {

namespace {

// Up to this many distinct columns the points are read as one-pixel-wide strips.
constexpr std::size_t kMaxStrips = 16;

int maskShift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int maskBits(unsigned long mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += mask & 1;
    return n;
}

std::uint32_t channel8(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long v = (pixel & mask) >> maskShift(mask);
    const int bits = maskBits(mask);
    if (bits >= 8)
        return static_cast<std::uint32_t>(v >> (bits - 8));
    return static_cast<std::uint32_t>(v * 255 / ((1ul << bits) - 1));
}

bool g_shmFailed = false;
int onShmError(Display*, XErrorEvent*)
{
    g_shmFailed = true;
    return 0;
}

class X11ScreenSource : public ScreenSource
{
public:
    ~X11ScreenSource() override
    {
        releaseShm();
        if (display_)
            XCloseDisplay(display_);
    }

    bool WorkArea(int& width, int& height) override
    {
        if (!open())
            return false;
        width = DisplayWidth(display_, screen_);
        height = DisplayHeight(display_, screen_);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, root_, workAreaAtom_, 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32 && count >= 4) {
            const auto* v = reinterpret_cast<const long*>(data);
            if (v[2] > 0 && v[3] > 0) {
                width = static_cast<int>(v[2]);
                height = static_cast<int>(v[3]);
            }
        }
        if (data)
            XFree(data);
        return true;
    }

    bool ReadPoints(const std::vector<SamplePoint>& points, int copyWidth, int copyHeight,
                    std::vector<std::uint32_t>& colours) override
    {
        if (!open())
            return false;
        // The screen copy never reaches past the screen.
        copyWidth = std::min(copyWidth, DisplayWidth(display_, screen_));
        copyHeight = std::min(copyHeight, DisplayHeight(display_, screen_));
        colours.assign(points.size(), 0);
        std::map<int, std::pair<int, int>> columns; // x -> first, last row
        for (const SamplePoint& p : points) {
            if (!p.covered || p.x >= copyWidth || p.y >= copyHeight)
                continue;
            auto [it, fresh] = columns.try_emplace(p.x, p.y, p.y);
            if (!fresh) {
                it->second.first = std::min(it->second.first, p.y);
                it->second.second = std::max(it->second.second, p.y);
            }
        }
        if (columns.empty())
            return true;
        if (columns.size() <= kMaxStrips)
            return readStrips(points, columns, colours);
        return readRectangle(points, copyWidth, copyHeight, colours);
    }

    std::string Problem() const override { return problem_; }

private:
    bool open()
    {
        if (display_)
            return true;
        if (triedOpen_)
            return false;
        triedOpen_ = true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            problem_ = std::getenv("WAYLAND_DISPLAY") ? "Wayland 会话没有 X 显示（DISPLAY 未设置）"
                                                      : "没有 X 显示（DISPLAY 未设置）";
            return false;
        }
        display_ = XOpenDisplay(name);
        if (!display_) {
            problem_ = std::string("无法打开 X 显示 ") + name;
            return false;
        }
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        visual_ = DefaultVisual(display_, screen_);
        depth_ = DefaultDepth(display_, screen_);
        workAreaAtom_ = XInternAtom(display_, "_NET_WORKAREA", False);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        shmAvailable_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
        return true;
    }

    std::uint32_t rgb(unsigned long pixel) const
    {
        return channel8(pixel, visual_->red_mask) << 16 | channel8(pixel, visual_->green_mask) << 8 |
               channel8(pixel, visual_->blue_mask);
    }

    bool readStrips(const std::vector<SamplePoint>& points, const std::map<int, std::pair<int, int>>& columns,
                    std::vector<std::uint32_t>& colours)
    {
        for (const auto& [x, rows] : columns) {
            XImage* strip = XGetImage(display_, root_, x, rows.first, 1, rows.second - rows.first + 1,
                                      AllPlanes, ZPixmap);
            if (!strip)
                return false;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const SamplePoint& p = points[i];
                if (p.covered && p.x == x && p.y >= rows.first && p.y <= rows.second)
                    colours[i] = rgb(XGetPixel(strip, 0, p.y - rows.first));
            }
            XDestroyImage(strip);
        }
        return true;
    }

    bool readRectangle(const std::vector<SamplePoint>& points, int width, int height,
                       std::vector<std::uint32_t>& colours)
    {
        XImage* image = nullptr;
        bool shared = false;
        if (shmAvailable_ && prepareShm(width, height)) {
            shared = XShmGetImage(display_, root_, shmImage_, 0, 0, AllPlanes) == True;
            if (shared)
                image = shmImage_;
        }
        if (!image)
            image = XGetImage(display_, root_, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const SamplePoint& p = points[i];
            if (p.covered && p.x < width && p.y < height)
                colours[i] = rgb(XGetPixel(image, p.x, p.y));
        }
        if (!shared)
            XDestroyImage(image);
        return true;
    }

    bool prepareShm(int width, int height)
    {
        if (shmImage_ && shmImage_->width == width && shmImage_->height == height)
            return true;
        releaseShm();
        shmImage_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!shmImage_)
            return false;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shmImage_->bytes_per_line) * shmImage_->height,
                            IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            releaseShm();
            shmAvailable_ = false;
            return false;
        }
        shm_.shmaddr = shmImage_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        // A display on another machine refuses the segment: fall back to plain reads.
        g_shmFailed = false;
        XErrorHandler previous = XSetErrorHandler(onShmError);
        const bool attached = XShmAttach(display_, &shm_) == True;
        XSync(display_, False);
        XSetErrorHandler(previous);
        shmctl(shm_.shmid, IPC_RMID, nullptr); // freed once both sides detach
        attached_ = attached && !g_shmFailed;
        if (!attached_) {
            releaseShm();
            shmAvailable_ = false;
            return false;
        }
        return true;
    }

    void releaseShm()
    {
        if (!shmImage_)
            return;
        if (attached_)
            XShmDetach(display_, &shm_);
        attached_ = false;
        if (shm_.shmaddr && shm_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shm_.shmaddr);
        shmImage_->data = nullptr;
        XDestroyImage(shmImage_);
        shmImage_ = nullptr;
        shm_ = {};
    }

    Display* display_ = nullptr;
    bool triedOpen_ = false;
    std::string problem_;
    int screen_ = 0;
    Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    Atom workAreaAtom_ = None;
    bool shmAvailable_ = false;
    XImage* shmImage_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false;
};

} // namespace

std::unique_ptr<ScreenSource> MakeX11ScreenSource()
{
    return std::make_unique<X11ScreenSource>();
}

} // namespace orvid::platform
