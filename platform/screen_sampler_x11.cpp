// The X11 screen of the sampler. The work area is the window manager's _NET_WORKAREA (the whole
// screen without one), read again only when the property changes. Only the sampled pixels travel:
// each is copied from the screen into one row of a small pixmap (copies need no answer), and the row
// is read with one request, into shared memory where the server has the extension. The damage
// extension tells when nothing was drawn since the last read: the sampler then keeps its colours.
#include "platform/screen_sampler.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace orvid::platform {

namespace {

// One colour channel of the visual: where its bits lie in a pixel value.
struct ChannelMask
{
    unsigned long mask = 0;
    int shift = 0;
    int bits = 0;
};

ChannelMask describeMask(unsigned long mask)
{
    ChannelMask m;
    m.mask = mask;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++m.shift;
    }
    for (; mask; mask >>= 1)
        m.bits += static_cast<int>(mask & 1);
    return m;
}

std::uint32_t channel8(unsigned long pixel, const ChannelMask& m)
{
    if (!m.mask)
        return 0;
    const unsigned long v = (pixel & m.mask) >> m.shift;
    if (m.bits >= 8)
        return static_cast<std::uint32_t>(v >> (m.bits - 8));
    return static_cast<std::uint32_t>(v * 255 / ((1ul << m.bits) - 1));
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
        if (!display_)
            return;
        releaseRow();
        if (damage_)
            XDamageDestroy(display_, damage_);
        if (gc_)
            XFreeGC(display_, gc_);
        XCloseDisplay(display_);
    }

    bool WorkArea(int& width, int& height) override
    {
        if (!open())
            return false;
        takeEvents();
        if (workAreaStale_)
            readWorkArea();
        width = workWidth_;
        height = workHeight_;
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
        if (points != points_ || copyWidth != copyWidth_ || copyHeight != copyHeight_)
            plan(points, copyWidth, copyHeight);
        colours.assign(points.size(), 0);
        if (damage_) {
            // What is drawn from here on is damage again: it shows in this read or the next.
            XDamageSubtract(display_, damage_, None, None);
            damaged_ = false;
        }
        if (slots_.empty())
            return true;
        if (!prepareRow(static_cast<int>(slots_.size())))
            return false;
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            const SamplePoint& p = points[slots_[k]];
            XCopyArea(display_, root_, row_, gc_, p.x, p.y, 1, 1, static_cast<int>(k), 0);
        }
        XImage* image = nullptr;
        if (shmImage_ && XShmGetImage(display_, row_, shmImage_, 0, 0, AllPlanes))
            image = shmImage_;
        else
            image = XGetImage(display_, row_, 0, 0, static_cast<unsigned>(slots_.size()), 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        for (std::size_t k = 0; k < slots_.size(); ++k)
            colours[slots_[k]] = rgb(XGetPixel(image, static_cast<int>(k), 0));
        if (image != shmImage_)
            XDestroyImage(image);
        return true;
    }

    bool Unchanged() override
    {
        if (!display_ || !damage_)
            return false;
        takeEvents();
        return !damaged_;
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
        red_ = describeMask(visual_->red_mask);
        green_ = describeMask(visual_->green_mask);
        blue_ = describeMask(visual_->blue_mask);
        workAreaAtom_ = XInternAtom(display_, "_NET_WORKAREA", False);
        // A changed work area is told, not asked for at every cycle.
        XSelectInput(display_, root_, PropertyChangeMask);
        // Copies from the root window take what the windows on it show; a copy from a hidden part
        // is not worth an event.
        XGCValues values{};
        values.subwindow_mode = IncludeInferiors;
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, root_, GCSubwindowMode | GCGraphicsExposures, &values);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        shmAvailable_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True;
        int errorBase = 0;
        if (XDamageQueryExtension(display_, &damageEventBase_, &errorBase) &&
            XDamageQueryVersion(display_, &major, &minor)) {
            damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
            // The server reports the whole screen damaged at once: that notice is no news.
            XSync(display_, False);
            takeEvents();
            damaged_ = true;
        }
        return true;
    }

    // Takes the events that arrived, without waiting.
    void takeEvents()
    {
        while (XPending(display_) > 0) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == PropertyNotify && e.xproperty.atom == workAreaAtom_)
                workAreaStale_ = true;
            else if (damage_ && e.type == damageEventBase_ + XDamageNotify)
                damaged_ = true;
        }
    }

    void readWorkArea()
    {
        workAreaStale_ = false;
        workWidth_ = DisplayWidth(display_, screen_);
        workHeight_ = DisplayHeight(display_, screen_);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, root_, workAreaAtom_, 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32 && count >= 4) {
            const auto* v = reinterpret_cast<const long*>(data);
            if (v[2] > 0 && v[3] > 0) {
                workWidth_ = static_cast<int>(v[2]);
                workHeight_ = static_cast<int>(v[3]);
            }
        }
        if (data)
            XFree(data);
    }

    std::uint32_t rgb(unsigned long pixel) const
    {
        return channel8(pixel, red_) << 16 | channel8(pixel, green_) << 8 | channel8(pixel, blue_);
    }

    // The points that show the screen get a place in the row, in their order.
    void plan(const std::vector<SamplePoint>& points, int copyWidth, int copyHeight)
    {
        points_ = points;
        copyWidth_ = copyWidth;
        copyHeight_ = copyHeight;
        slots_.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const SamplePoint& p = points[i];
            if (p.covered && p.x < copyWidth && p.y < copyHeight)
                slots_.push_back(i);
        }
    }

    bool prepareRow(int width)
    {
        if (row_ && rowWidth_ == width)
            return true;
        releaseRow();
        row_ = XCreatePixmap(display_, root_, static_cast<unsigned>(width), 1, static_cast<unsigned>(depth_));
        if (!row_)
            return false;
        rowWidth_ = width;
        if (shmAvailable_)
            prepareShm(width);
        return true;
    }

    void prepareShm(int width)
    {
        shmImage_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                                    static_cast<unsigned>(width), 1);
        if (!shmImage_)
            return;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(shmImage_->bytes_per_line) * shmImage_->height,
                            IPC_CREAT | 0600);
        if (shm_.shmid < 0) {
            releaseShm();
            shmAvailable_ = false;
            return;
        }
        shm_.shmaddr = shmImage_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        // A display on another machine refuses the segment: plain reads then.
        g_shmFailed = false;
        XErrorHandler previous = XSetErrorHandler(onShmError);
        const bool attached = shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_) == True;
        XSync(display_, False);
        XSetErrorHandler(previous);
        shmctl(shm_.shmid, IPC_RMID, nullptr); // freed once both sides detach
        attached_ = attached && !g_shmFailed;
        if (!attached_) {
            releaseShm();
            shmAvailable_ = false;
        }
    }

    void releaseRow()
    {
        releaseShm();
        if (row_)
            XFreePixmap(display_, row_);
        row_ = 0;
        rowWidth_ = 0;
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
    ChannelMask red_, green_, blue_;
    GC gc_ = nullptr;
    Atom workAreaAtom_ = None;
    bool workAreaStale_ = true;
    int workWidth_ = 0, workHeight_ = 0;

    Damage damage_ = 0;
    int damageEventBase_ = 0;
    bool damaged_ = true;

    // The sampled points and where each one's copy lies in the row.
    std::vector<SamplePoint> points_;
    int copyWidth_ = -1, copyHeight_ = -1;
    std::vector<std::size_t> slots_;

    Pixmap row_ = 0;
    int rowWidth_ = 0;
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
