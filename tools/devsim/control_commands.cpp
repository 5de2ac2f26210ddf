// The control commands of the simulator (the server side of the command-line client).
#include "tools/devsim/hex_text.h"
#include "tools/devsim/keyboard_picture.h"
#include "tools/devsim/region_views.h"
#include "tools/devsim/report_descriptors.h"
#include "tools/devsim/sim_server.h"

#include "profiles/json_numbers.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace orvid::devsim {

namespace {

// The data member defaults to an empty object rather than null, so a client printing data as JSON
// gets {}.
Json::Value Ok(const std::string& text, Json::Value data = Json::Value(Json::objectValue))
{
    Json::Value reply;
    reply["ok"] = true;
    reply["text"] = text;
    reply["data"] = std::move(data);
    return reply;
}

// Refused in the simulator's present state (a device not reachable that way, ...).
Json::Value Fail(const std::string& error)
{
    Json::Value reply;
    reply["ok"] = false;
    reply["error"] = error;
    return reply;
}

// Refused whatever the state: the command line itself is wrong (an unknown command, device or
// region, a missing or malformed argument, a value out of range, something the device lacks).
Json::Value Usage(const std::string& error)
{
    // The "usage" member is what the command-line client turns into exit status 2 instead of 1.
    Json::Value reply = Fail(error);
    reply["usage"] = true;
    return reply;
}

bool HasFlag(const std::vector<std::string>& args, const std::string& flag)
{
    return std::find(args.begin(), args.end(), flag) != args.end();
}

// The value after `option`, if given.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::string& option)
{
    auto it = std::find(args.begin(), args.end(), option);
    // An option given as the very last argument has no value and is treated the same as an option
    // not given.
    if (it == args.end() || it + 1 == args.end()) {
        return std::nullopt;
    }
    return *(it + 1);
}

// Arguments that are neither options nor option values.
std::vector<std::string> Positional(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < args.size(); ++i) {
        // These three options take a value, so the argument after each is skipped; any other "--"
        // word stands alone. E.g. {"keyboard", "--offset", "16", "--cable"} yields {"keyboard"}.
        if (args[i] == "--offset" || args[i] == "--length" || args[i] == "--after") {
            ++i;
        } else if (args[i].rfind("--", 0) != 0) {
            out.push_back(args[i]);
        }
    }
    return out;
}

std::string HexLines(const std::vector<uint8_t>& bytes, size_t offset, size_t length)
{
    std::ostringstream out;
    // Emits rows of at most 16 bytes, each labelled with its offset in the region; e.g. offset 8
    // and length 20 give a row "0008: " of 16 bytes and a row "0018: " of 4. The caller must keep
    // offset + length within `bytes`.
    for (size_t at = offset; at < offset + length; at += 16) {
        char label[32];
        std::snprintf(label, sizeof(label), "%04zx: ", at);
        out << label << ToHex(bytes.data() + at, std::min<size_t>(16, offset + length - at)) << "\n";
    }
    return out.str();
}

constexpr const char* kUsage =
    "commands: status | stop | plug DEVICE [--cable|--receiver] | unplug DEVICE [--cable|--receiver] |\n"
    "  link DEVICE on|off | event DEVICE CODE [--cable|--receiver] | inject DEVICE HEX "
    "[--cable|--receiver|--before-answer] |\n"
    "  timing off|full-speed | dump DEVICE REGION [--offset N] [--length N] | dump keyboard picture |\n"
    "  poke DEVICE REGION OFFSET HEX | log DEVICE [--clear] | reset DEVICE | delay DEVICE MS |\n"
    "  mute DEVICE COUNT [--after N] | dump headset chip |\n"
    "  chip headset fail init|read NAME|write NAME|next N|off | chip headset set [input|output] NAME VALUE |\n"
    "  chip headset log [--clear]";

} // namespace

// Positional arguments are taken from the words after the command, so positional[0] is the device,
// while flags are searched anywhere in `rest`. status, stop and timing need no device; every other
// word, even an unknown one, must first name a known device, so "frobnicate" alone gets the "which
// device?" usage error rather than "unknown command".
Json::Value SimServer::HandleControl(const std::vector<std::string>& args)
{
    if (args.empty()) {
        return Usage(kUsage);
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::vector<std::string> positional = Positional(rest);

    if (command == "status") {
        return Status();
    }
    if (command == "stop") {
        // Only clears running_ here; nothing is unplugged in this method, and the reply still goes
        // back to the caller.
        running_ = false;
        return Ok("stopping");
    }
    if (command == "timing") {
        if (positional.size() != 1 || (positional[0] != "off" && positional[0] != "full-speed")) {
            return Usage("usage: timing off|full-speed");
        }
        // Any word other than the two allowed was rejected above, so this comparison alone picks
        // the mode.
        fullSpeed_ = positional[0] == "full-speed";
        return Ok(std::string("timing ") + (fullSpeed_ ? "full-speed" : "off"));
    }
    if (positional.empty()) {
        return Usage(command + ": which device? (keyboard, mouse, mousepad, headset)");
    }
    DeviceState* state = FindDevice(positional[0]);
    if (state == nullptr) {
        return Usage("unknown device: " + positional[0] + " (keyboard, mouse, mousepad, headset)");
    }
    // Replies use the spec's name, not the text as typed.
    const std::string deviceName = state->device->Spec().name;
    // Cable is the default; without --receiver, plug and unplug act on the cable whether or not
    // --cable is given.
    const Via via = HasFlag(rest, "--receiver") ? Via::Receiver : Via::Cable;

    if (command == "plug") {
        // Asking for a receiver the device lacks is a usage error, whereas Plug refusing because
        // of the present state is a plain failure.
        if (via == Via::Receiver && !state->device->Spec().hasReceiver) {
            return Usage(deviceName + " has no receiver");
        }
        std::string error;
        if (!Plug(*state, via, error)) {
            return Fail(error);
        }
        return Ok(deviceName + " plugged by " + ViaName(via));
    }
    if (command == "unplug") {
        // Unplug has no failure path here, so unplugging something that is not plugged still
        // answers Ok.
        Unplug(*state, via);
        return Ok(deviceName + " unplugged from " + ViaName(via));
    }
    if (command == "link") {
        if (positional.size() != 2 || (positional[1] != "on" && positional[1] != "off")) {
            return Usage("usage: link DEVICE on|off");
        }
        if (!state->device->Spec().hasReceiver) {
            return Usage(deviceName + " has no wireless link");
        }
        // The link flag is set even while the receiver is unplugged; Event consults it only when
        // sending by receiver.
        state->linked = positional[1] == "on";
        return Ok(deviceName + " link " + positional[1]);
    }
    if (command == "event") {
        // Needs exactly the device and the code, and the code must fit in 14 bits. It goes out as
        // the report ID then the code low byte first, e.g. 0x0402 becomes {kEventReportId, 0x02,
        // 0x04}.
        const auto code = positional.size() == 2 ? ParseNumber(positional[1]) : std::nullopt;
        if (!code || *code > 0x3FFF) {
            return Usage("usage: event DEVICE CODE (0 to 0x3fff, e.g. 0x0402)");
        }
        if (state->device->Spec().kind == DeviceKind::Headset) {
            return Usage("the headset has no event collection");
        }
        Json::Value reply = Event(
            *state, {kEventReportId, static_cast<uint8_t>(*code & 0xFF), static_cast<uint8_t>(*code >> 8)},
            rest);
        // The device notes the event only when at least one way actually queued it.
        if (JsonFlag(reply["ok"])) {
            state->device->NoteEventReport(static_cast<uint16_t>(*code));
        }
        return reply;
    }
    if (command == "inject") {
        std::string hex;
        // The hex may be split over several arguments after the device name; they are joined with
        // spaces before parsing.
        for (size_t i = 1; i < positional.size(); ++i) {
            hex += positional[i] + " ";
        }
        const auto bytes = ParseHexBytes(hex);
        if (!bytes || bytes->empty()) {
            return Usage(
                "usage: inject DEVICE HEX [--before-answer] (the input report, its report ID first)");
        }
        // With --before-answer the bytes are only stored in beforeNextAnswer; nothing is sent now,
        // and no plug or link state is checked.
        if (HasFlag(rest, "--before-answer")) {
            state->beforeNextAnswer.push_back(*bytes);
            return Ok("the report goes out just before the next answer");
        }
        return Event(*state, *bytes, rest);
    }
    if (command == "chip") {
        return ChipCommand(*state, rest);
    }
    // "dump DEVICE chip" is matched before the generic dump because the chip is not a memory
    // region; any device without a chip gets a usage error.
    if (command == "dump" && positional.size() == 2 && positional[1] == "chip") {
        if (!state->chip) {
            return Usage("only the headset has an audio chip");
        }
        return Ok(state->chip->DumpText(), state->chip->DumpJson());
    }
    if (command == "dump") {
        return Dump(*state, rest);
    }
    if (command == "poke") {
        return Poke(*state, positional);
    }
    if (command == "log") {
        return PacketLog(*state, HasFlag(rest, "--clear"));
    }
    if (command == "reset") {
        // Besides the device and its chip, reset restores the settings kept in the device state:
        // link on, no answer delay, no pending reports ahead of the next answer. Plugs are left as
        // they are.
        state->device->FactoryReset();
        if (state->chip) {
            state->chip->FactoryReset();
        }
        state->linked = true;
        state->answerDelayMs = 0;
        state->beforeNextAnswer.clear();
        return Ok(deviceName + " reset to factory state");
    }
    if (command == "delay" || command == "mute") {
        const auto value = positional.size() == 2 ? ParseNumber(positional[1]) : std::nullopt;
        // delay and mute share the same parsing and the same 600000 upper limit.
        if (!value || *value > 600000) {
            return Usage("usage: " + command + " DEVICE " + (command == "delay" ? "MS" : "COUNT"));
        }
        if (command == "delay") {
            state->answerDelayMs = static_cast<int>(*value);
            return Ok(deviceName + ": the next answer waits " + positional[1] + " ms");
        }
        const std::optional<std::string> afterText = OptionValue(rest, "--after");
        // Without --after the count starts at 0; an --after value that does not parse, or is out
        // of range, is a usage error.
        const auto after = afterText ? ParseNumber(*afterText) : std::optional<long>(0);
        if (!after || *after < 0 || *after > 600000) {
            return Usage("usage: mute DEVICE COUNT [--after N]");
        }
        state->device->answersBeforeMute = static_cast<int>(*after);
        state->device->muteAnswers = static_cast<int>(*value);
        // afterText is non-null whenever *after > 0, because a missing option defaults to 0.
        if (*after > 0) {
            return Ok(deviceName + ": after " + *afterText + " requests, the next " + positional[1] +
                      " get no answer");
        }
        return Ok(deviceName + ": the next " + positional[1] + " requests get no answer");
    }
    return Usage("unknown command: " + command + "\n" + kUsage);
}

Json::Value SimServer::Status()
{
    Json::Value data(Json::objectValue);
    data["folder"] = folder_;
    data["timing"] = fullSpeed_ ? "full-speed" : "off";
    data["devices"] = Json::Value(Json::arrayValue);
    std::ostringstream text;
    text << "timing " << (fullSpeed_ ? "full-speed" : "off") << "\n";
    // Text and JSON are built in one pass over devices_; receiver and link appear in the text only
    // for devices that have a receiver.
    for (auto& state : devices_) {
        const SimDevice& device = *state->device;
        Json::Value d(Json::objectValue);
        d["name"] = device.Spec().name;
        // A way counts as plugged exactly when its attachment pointer is non-null.
        d["cable"] = state->cable != nullptr;
        d["receiver"] = state->receiver != nullptr;
        d["has_receiver"] = device.Spec().hasReceiver;
        d["link"] = state->linked;
        d["commands"] = Json::UInt64(device.commandsHandled);
        d["light_frames"] = Json::UInt64(device.lightFrames);
        d["resume_requests"] = Json::UInt64(device.resumeRequests);
        d["nodes"] = Json::Value(Json::arrayValue);
        // Lists the nodes of the cable first, then of the receiver, skipping whichever is not
        // plugged.
        for (Attachment* a : {state->cable.get(), state->receiver.get()}) {
            if (a != nullptr) {
                for (auto& node : a->nodes) {
                    Json::Value n(Json::objectValue);
                    n["name"] = node->name;
                    n["connections"] = static_cast<Json::UInt>(node->connections.size());
                    n["queued"] = static_cast<Json::UInt>(node->queue.size()); // reports not yet sent
                    d["nodes"].append(n);
                }
            }
        }
        text << device.Spec().name << ": cable " << (state->cable ? "plugged" : "unplugged");
        if (device.Spec().hasReceiver) {
            text << ", receiver " << (state->receiver ? "plugged" : "unplugged") << ", link "
                 << (state->linked ? "on" : "off");
        }
        text << ", " << device.commandsHandled << " commands, " << device.lightFrames << " light frames\n";
        data["devices"].append(d);
    }
    return Ok(text.str(), data);
}

Json::Value SimServer::Dump(DeviceState& state, const std::vector<std::string>& args)
{
    const std::vector<std::string> positional = Positional(args);
    // Without exactly a device and a region, the usage text lists the device's region names in the
    // order Regions() gives them.
    if (positional.size() != 2) {
        std::string names;
        for (const Region& r : state.device->Regions()) {
            names += std::string(names.empty() ? "" : ", ") + r.name;
        }
        return Usage("usage: dump DEVICE REGION [--offset N] [--length N]; regions: " + names);
    }
    // "picture" is not a region: it is keyboard-only, and asking for it on another device is a
    // plain failure, not a usage error.
    if (positional[1] == "picture") {
        if (state.device->Spec().kind != DeviceKind::Keyboard) {
            return Fail("only the keyboard has a picture");
        }
        const std::vector<LitKey> keys = LightKeyboard(*state.device);
        return Ok(PictureText(keys), PictureData(keys));
    }
    const Region* region = state.device->FindRegion(positional[1]);
    if (region == nullptr) {
        return Usage("unknown region: " + positional[1]);
    }
    const size_t size = region->bytes.size();
    const auto offsetText = OptionValue(args, "--offset");
    const auto lengthText = OptionValue(args, "--length");
    const auto offset = offsetText ? ParseNumber(*offsetText) : std::optional<long>(0);
    // The offset may equal the size, giving an empty dump. A negative offset turns into a huge
    // size_t on the cast and is rejected.
    if (!offset || static_cast<size_t>(*offset) > size) {
        return Usage("offset outside the region");
    }
    // The default length is the rest of the region; e.g. a 64-byte region with offset 16 dumps 48
    // bytes.
    const auto length = lengthText ? ParseNumber(*lengthText) : std::optional<long>(size - *offset);
    if (!length || static_cast<size_t>(*offset + *length) > size) {
        return Usage("length outside the region");
    }
    Json::Value data(Json::objectValue);
    data["device"] = state.device->Spec().name;
    data["region"] = region->name;
    data["size"] = static_cast<Json::UInt>(size);
    data["offset"] = static_cast<Json::UInt>(*offset);
    data["length"] = static_cast<Json::UInt>(*length);
    data["hex"] = ToHex(region->bytes.data() + *offset, static_cast<size_t>(*length));
    std::string text = HexLines(region->bytes, static_cast<size_t>(*offset), static_cast<size_t>(*length));
    // The decoded form is added only when neither option was given, even if the options happen to
    // cover the whole region.
    if (!offsetText && !lengthText) {
        // The whole region: its decoded form above the bytes.
        const auto id = static_cast<RegionId>(region - state.device->Regions().data());
        const std::string decoded = DecodeRegion(*state.device, id);
        data["decoded"] = decoded;
        if (!decoded.empty()) {
            text = decoded + "\n" + text;
        }
    }
    return Ok(text, data);
}

Json::Value SimServer::Poke(DeviceState& state, const std::vector<std::string>& positional)
{
    // positional holds the device at [0], the region at [1] and the offset at [2]; the hex bytes
    // start at [3].
    if (positional.size() < 4) {
        return Usage("usage: poke DEVICE REGION OFFSET HEX");
    }
    Region* region = state.device->FindRegion(positional[1]);
    if (region == nullptr) {
        return Usage("unknown region: " + positional[1]);
    }
    const auto offset = ParseNumber(positional[2]);
    std::string hex;
    for (size_t i = 3; i < positional.size(); ++i) {
        hex += positional[i] + " ";
    }
    const auto bytes = ParseHexBytes(hex);
    // The whole write must fit in the region; e.g. 3 bytes at offset 14 of a 16-byte region reach
    // 17 and are refused without writing anything.
    if (!offset || !bytes || static_cast<size_t>(*offset) + bytes->size() > region->bytes.size()) {
        return Usage("poke: bad offset or bytes, or outside the region");
    }
    std::copy(bytes->begin(), bytes->end(), region->bytes.begin() + *offset);
    // Only a write into the Info region calls FollowInfoBlock; the region is identified by
    // address, not by name.
    if (region == &state.device->RegionAt(RegionId::Info)) {
        state.device->FollowInfoBlock();
    }
    return Ok(std::to_string(bytes->size()) + " bytes written");
}

Json::Value SimServer::PacketLog(DeviceState& state, bool clear)
{
    Json::Value data(Json::objectValue);
    data["device"] = state.device->Spec().name;
    // `entries` refers into data, so the appends below land in the reply.
    Json::Value& entries = data["entries"] = Json::Value(Json::arrayValue);
    std::string text;
    for (const LogEntry& e : state.device->Log()) {
        const std::string hex = ToHex(e.bytes);
        Json::Value entry(Json::objectValue);
        entry["dir"] = e.request ? "request" : "answer";
        entry["via"] = ViaName(e.via);
        entry["hex"] = hex;
        // Microseconds of the monotonic clock, comparable with the clock of any local process.
        entry["at_us"] = Json::Int64(
            std::chrono::duration_cast<std::chrono::microseconds>(e.at.time_since_epoch()).count());
        entries.append(entry);
        text += std::string(e.request ? "> " : "< ") + ViaName(e.via) + " " + hex + "\n";
    }
    // The log is cleared only after the reply has been built, so the returned log still holds the
    // cleared entries.
    if (clear) {
        state.device->ClearLog();
    }
    return Ok(text, data);
}

Json::Value SimServer::Event(DeviceState& state, const std::vector<uint8_t>& report,
                             const std::vector<std::string>& args)
{
    // By default the report goes out on every way the device is reachable; --cable or --receiver
    // chooses one.
    const bool onlyCable = std::find(args.begin(), args.end(), "--cable") != args.end();
    // Giving both --cable and --receiver rules out both ways, so nothing is sent and the command
    // fails.
    const bool onlyReceiver = std::find(args.begin(), args.end(), "--receiver") != args.end();
    int sent = 0;
    if (state.cable && !onlyReceiver) {
        Queue(*state.cable->commandNode, report, 0);
        ++sent;
    }
    // The receiver path also needs the link on; a plugged receiver with its link off counts as
    // unreachable.
    if (state.receiver && state.linked && !onlyCable) {
        Queue(*state.receiver->commandNode, report, 0);
        ++sent;
    }
    if (sent == 0) {
        return Fail(std::string(state.device->Spec().name) + " is not reachable that way");
    }
    // E.g. with cable and receiver both plugged, the link on and no flag, the reply is "report
    // sent 2 times".
    return Ok("report sent " + std::to_string(sent) + (sent == 1 ? " time" : " times"));
}

} // namespace orvid::devsim
