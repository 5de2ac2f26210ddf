// The rows of the headset's voice and voice-changer pages: each calls the headset operation that
// serves it.
#include "app/page_rows.h"

#include "devices/corvane_vo6533_device.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"
#include "platform/ui_notify.h"

namespace orvid {

namespace {

// The message key shown when SaveCustomEq returns 0; ShowMessageBox receives it as the text, with
// an empty title.
constexpr const char* kMessageNameTaken = "message_text_5";

} // namespace

// True for exactly the nine operations RouteToHeadset handles; RouteToHeadset ignores any other
// operation, so a hit can be tested with this before it is routed.
bool IsHeadsetRow(DispatchOp op)
{
    switch (op) {
    case DispatchOp::HeadsetEqSave:
    case DispatchOp::HeadsetEqDelete:
    case DispatchOp::MagicVoice:
    case DispatchOp::HeadsetEqPreset:
    case DispatchOp::MagicVoiceEnable:
    case DispatchOp::MicrophoneSwitch:
    case DispatchOp::HeadsetEqBand:
    case DispatchOp::MicrophoneLevel:
    case DispatchOp::HeadsetCustomEq:
        return true;
    default:
        return false;
    }
}

void RouteToHeadset(CCorvaneUSBDevice* device, const DispatchHit& hit, const TNotifyUI&, QWidget* window, int dpi)
{
    // A device that is not a headset object ends the call with nothing done and nothing traced.
    auto* headset = qobject_cast<CCorvaneVO6533Device*>(device);
    if (!headset) {
        return;
    }
    using Outcome = CCorvaneVO6533Device::Outcome;
    Outcome outcome = Outcome::Done;
    switch (hit.op) {
    // The save row answers with a count instead of an Outcome, so it returns before the trace at
    // the end.
    case DispatchOp::HeadsetEqSave:
        if (headset->SaveCustomEq() == 0) {
            ShowMessageBox(window, QString(), QString::fromLatin1(kMessageNameTaken), dpi, false);
        }
        return;
    case DispatchOp::HeadsetEqDelete:
        outcome = headset->DeleteCustomEq();
        break;
    case DispatchOp::MagicVoice:
        outcome = headset->SelectVoiceChanger(hit.arg);
        break;
    case DispatchOp::HeadsetEqPreset:
        outcome = headset->SelectEqPreset(hit.arg);
        break;
    case DispatchOp::MagicVoiceEnable:
        outcome = headset->ToggleVoiceChanger();
        break;
    case DispatchOp::MicrophoneSwitch:
        // hit.arg picks the channel: 0 is the microphone input, any other value the monitor;
        // MicrophoneLevel splits its argument the same way.
        outcome = hit.arg == 0 ? headset->ToggleMicInput() : headset->ToggleMonitor();
        break;
    case DispatchOp::HeadsetEqBand:
        outcome = headset->SetEqBand(hit.arg);
        break;
    case DispatchOp::MicrophoneLevel:
        outcome = hit.arg == 0 ? headset->SetMicLevel() : headset->SetMonitorLevel();
        break;
    case DispatchOp::HeadsetCustomEq:
        outcome = headset->SelectCustomEq();
        break;
    default:
        return;
    }
    // Only an outcome other than Done is traced, with the operation's name, its argument and the
    // outcome's name.
    if (outcome != Outcome::Done) {
        platform::tracef("耳机页: %s %d: %s", DispatchOpName(hit.op), hit.arg, CCorvaneVO6533Device::OutcomeName(outcome));
    }
}

} // namespace orvid
