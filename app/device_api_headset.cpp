// CDeviceApiService: a headset's sound settings, through the same operations as its voice pages.
#include "app/device_api_audio_args.h"
#include "app/device_api_service.h"

#include "devices/corvane_vo6533_device.h"
#include "devices/headset_eq_presets.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace orvid {
using namespace platform;

namespace {

using Outcome = CCorvaneVO6533Device::Outcome;

// The error reply of an operation that did not happen; none for Done.
std::optional<ApiReply> ReplyOf(Outcome outcome, const QString& what)
{
    // Done gives no reply, so SetAudio goes on to its next step. Every other outcome becomes an
    // error whose message starts with the step's name.
    switch (outcome) {
    case Outcome::Done:
        return std::nullopt;
    case Outcome::Refused:
        return ApiReply::Error(api_error::kOutOfRange, what + QStringLiteral(": value refused"));
    case Outcome::Failed:
        return ApiReply::Error(api_error::kDeviceFailed, what + QStringLiteral(": the headset did not take it"));
    case Outcome::NoChip:
        return ApiReply::Error(api_error::kNotSupported,
                               what + QStringLiteral(": no sound control was found for this headset"));
    case Outcome::Unsupported:
        return ApiReply::Error(api_error::kNotSupported, what + QStringLiteral(": not available on this system"));
    case Outcome::NameTaken:
        return ApiReply::Error(api_error::kNameTaken, what + QStringLiteral(": the name is used already"));
    case Outcome::ListFull:
        return ApiReply::Error(api_error::kLimit, what + QStringLiteral(": 20 custom equalisers already"));
    case Outcome::NotFound:
        return ApiReply::Error(api_error::kNotFound, what + QStringLiteral(": no such custom equaliser"));
    }
    // This is reached only for an outcome outside the listed cases. It reports a device failure
    // with the step's name alone.
    return ApiReply::Error(api_error::kDeviceFailed, what);
}

// Reads the headset's settings, band values and custom equaliser names afresh on each call.
// GetAudio and a successful SetAudio both answer with this record.
QVariantMap AudioRecord(CCorvaneVO6533Device* headset)
{
    const HeadsetSettings s = headset->GetHeadsetSettings();
    QVariantList bands;
    for (int v : headset->GetEqValues()) {
        bands.append(v);
    }
    QStringList names;
    for (const QString& n : headset->GetCustomEqNames()) {
        names.append(n);
    }
    QVariantMap m;
    m[QStringLiteral("chip")] = headset->HasChip();
    m[QStringLiteral("preset")] = s.eqType;
    m[QStringLiteral("bands")] = bands;
    m[QStringLiteral("customs")] = names;
    // "custom" is added only when the custom equaliser is selected and its index names an existing
    // entry. With two names and index 2, the record has no "custom" entry.
    if (s.eqType == kHeadsetCustomEq && s.customEqSelectIndex >= 0 && s.customEqSelectIndex < names.size()) {
        m[QStringLiteral("custom")] = names[s.customEqSelectIndex];
    }
    m[QStringLiteral("mic-on")] = s.micInSelect != 0;
    m[QStringLiteral("mic-level")] = s.micInValue;
    m[QStringLiteral("monitor")] = headset->MonitorPathPresent();
    m[QStringLiteral("monitor-on")] = s.micMonitorSelect != 0;
    m[QStringLiteral("monitor-level")] = s.micMonitorValue;
    m[QStringLiteral("voice-on")] = s.magicEnable != 0;
    m[QStringLiteral("voice-choice")] = s.magicType;
    return m;
}

} // namespace

// Find fills `problem` when no device matches. A device that is found but is not a headset also
// fills `problem` and gives null, so callers return `problem` whenever the result is null.
CCorvaneVO6533Device* CDeviceApiService::FindHeadset(const QString& text, ApiReply& problem) const
{
    CCorvaneUSBDevice* device = Find(text, problem);
    if (!device) {
        return nullptr;
    }
    auto* headset = qobject_cast<CCorvaneVO6533Device*>(device);
    if (!headset) {
        problem = ApiReply::Error(api_error::kNotSupported,
                                  QStringLiteral("%1 is not a headset; this works on headsets").arg(IdOf(device)));
    }
    return headset;
}

ApiReply CDeviceApiService::GetAudio(const QString& device)
{
    ApiReply problem;
    CCorvaneVO6533Device* headset = FindHeadset(device, problem);
    if (!headset) {
        return problem;
    }
    return ApiReply::Value(AudioRecord(headset));
}

ApiReply CDeviceApiService::SetAudio(const QString& device, const ApiArgs& values)
{
    ApiReply problem;
    CCorvaneVO6533Device* headset = FindHeadset(device, problem);
    if (!headset) {
        return problem;
    }
    // Arguments are parsed before the empty check, so a bad key is reported as itself. An empty
    // map passes parsing and is refused on the next lines.
    const Parsed<AudioRequest> parsed = ParseAudioArgs(values);
    if (!parsed.ok()) {
        return ApiReply::Error(parsed.problem.error, parsed.problem.message);
    }
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    const AudioRequest& r = *parsed.value;
    // In this order; the first that does not happen ends the call with its reason (what came before
    // it stays done).
    struct Step
    {
        bool given;
        const char* what;
        std::function<Outcome()> run;
    };
    // The table order is the order of effect: the preset, then a named custom equaliser, then
    // bands, then save. Bands given in the same call are therefore set before they are saved. The
    // lambdas capture `r` and `headset` by reference, which holds because `steps` does not outlive
    // this call.
    const Step steps[] = {
        {r.preset.has_value(), "preset", [&] { return headset->SelectEqPreset(*r.preset); }},
        {r.custom.has_value(), "custom", [&] { return headset->SelectCustomEqNamed(*r.custom); }},
        {std::any_of(r.bands.begin(), r.bands.end(), [](const auto& b) { return b.has_value(); }), "band",
         [&] {
             // Bands are set in index order, and the first that does not succeed ends the step.
             // With band3 and band8 given and band3 refused, band8 is not tried and the reply
             // reads "band: value refused".
             for (int b = 0; b < kHeadsetEqBands; ++b) {
                 if (r.bands[static_cast<std::size_t>(b)]) {
                     const Outcome o = headset->SetEqBandTo(b, *r.bands[static_cast<std::size_t>(b)]);
                     if (o != Outcome::Done) {
                         return o;
                     }
                 }
             }
             return Outcome::Done;
         }},
        {r.save.has_value(), "save", [&] { return headset->SaveCustomEqAs(*r.save); }},
        {r.remove.has_value(), "delete", [&] { return headset->DeleteCustomEqNamed(*r.remove); }},
        {r.micLevel.has_value(), "mic-level", [&] { return headset->SetMicLevelTo(*r.micLevel); }},
        {r.micOn.has_value(), "mic-on", [&] { return headset->SetMicOn(*r.micOn); }},
        {r.monitorLevel.has_value(), "monitor-level", [&] { return headset->SetMonitorLevelTo(*r.monitorLevel); }},
        {r.monitorOn.has_value(), "monitor-on", [&] { return headset->SetMonitorOn(*r.monitorOn); }},
        {r.voiceOn.has_value(), "voice-on", [&] { return headset->SetVoiceChangerOn(*r.voiceOn); }},
        {r.voiceChoice.has_value(), "voice-choice", [&] { return headset->SelectVoiceChanger(*r.voiceChoice); }},
    };
    for (const Step& step : steps) {
        if (!step.given) {
            continue;
        }
        // The step's Latin-1 name becomes the message prefix, for example "mic-level: the headset
        // did not take it".
        if (const std::optional<ApiReply> refused = ReplyOf(step.run(), QString::fromLatin1(step.what))) {
            // Changes are noted even on a refusal, because earlier steps may already have changed
            // the headset.
            NoteChanges();
            return *refused;
        }
    }
    NoteChanges();
    // The reply is the record as the headset reports it after every step.
    return ApiReply::Value(AudioRecord(headset));
}

} // namespace orvid
