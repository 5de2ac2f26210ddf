// The Linux backend of the audio chip: libpulse for the headset's capture source, alsa-lib for the
// side-tone element of its USB sound card.
#include "platform/audio_chip_linux.h"

#include "platform/trace.h"

#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace orvid::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The endpoints this backend hands out: the headset's playback side and its capture side.
constexpr ChipEndpoint kOutputEndpoint{1, 1, 0, 1};
// Handed out by GetDeviceById for the input flow; Property serves microphone and monitor
// properties only for this endpoint.
constexpr ChipEndpoint kInputEndpoint{2, 2, 0, 1};

// The feature list: seven fields, none of the chip's own processing.
constexpr const char* kNoFeatures = "0,0,0,0,0,0,0";

std::string UsbIdText(uint16_t id)
{
    // Eight bytes hold the four hex digits of any 16-bit id plus the terminator; %04x pads and
    // lowercases, so 0x1a2b gives "1a2b" and 0xff gives "00ff", the text FindSource and FindCard
    // compare against.
    char text[8];
    std::snprintf(text, sizeof(text), "%04x", id);
    return text;
}

std::string FractionText(double f)
{
    char text[32];
    // Six decimals, so a fraction of 0.5 reads back as "0.500000".
    std::snprintf(text, sizeof(text), "%.6f", f);
    return text;
}

bool IsMicrophoneProperty(const std::string& name)
{
    // Properties served from the capture source; Carries answers for them only when Open found
    // that source.
    return name == "VolumeScalarControl" || name == "MuteControl";
}

bool IsMonitorProperty(const std::string& name)
{
    // Properties served from the side-tone mixer element; Carries answers for them only when Open
    // found that element.
    return name == "GetAAMaxVol" || name == "AAVolumeScalarControl" || name == "AAMuteControl";
}

} // namespace

// ---- the audio server ----

struct LinuxAudioChip::Pulse
{
    // The loop is run only inside RunUntil, so every server callback fires on the thread making
    // the request.
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    ~Pulse()
    {
        // The context is disconnected and released before the loop it was created on is freed.
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) {
            pa_mainloop_free(loop);
        }
    }

    // Runs the loop (blocked in poll) until `done` or the answer wait is over.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + kChipAnswerWait;
        while (!done()) {
            // The time left in microseconds, the unit pa_mainloop_prepare takes as its poll
            // timeout, so one pass never blocks past the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            // A negative result from any of the three steps ends the wait as failed.
            if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0) {
                return false;
            }
        }
        return true;
    }

    bool Connect(const std::string& server)
    {
        loop = pa_mainloop_new();
        if (!loop) {
            return false;
        }
        context = pa_context_new(pa_mainloop_get_api(loop), "Orvid Sync headset");
        if (!context ||
            pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return false;
        }
        // Stops on READY or on a state PA_CONTEXT_IS_GOOD rejects (failed, terminated), so a
        // refused connection ends early instead of waiting out the deadline.
        const bool settled = RunUntil([this] {
            const pa_context_state_t s = pa_context_get_state(context);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        return settled && pa_context_get_state(context) == PA_CONTEXT_READY;
    }

    // False once the context has left READY, e.g. after the server went away; MicrophoneProperty
    // turns that into kChipGone.
    bool Ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    // Waits for an operation; false when it did not end in time.
    bool Finish(pa_operation* op)
    {
        if (!op) {
            return false;
        }
        // An operation still running at the deadline is cancelled so its callback cannot fire
        // later into the caller's stack data.
        const bool ended = RunUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        if (!ended) {
            pa_operation_cancel(op);
        }
        pa_operation_unref(op);
        return ended;
    }

    // found stays false when no source matched or the query failed or timed out.
    struct SourceState
    {
        bool found = false;
        std::string name;
        pa_cvolume volume{};
        bool muted = false;
    };

    // The first capture source (not a monitor) of the USB device vendor:product.
    SourceState FindSource(const std::string& vendor, const std::string& product)
    {
        struct Search
        {
            std::string vendor, product;
            SourceState state;
        } search{vendor, product, {}};
        // Called once per source and once more with eol set; the found check keeps the first
        // match, and sources that monitor a playback sink are skipped.
        auto each = [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* s = static_cast<Search*>(data);
            if (eol || !info || s->state.found || info->monitor_of_sink != PA_INVALID_INDEX) {
                return;
            }
            const char* v = pa_proplist_gets(info->proplist, "device.vendor.id");
            const char* p = pa_proplist_gets(info->proplist, "device.product.id");
            // Ids are compared as text, so they match only when the server's properties use the
            // same four-digit lowercase form UsbIdText produces.
            if (v && p && s->vendor == v && s->product == p) {
                s->state.found = true;
                s->state.name = info->name;
                s->state.volume = info->volume;
                s->state.muted = info->mute != 0;
            }
        };
        // Finish's result is not checked: on a timeout the state is whatever the callback recorded
        // by then.
        Finish(pa_context_get_source_info_list(context, each, &search));
        return search.state;
    }

    SourceState ReadSource(const std::string& name)
    {
        SourceState state;
        auto one = [](pa_context*, const pa_source_info* info, int eol, void* data) {
            auto* s = static_cast<SourceState*>(data);
            if (eol || !info) {
                return;
            }
            s->found = true;
            s->name = info->name;
            s->volume = info->volume;
            s->muted = info->mute != 0;
        };
        Finish(pa_context_get_source_info_by_name(context, name.c_str(), one, &state));
        return state;
    }

    bool Succeeded(pa_operation* op, int* success)
    {
        // Finish runs first, so success is read only after the operation ended and Done had its
        // chance to write it.
        return Finish(op) && *success != 0;
    }

    // Stores the server's success flag (non-zero on success) into the int passed as userdata.
    static void Done(pa_context*, int success, void* data) { *static_cast<int*>(data) = success; }
};

// ---- the side-tone mixer element ----

struct LinuxAudioChip::Mixer
{
    // Closed by the destructor whenever snd_mixer_open succeeded, including when Open fails
    // afterwards.
    snd_mixer_t* mixer = nullptr;
    snd_mixer_elem_t* element = nullptr;
    // Raw playback range of element; Open guarantees maximum > minimum, so MonitorProperty never
    // divides by a zero span.
    long minimum = 0;
    long maximum = 0;

    ~Mixer()
    {
        if (mixer) {
            snd_mixer_close(mixer);
        }
    }

    // The card whose components name the USB device ("USBvvvv:pppp"), as "hw:N".
    static std::string FindCard(const std::string& vendor, const std::string& product)
    {
        // E.g. vendor "1a2b" and product "3c4d" look for "USB1a2b:3c4d" anywhere in the card's
        // components string.
        const std::string id = "USB" + vendor + ":" + product;
        int card = -1;
        // snd_card_next starts from -1 and sets card to -1 after the last card; a card whose
        // control cannot be opened is skipped.
        while (snd_card_next(&card) == 0 && card >= 0) {
            const std::string name = "hw:" + std::to_string(card);
            snd_ctl_t* ctl = nullptr;
            if (snd_ctl_open(&ctl, name.c_str(), SND_CTL_NONBLOCK) < 0) {
                continue;
            }
            snd_ctl_card_info_t* info = nullptr;
            snd_ctl_card_info_alloca(&info);
            const bool match = snd_ctl_card_info(ctl, info) == 0 &&
                               std::string(snd_ctl_card_info_get_components(info)).find(id) != std::string::npos;
            snd_ctl_close(ctl);
            if (match) {
                return name;
            }
        }
        // Empty when no card matches, which Open then refuses.
        return {};
    }

    bool Open(const std::string& card)
    {
        if (card.empty() || snd_mixer_open(&mixer, 0) < 0) {
            return false;
        }
        if (snd_mixer_attach(mixer, card.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(mixer) < 0) {
            return false;
        }
        // A side-tone element by name first, else the microphone's way into the playback mix.
        snd_mixer_elem_t* mic = nullptr;
        // Only elements with a playback volume qualify; a side-tone name wins at once, otherwise
        // the first element whose name contains "Mic" is kept as the fallback.
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_has_playback_volume(e)) {
                continue;
            }
            const std::string name = snd_mixer_selem_get_name(e);
            if (name.find("Sidetone") != std::string::npos || name.find("Side Tone") != std::string::npos) {
                element = e;
                break;
            }
            if (!mic && name.find("Mic") != std::string::npos) {
                mic = e;
            }
        }
        if (!element) {
            element = mic;
        }
        // An empty or unreadable range clears element, so a half-set mixer is not reported as
        // found.
        if (!element || snd_mixer_selem_get_playback_volume_range(element, &minimum, &maximum) < 0 ||
            maximum <= minimum) {
            element = nullptr;
            return false;
        }
        return true;
    }

    // Processes pending mixer events so the element's cached values follow changes made outside
    // this process before each read.
    void Refresh() { snd_mixer_handle_events(mixer); }
};

LinuxAudioChip::LinuxAudioChip() = default;
LinuxAudioChip::~LinuxAudioChip() = default;

std::unique_ptr<LinuxAudioChip> LinuxAudioChip::Open(uint16_t vendorId, uint16_t productId,
                                                     const std::string& pulseServer, const std::string& alsaCard)
{
    std::unique_ptr<LinuxAudioChip> chip(new LinuxAudioChip());
    const std::string vendor = UsbIdText(vendorId), product = UsbIdText(productId);
    auto pulse = std::make_unique<Pulse>();
    // The connection moves into the chip only when the headset's source exists, so m_pulse is set
    // exactly when m_found.microphone is true; otherwise it is disconnected at scope end.
    if (pulse->Connect(pulseServer)) {
        const Pulse::SourceState source = pulse->FindSource(vendor, product);
        if (source.found) {
            chip->m_source = source.name;
            chip->m_found.microphone = true;
            chip->m_pulse = std::move(pulse);
        }
    } else {
        trace("声卡芯片: 无法连接音频服务");
    }
    auto mixer = std::make_unique<Mixer>();
    // A given card name skips the search; as above, m_mixer is set exactly when m_found.monitor is
    // true.
    if (mixer->Open(alsaCard.empty() ? Mixer::FindCard(vendor, product) : alsaCard)) {
        chip->m_found.monitor = true;
        chip->m_mixer = std::move(mixer);
    }
    // A chip with neither side would carry only the feature list, so it is not returned.
    if (!chip->m_found.microphone && !chip->m_found.monitor) {
        tracef("声卡芯片: 耳机 %s:%s 没有录音源也没有侧音控制", vendor.c_str(), product.c_str());
        return nullptr;
    }
    return chip;
}

int LinuxAudioChip::Init()
{
    // Nothing to set up; Open already did all the work.
    return kChipOk;
}

int LinuxAudioChip::CreateDeviceList()
{
    return kChipOk;
}

int LinuxAudioChip::GetDeviceCount(int flow, int32_t* count)
{
    if (flow != kChipOutput && flow != kChipInput) {
        return kChipFailed;
    }
    // One device per flow; a null count pointer is allowed and only gets the status.
    if (count) {
        *count = 1;
    }
    return kChipOk;
}

int LinuxAudioChip::GetDeviceById(int flow, int index, ChipEndpoint* endpoint)
{
    // Only index 0 exists for each flow, matching the count of 1.
    if (index != 0 || (flow != kChipOutput && flow != kChipInput)) {
        return kChipFailed;
    }
    if (endpoint) {
        *endpoint = flow == kChipOutput ? kOutputEndpoint : kInputEndpoint;
    }
    return kChipOk;
}

bool LinuxAudioChip::Carries(const std::string& name) const
{
    // The feature list is answered for every headset, whichever sides were found.
    if (name == "GetSupportFeature") {
        return true;
    }
    if (IsMicrophoneProperty(name)) {
        return m_found.microphone;
    }
    if (IsMonitorProperty(name)) {
        return m_found.monitor;
    }
    return false;
}

int LinuxAudioChip::Property(const ChipEndpoint& endpoint, const std::string& name, ChipAccess access,
                             ChipValue& value, const ChipChannel&)
{
    // Reads start from empty text, so every refused or failed read leaves value.text empty.
    if (access == ChipAccess::Read) {
        value.text.clear();
    }
    if (!Carries(name)) {
        return kChipUnsupported;
    }
    if (name == "GetSupportFeature") {
        if (access == ChipAccess::Write) {
            return kChipFailed;
        }
        value.text = kNoFeatures;
        return kChipOk;
    }
    // Only carried microphone or monitor properties get here, so their backing object is present.
    if (!(endpoint == kInputEndpoint)) {
        return kChipFailed; // the microphone and the monitor belong to the capture side
    }
    return IsMicrophoneProperty(name) ? MicrophoneProperty(name, access, value) : MonitorProperty(name, access, value);
}

int LinuxAudioChip::MicrophoneProperty(const std::string& name, ChipAccess access, ChipValue& value)
{
    // The source is read fresh on every call, so values follow changes made elsewhere and a lost
    // server or vanished source gives kChipGone.
    if (!m_pulse->Ready()) {
        return kChipGone;
    }
    Pulse::SourceState source = m_pulse->ReadSource(m_source);
    if (!source.found) {
        return kChipGone;
    }
    int success = 0;
    if (name == "VolumeScalarControl") {
        if (access == ChipAccess::Read) {
            // Channel average relative to PA_VOLUME_NORM (65536): an average of 32768 gives
            // "0.500000"; a source boosted above norm reads above 1.
            value.text = FractionText(static_cast<double>(pa_cvolume_avg(&source.volume)) / PA_VOLUME_NORM);
            return kChipOk;
        }
        // Writes take a float in [0, 1]; NaN, infinities and integer values are refused.
        if (!value.isFloat || !std::isfinite(value.real) || value.real < 0.0f || value.real > 1.0f) {
            return kChipFailed;
        }
        pa_cvolume volume = source.volume;
        // Every channel gets the same volume and the source's channel count is kept; e.g. 0.25
        // becomes lround(0.25 × 65536) = 16384.
        pa_cvolume_set(&volume, source.volume.channels,
                       static_cast<pa_volume_t>(std::lround(static_cast<double>(value.real) * PA_VOLUME_NORM)));
        return m_pulse->Succeeded(pa_context_set_source_volume_by_name(m_pulse->context, m_source.c_str(), &volume,
                                                                       &Pulse::Done, &success),
                                  &success)
                   ? kChipOk
                   : kChipFailed;
    }
    // MuteControl: 1 = muted.
    if (access == ChipAccess::Read) {
        value.text = source.muted ? "1" : "0";
        return kChipOk;
    }
    // Mute takes only an integer 0 or 1.
    if (value.isFloat || (value.integer != 0 && value.integer != 1)) {
        return kChipFailed;
    }
    return m_pulse->Succeeded(pa_context_set_source_mute_by_name(m_pulse->context, m_source.c_str(), value.integer,
                                                                 &Pulse::Done, &success),
                              &success)
               ? kChipOk
               : kChipFailed;
}

int LinuxAudioChip::MonitorProperty(const std::string& name, ChipAccess access, ChipValue& value)
{
    // m_mixer and its element exist here because Carries admits monitor properties only when Open
    // kept the mixer.
    m_mixer->Refresh();
    snd_mixer_elem_t* e = m_mixer->element;
    if (name == "GetAAMaxVol") {
        if (access == ChipAccess::Write) {
            return kChipFailed;
        }
        // Reports the raw maximum, not the span: a range of -10..20 answers "20".
        value.text = std::to_string(m_mixer->maximum);
        return kChipOk;
    }
    if (name == "AAVolumeScalarControl") {
        // Positive because Open refused empty ranges.
        const double span = static_cast<double>(m_mixer->maximum - m_mixer->minimum);
        if (access == ChipAccess::Read) {
            long raw = 0;
            // Only the front-left channel is read and taken as the level of the whole element.
            if (snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &raw) < 0) {
                return kChipFailed;
            }
            // E.g. a range of 0..32 with raw 8 gives "0.250000".
            value.text = FractionText(static_cast<double>(raw - m_mixer->minimum) / span);
            return kChipOk;
        }
        if (!value.isFloat || !std::isfinite(value.real) || value.real < 0.0f || value.real > 1.0f) {
            return kChipFailed;
        }
        // Inverse of the read: 0.5 over 0..32 gives 16, written to all channels.
        const long raw = m_mixer->minimum + std::lround(static_cast<double>(value.real) * span);
        return snd_mixer_selem_set_playback_volume_all(e, raw) == 0 ? kChipOk : kChipFailed;
    }
    // AAMuteControl: 1 = muted, the element's switch off. Without a switch the side-tone is on.
    if (access == ChipAccess::Read) {
        // Starting at 1 makes an element without a switch read as not muted.
        int on = 1;
        if (snd_mixer_selem_has_playback_switch(e) &&
            snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0) {
            return kChipFailed;
        }
        // Inverted: a switch that is on means the side-tone plays, so it reads "0".
        value.text = on ? "0" : "1";
        return kChipOk;
    }
    if (value.isFloat || (value.integer != 0 && value.integer != 1) || !snd_mixer_selem_has_playback_switch(e)) {
        return kChipFailed;
    }
    // Muting (1) turns the switch off on all channels, 0 turns it on.
    return snd_mixer_selem_set_playback_switch_all(e, value.integer ? 0 : 1) == 0 ? kChipOk : kChipFailed;
}

} // namespace orvid::platform
