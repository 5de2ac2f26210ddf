/*
 * Records what the default PulseAudio sink plays, through that sink's monitor source, on a thread
 * that runs its own PulseAudio main loop. A Session on that thread's stack owns the context, the
 * record stream and the waits for a missing server: it follows the server's default sink, reopens
 * the stream when the default changes, and reconnects when inotify sees the socket folder change
 * or a retry timer runs out. Sound is gathered into packets and put in a bounded queue under a
 * lock, and each arrival in an empty queue is announced with a posted message. The UI side's
 * MessageTarget passes the state, format and data notices on to the IPlaybackCaptureEvent sink.
 * Init must come before Start; Stop sets the stop event and joins the thread.
 */
#include "platform/loopback_capture.h"

#include "platform/trace.h"

#include <pulse/pulseaudio.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvid::platform {

namespace {

// Values of the state notice's wParam; the handler built in Init maps them to the sink's started,
// stopped and error calls.
constexpr WParam kStateStarted = 0;
constexpr WParam kStateStopped = 1;
constexpr WParam kStateError = 2;

// Connection attempts after the server's socket folder changed, 100 ms apart and doubling, for a
// server that made its socket before it listens on it.
constexpr int kQuickRetries = 5;
// Servers without a socket file to watch (a network address) are tried again at this pace.
constexpr pa_usec_t kRemoteRetry = 5 * PA_USEC_PER_SEC;

// Both byte orders of a sample width map to the same kind; any format not listed is Other.
MixSampleKind mixKind(pa_sample_format_t f)
{
    switch (f) {
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
        return MixSampleKind::Float32;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
        return MixSampleKind::Int16;
    case PA_SAMPLE_S24LE:
    case PA_SAMPLE_S24BE:
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
        return MixSampleKind::Int24;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
        return MixSampleKind::Int32;
    default:
        return MixSampleKind::Other;
    }
}

// The socket file of a server address ("unix:/path", "/path", with an optional "{machine}"
// prefix); empty for network addresses.
std::string socketPathOf(std::string server)
{
    // A "{machine}" prefix without a closing brace leaves nothing, so the address counts as a
    // network one; "{m}unix:/a/native" gives "/a/native".
    if (!server.empty() && server.front() == '{') {
        const auto close = server.find('}');
        server = close == std::string::npos ? std::string() : server.substr(close + 1);
    }
    if (server.rfind("unix:", 0) == 0)
        server = server.substr(5);
    // Only an absolute path counts as a socket file, so "tcp:host" gives an empty string.
    return !server.empty() && server.front() == '/' ? server : std::string();
}

// Where the server the library would connect to keeps its socket.
std::string defaultSocketPath()
{
    // Only the text before the first space of PULSE_SERVER is used.
    if (const char* env = std::getenv("PULSE_SERVER"); env && *env) {
        std::string first(env);
        first = first.substr(0, first.find(' '));
        return socketPathOf(first);
    }
    // Without PULSE_SERVER the two runtime folder variables are tried in this order. When none is
    // set the path is empty, and waitForServer then retries on the slow timer.
    if (const char* rt = std::getenv("PULSE_RUNTIME_PATH"); rt && *rt)
        return std::string(rt) + "/native";
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/pulse/native";
    return {};
}

// "/a/b/native" gives "/a/b", "/native" gives "/", and a name without a slash gives an empty
// string.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

// Everything the capture thread owns. Lives on the thread's stack; every callback gets it.
struct LoopbackCapture::Session
{
    LoopbackCapture& owner;
    WindowHandle window;
    Event& stop;

    pa_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    // Watches the stop event's poll descriptor, so setting stop ends pa_mainloop_run.
    pa_io_event* stopIo = nullptr;
    // The deferred events run on the loop's next pass, outside the callback that enabled them.
    // They are switched off at creation and switch themselves off each time they run.
    pa_defer_event* lostDefer = nullptr;
    pa_defer_event* recheckDefer = nullptr;
    pa_context* context = nullptr;
    // Chooses between the two traces for a lost server; serverGoneTraced limits that trace to once
    // per outage.
    bool connectedOnce = false;
    bool serverGoneTraced = false;

    pa_stream* stream = nullptr;
    bool streamStarted = false;
    std::vector<std::uint8_t> pending; // sound read but not yet handed over
    // Size of one packet, kPacketMs worth of whole frames, set when the stream opens.
    std::size_t packetBytes = 0;
    std::string streamSink; // sink whose monitor `stream` records
    std::string wantedSink; // the default sink last reported by the server
    bool noSinkTraced = false;

    std::string socketPath;
    // The inotify descriptor, its io event and the retry timer exist only while the session waits
    // without a context; disarmWatch frees all three.
    int inotifyFd = -1;
    pa_io_event* inotifyIo = nullptr;
    pa_time_event* retryTimer = nullptr;
    // Counts quick retries since the last folder change or successful connect. Once it reaches
    // kQuickRetries, a watched server is tried again only after its folder changes.
    int quickRetries = 0;

    Session(LoopbackCapture& o, WindowHandle w, Event& s) : owner(o), window(w), stop(s) {}

    // ---- notices to the UI thread ----
    void notify(MessageId m, WParam w, LParam l) { sendMessage(window, m, w, l, &stop); }

    // ---- set-up ----
    bool begin()
    {
        // Returns false when the loop can't be made or the stop event has no poll descriptor; the
        // thread body calls end() either way.
        loop = pa_mainloop_new();
        if (!loop)
            return false;
        api = pa_mainloop_get_api(loop);
        const int fd = stop.pollDescriptor();
        if (fd < 0)
            return false;
        stopIo = api->io_new(api, fd, PA_IO_EVENT_INPUT, &Session::onStop, this);
        lostDefer = api->defer_new(api, &Session::onLost, this);
        recheckDefer = api->defer_new(api, &Session::onRecheck, this);
        api->defer_enable(lostDefer, 0);
        api->defer_enable(recheckDefer, 0);
        // The path is guessed before connecting so that a failed first attempt already has a
        // folder to watch. Once connected, the server's own address replaces the guess.
        socketPath = defaultSocketPath();
        connect();
        return true;
    }

    // Frees things in dependency order: the stream before its context, and all io and defer events
    // before the loop they belong to. Passing false sends no notices while stopping.
    void end()
    {
        closeStream(false);
        dropContext();
        disarmWatch();
        if (api) {
            if (stopIo)
                api->io_free(stopIo);
            if (lostDefer)
                api->defer_free(lostDefer);
            if (recheckDefer)
                api->defer_free(recheckDefer);
        }
        if (loop)
            pa_mainloop_free(loop);
    }

    // Quitting makes pa_mainloop_run return in the thread body, which then runs end().
    static void onStop(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        pa_mainloop_quit(s->loop, 0);
    }

    // ---- the server connection ----
    void connect()
    {
        // Any watch or retry is dropped first. When no context can be made, the session goes
        // straight back to waiting. A connect call that fails at once is handled as a loss through
        // lostDefer, so the cleanup runs outside this call.
        disarmWatch();
        context = pa_context_new(api, "Orvid Sync");
        if (!context) {
            waitForServer();
            return;
        }
        pa_context_set_state_callback(context, &Session::onContextState, this);
        // NOAUTOSPAWN: a missing server is waited for, not started.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            api->defer_enable(lostDefer, 1);
    }

    void dropContext()
    {
        if (!context)
            return;
        // The callbacks are cleared before disconnecting, so no state or subscription callback for
        // the dropped context reaches this session.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    static void onContextState(pa_context* c, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        // On READY the outage counters are reset, the real socket path is learned, and server and
        // sink changes are subscribed to. FAILED and TERMINATED go to onLost through the deferred
        // event, because onLost releases this context.
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            s->connectedOnce = true;
            s->serverGoneTraced = false;
            s->quickRetries = 0;
            // A network server gives an empty path, so the earlier socket path stays.
            if (const char* server = pa_context_get_server(c)) {
                const std::string path = socketPathOf(server);
                if (!path.empty())
                    s->socketPath = path;
            }
            trace("音频采集：已连接音频服务");
            pa_context_set_subscribe_callback(c, &Session::onSubscription, s);
            if (pa_operation* op =
                    pa_context_subscribe(c,
                                         static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER |
                                                                             PA_SUBSCRIPTION_MASK_SINK),
                                         nullptr, nullptr))
                pa_operation_unref(op);
            s->askServerInfo();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            s->api->defer_enable(s->lostDefer, 1);
            break;
        default:
            break;
        }
    }

    // The server went away (or could not be reached): end the stream and wait for it.
    static void onLost(pa_mainloop_api* api, pa_defer_event* e, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        // It switches itself off so that it runs once per enable. wantedSink is cleared so that a
        // reconnected server's default counts as new.
        api->defer_enable(e, 0);
        s->closeStream(true);
        s->dropContext();
        s->wantedSink.clear();
        if (!s->serverGoneTraced) {
            s->serverGoneTraced = true;
            trace(s->connectedOnce ? "音频采集：音频服务已断开，等待它重新出现"
                                   : "音频采集：没有音频服务，等待它出现");
        }
        s->waitForServer();
    }

    // With no folder to watch, the slow retry is armed each time. With a watch, up to
    // kQuickRetries retries run at 100, 200, 400, 800 and 1600 ms; after that only a folder change
    // brings another attempt.
    void waitForServer()
    {
        armWatch();
        if (inotifyIo == nullptr) {
            armRetry(kRemoteRetry);
        } else if (quickRetries < kQuickRetries) {
            armRetry(100 * PA_USEC_PER_MSEC << quickRetries);
            ++quickRetries;
        }
    }

    // A pending timer is restarted rather than duplicated, so at most one retry waits.
    void armRetry(pa_usec_t after)
    {
        struct timeval tv;
        pa_timeval_add(pa_gettimeofday(&tv), after);
        if (retryTimer)
            api->time_restart(retryTimer, &tv);
        else
            retryTimer = api->time_new(api, &tv, &Session::onRetry, this);
    }

    // The one-shot timer is freed and forgotten before connect, whose disarmWatch would otherwise
    // free it again. It reconnects only when no context was made in the meantime.
    static void onRetry(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        api->time_free(e);
        s->retryTimer = nullptr;
        if (!s->context)
            s->connect();
    }

    // Watches the socket's folder (or, while that does not exist, the folder above it).
    void armWatch()
    {
        // Starting from a disarmed state means re-arming never leaves an older descriptor open. An
        // empty socket path arms nothing, and waitForServer then uses the slow retry.
        disarmWatch();
        if (socketPath.empty())
            return;
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0)
            return;
        const std::string folder = folderOf(socketPath);
        // When the socket folder can't be watched, probably because it does not exist yet, the
        // folder above is watched for the socket folder to appear. When neither works, the
        // descriptor is closed and inotifyIo stays null.
        bool watching =
            inotify_add_watch(inotifyFd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) >= 0;
        if (!watching) {
            const std::string parent = folderOf(folder);
            watching =
                !parent.empty() && inotify_add_watch(inotifyFd, parent.c_str(), IN_CREATE | IN_MOVED_TO) >= 0;
        }
        if (!watching) {
            ::close(inotifyFd);
            inotifyFd = -1;
            return;
        }
        inotifyIo = api->io_new(api, inotifyFd, PA_IO_EVENT_INPUT, &Session::onFolderChanged, this);
    }

    void disarmWatch()
    {
        if (inotifyIo) {
            api->io_free(inotifyIo);
            inotifyIo = nullptr;
        }
        if (inotifyFd >= 0) {
            ::close(inotifyFd);
            inotifyFd = -1;
        }
        // Freeing the retry timer here means every connect or armWatch drops a pending retry.
        if (retryTimer) {
            api->time_free(retryTimer);
            retryTimer = nullptr;
        }
    }

    static void onFolderChanged(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        alignas(inotify_event) char buffer[4096];
        // Reads every queued event until the non-blocking read returns no more; the event contents
        // are not examined.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        // A folder change restarts the quick retries from zero.
        s->quickRetries = 0;
        if (!s->context)
            s->connect(); // disarms the watch; a failure arms it again
    }

    // ---- the default sink ----
    static void onSubscription(pa_context*, pa_subscription_event_type_t type, uint32_t, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // The default sink is a server property; a new sink matters while none is recorded.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
            (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_NEW && !s->stream))
            s->askServerInfo();
    }

    static void onRecheck(pa_mainloop_api* api, pa_defer_event* e, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        api->defer_enable(e, 0);
        s->askServerInfo();
    }

    void askServerInfo()
    {
        // Does nothing unless the context is READY; the answer arrives in onServerInfo.
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        if (pa_operation* op = pa_context_get_server_info(context, &Session::onServerInfo, this))
            pa_operation_unref(op);
    }

    static void onServerInfo(pa_context* c, const pa_server_info* info, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        const std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
        s->wantedSink = sink;
        // With no default sink, an open stream is closed with the lost notices, and the trace is
        // given once until a sink appears again.
        if (sink.empty()) {
            s->closeStream(s->stream != nullptr);
            if (!s->noSinkTraced) {
                s->noSinkTraced = true;
                trace("音频采集：没有默认播放设备");
            }
            return;
        }
        s->noSinkTraced = false;
        // A stream that already records the default sink is kept as it is.
        if (s->stream && s->streamSink == sink)
            return;
        if (s->stream) {
            tracef("音频采集：默认播放设备改为 %s", sink.c_str());
            s->closeStream(true);
        }
        // The stream opens only after the sink's details arrive in onSinkInfo.
        if (pa_operation* op = pa_context_get_sink_info_by_name(c, sink.c_str(), &Session::onSinkInfo, s))
            pa_operation_unref(op);
    }

    static void onSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        // The answer is ignored if it only marks the end of the list, if a stream opened in the
        // meantime, or if the default has since moved to another sink.
        if (eol || !info || s->stream || s->wantedSink != info->name)
            return;
        s->openStream(c, *info);
    }

    // ---- the record stream ----
    void openStream(pa_context* c, const pa_sink_info& info)
    {
        const MixFormat mix{mixKind(info.sample_spec.format), info.sample_spec.rate,
                            info.sample_spec.channels};
        const std::optional<WaveFormat> format = CoerceCaptureFormat(DescribeMixFormat(mix));
        if (!format || !info.monitor_source_name) {
            tracef("音频采集：不支持播放设备 %s 的格式", info.name);
            return;
        }
        // The format notice goes out before the stream is made, so the sink learns the format even
        // when pa_stream_new fails.
        notify(WM_AUDIO_CAPTURE_FORMAT_MSG, 0, reinterpret_cast<LParam>(&*format));

        // The stream always records 16-bit little-endian samples at the rate and channel count
        // that CoerceCaptureFormat chose.
        pa_sample_spec spec{PA_SAMPLE_S16LE, format->samplesPerSec, static_cast<uint8_t>(format->channels)};
        stream = pa_stream_new(c, "Orvid Sync music light", &spec, &info.channel_map);
        if (!stream) {
            notify(WM_AUDIO_CAPTURE_STATE_MSG, kStateError, 0);
            return;
        }
        streamSink = info.name;
        streamStarted = false;
        const uint32_t frame = format->blockAlign;
        // std::max keeps at least one frame. At 48000 samples per second with a 4-byte frame, a
        // kPacketMs of 20 gives 960 frames, which is 3840 bytes.
        const uint32_t fragment = std::max<uint32_t>(1, format->samplesPerSec * kPacketMs / 1000) * frame;
        packetBytes = fragment;
        pending.clear();
        pending.reserve(fragment * 2);
        pa_buffer_attr attr;
        attr.maxlength = fragment * 16; // an older backlog is dropped, not played late
        attr.fragsize = fragment;
        // The value -1 lets the server pick these playback-side fields.
        attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
        pa_stream_set_state_callback(stream, &Session::onStreamState, this);
        pa_stream_set_read_callback(stream, &Session::onStreamRead, this);
        // DONT_MOVE makes the stream fail instead of following a vanished sink, and onStreamState
        // turns that failure into a recheck of the default.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, info.monitor_source_name, &attr, flags) < 0)
            closeStream(true);
    }

    // Ends the stream; `lost` tells the sink with the stopped (when it had started) and error notices.
    void closeStream(bool lost)
    {
        // These are taken before the stream is cleared. The stopped notice is sent only when the
        // stream had reached READY, and no notice is sent once the stop event is set.
        const bool hadStream = stream != nullptr;
        const bool started = streamStarted;
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        streamStarted = false;
        streamSink.clear();
        // The published sink name is cleared on every call, even when there was no stream.
        owner.SetRecordedSink({});
        if (lost && hadStream && !stop.isSet()) {
            if (started)
                notify(WM_AUDIO_CAPTURE_STATE_MSG, kStateStopped, 0);
            notify(WM_AUDIO_CAPTURE_STATE_MSG, kStateError, 0);
        }
    }

    static void onStreamState(pa_stream* st, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        switch (pa_stream_get_state(st)) {
        case PA_STREAM_READY:
            // READY publishes the sink name and sends the started notice with kPacketMs as lParam,
            // which the handler in Init passes to OnCaptureStarted.
            s->streamStarted = true;
            s->owner.SetRecordedSink(s->streamSink);
            tracef("音频采集：开始录制 %s 的监听", s->streamSink.c_str());
            s->notify(WM_AUDIO_CAPTURE_STATE_MSG, kStateStarted, kPacketMs);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // The recorded sink went away (the stream is not moved elsewhere): take the default again.
            s->closeStream(true);
            // The recheck runs deferred, so the stream is not reopened from inside its own state
            // callback.
            s->api->defer_enable(s->recheckDefer, 1);
            break;
        default:
            break;
        }
    }

    // The server hands over sound in pieces of its own size; one packet of at least kPacketMs of
    // sound goes to the sink at a time. A hole in the stream counts as silence.
    static void onStreamRead(pa_stream* st, size_t, void* ud)
    {
        auto* s = static_cast<Session*>(ud);
        while (!s->stop.isSet() && pa_stream_readable_size(st) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            // Each turn takes one piece from the server. A failed or empty peek ends the callback.
            if (pa_stream_peek(st, &data, &bytes) < 0 || bytes == 0)
                return;
            const auto* from = static_cast<const std::uint8_t*>(data);
            // A null pointer with a non-zero size marks a hole, which is filled with that many
            // zero bytes.
            if (from)
                s->pending.insert(s->pending.end(), from, from + bytes);
            else
                s->pending.resize(s->pending.size() + bytes, 0);
            pa_stream_drop(st);
            // All gathered bytes go out as one packet, so a packet can be longer than packetBytes.
            // The window is only nudged when the queue was empty, because one data message drains
            // the whole queue.
            if (s->pending.size() >= s->packetBytes) {
                // The size is capped because the data notice gives OnCaptureData a 32-bit length.
                const std::size_t count = std::min<std::size_t>(s->pending.size(), UINT32_MAX);
                if (s->owner.QueuePacket(s->pending.data(), count))
                    postMessage(s->window, WM_AUDIO_CAPTURE_DATA_MSG);
                s->pending.clear();
            }
        }
    }
};

LoopbackCapture::LoopbackCapture() = default;

// The thread is stopped before the window and events it uses are freed.
LoopbackCapture::~LoopbackCapture()
{
    Stop();
    Teardown();
}

// A repeated call returns true without changing the sink. The handler ignores every notice while
// the sink is null. All three events are manual-reset and start unset.
bool LoopbackCapture::Init(IPlaybackCaptureEvent* sink)
{
    if (initialised_)
        return true;
    sink_ = sink;
    window_ = std::make_unique<MessageTarget>([this](MessageId m, WParam w, LParam l) -> LResult {
        if (!sink_)
            return 0;
        if (m == WM_AUDIO_CAPTURE_STATE_MSG) {
            if (w == kStateStarted)
                sink_->OnCaptureStarted(static_cast<int>(l));
            else if (w == kStateStopped)
                sink_->OnCaptureStopped();
            else if (w == kStateError)
                sink_->OnCaptureError();
        } else if (m == WM_AUDIO_CAPTURE_FORMAT_MSG) {
            sink_->OnCaptureFormat(*reinterpret_cast<const WaveFormat*>(l));
        } else if (m == WM_AUDIO_CAPTURE_DATA_MSG) {
            DeliverPackets();
        }
        return 0;
    });
    window_->setObjectName(QString::fromLatin1(kMessageClass));
    started_ = std::make_unique<Event>(ResetMode::Manual, false);
    stop_ = std::make_unique<Event>(ResetMode::Manual, false);
    ended_ = std::make_unique<Event>(ResetMode::Manual, false);
    initialised_ = true;
    return true;
}

// Returns true at once when a thread already exists. Otherwise it resets the events, starts the
// thread and waits for started (begin succeeded) or ended (begin failed); a wait result of 0 means
// started came first.
bool LoopbackCapture::Start()
{
    if (!initialised_)
        return false;
    if (thread_.joinable())
        return true;
    started_->reset();
    stop_->reset();
    ended_->reset();
    thread_ = std::thread([this, window = window_->handle(), stop = stop_.get(), started = started_.get(),
                           ended = ended_.get()] {
        {
            // The session lives in its own block so it is gone before ended is set. end() runs
            // whether or not begin succeeded, freeing whatever begin made.
            Session session(*this, window, *stop);
            if (session.begin()) {
                started->set();
                int rc = 0;
                pa_mainloop_run(session.loop, &rc);
            }
            session.end();
        }
        // Cleared again so RecordedSink reads empty once the thread is done.
        SetRecordedSink({});
        ended->set();
    });
    Event* events[] = {started_.get(), ended_.get()};
    if (Event::waitAny(events) == 0)
        return true;
    Stop();
    return false;
}

void LoopbackCapture::Stop()
{
    if (!thread_.joinable())
        return;
    stop_->set();
    // The thread ends at once: its waits are on the stop event, and a notice it is sending is
    // given up when the stop event is set.
    thread_.join();
    // Packets still queued are moved to the spare buffers, so the next run delivers no old sound
    // and reuses their memory.
    DropPackets();
}

// Stops a running thread first, since it uses the window and events freed here. Init can be called
// again afterwards.
void LoopbackCapture::Teardown()
{
    if (thread_.joinable())
        Stop();
    window_.reset();
    started_.reset();
    stop_.reset();
    ended_.reset();
    initialised_ = false;
}

bool LoopbackCapture::IsRunning() const
{
    // A thread that ended by itself is still joinable, but it counts as not running because ended
    // is set.
    return thread_.joinable() && ended_ && !ended_->isSet();
}

std::string LoopbackCapture::RecordedSink() const
{
    std::lock_guard lock(sinkNameLock_);
    return recordedSink_;
}

bool LoopbackCapture::QueuePacket(const std::uint8_t* data, std::size_t bytes)
{
    std::lock_guard lock(packetLock_);
    std::vector<std::uint8_t> buffer;
    // When kQueuedPackets are already waiting, the oldest packet's buffer is reused and its sound
    // is lost. Otherwise a spare buffer is reused when there is one.
    if (packets_.size() >= kQueuedPackets) {
        buffer = std::move(packets_.front());
        packets_.pop_front();
    } else if (!spareBuffers_.empty()) {
        buffer = std::move(spareBuffers_.back());
        spareBuffers_.pop_back();
    }
    buffer.assign(data, data + bytes);
    const bool wasEmpty = packets_.empty();
    packets_.push_back(std::move(buffer));
    // True only when the queue was empty before, which is the signal to post one data message.
    return wasEmpty;
}

void LoopbackCapture::DeliverPackets()
{
    for (;;) {
        std::vector<std::uint8_t> packet;
        {
            // The lock is held only to take or return a buffer, not during OnCaptureData, so the
            // capture thread can keep queueing while the sink works.
            std::lock_guard lock(packetLock_);
            if (packets_.empty())
                return;
            packet = std::move(packets_.front());
            packets_.pop_front();
        }
        if (sink_)
            sink_->OnCaptureData(packet.data(), static_cast<std::uint32_t>(packet.size()));
        std::lock_guard lock(packetLock_);
        // Every delivered buffer goes back to the spares for QueuePacket to reuse.
        spareBuffers_.push_back(std::move(packet));
    }
}

void LoopbackCapture::DropPackets()
{
    std::lock_guard lock(packetLock_);
    while (!packets_.empty()) {
        spareBuffers_.push_back(std::move(packets_.front()));
        packets_.pop_front();
    }
}

void LoopbackCapture::SetRecordedSink(const std::string& name)
{
    // Written from the capture thread and read by RecordedSink, both under sinkNameLock_.
    std::lock_guard lock(sinkNameLock_);
    recordedSink_ = name;
}

} // namespace orvid::platform
