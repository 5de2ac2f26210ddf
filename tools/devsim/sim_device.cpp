#include "tools/devsim/sim_device.h"

#include "tools/devsim/factory_tables.h"
#include "tools/devsim/report_descriptors.h"

#include <algorithm>
#include <cstring>

namespace orvid::devsim {

namespace {

constexpr size_t kPacketSize = 64;
constexpr size_t kMaxData = 56;         // data bytes of one packet by cable
constexpr size_t kMaxReceiverData = 24; // what the receiver's radio carries of one packet
constexpr size_t kInfoSize = 34;
constexpr size_t kTableSize = 512;
constexpr size_t kColourPages = 8;
constexpr size_t kParamsSize = 1024;
constexpr size_t kShootingSize = 2048;
// The mouse's shooting area: information block byte 16 in units of 128 bytes, 4,096 bytes: room
// for four guns of 30 bullets (180 events each, 2,920 bytes, as the shipped guns are).
constexpr uint8_t kMouseShootingUnits = 32;
constexpr size_t kStatusSize = 64;
constexpr size_t kHeadsetLights = 13;
constexpr size_t kMouseLights = 15;
constexpr int kHeadsetReportsPerFrame = 12;
// The lights of the mouse and the mouse pad.
constexpr size_t kLightsOfKind = 15;

enum class Access
{
    None,
    Read,
    Write
};

struct CommandSpec
{
    uint8_t code;
    Access access;
    RegionId region;
};

// The command set as the device implements it.
constexpr CommandSpec kCommands[] = {
    {0x01, Access::None, RegionId::Count},      // begin
    {0x02, Access::None, RegionId::Count},      // end
    {0x03, Access::Read, RegionId::Info},       // read information block
    {0x04, Access::Write, RegionId::Info},      // write information block
    {0x05, Access::Read, RegionId::Params},     // read parameters
    {0x06, Access::Write, RegionId::Params},    // write parameters
    {0x07, Access::Read, RegionId::KeyTable},   // read key table
    {0x09, Access::Write, RegionId::KeyTable},  // write key table
    {0x0A, Access::Read, RegionId::Colour},     // read colour page
    {0x0B, Access::Write, RegionId::Colour},    // write colour page
    {0x12, Access::Write, RegionId::Frame},     // light frame
    {0x15, Access::Write, RegionId::Macro},     // macro area
    {0x17, Access::Write, RegionId::Shooting},  // shooting area
    {0x1A, Access::Read, RegionId::Status},     // read status
    {0x1B, Access::Read, RegionId::KeyLight},   // read key-light table
    {0x1C, Access::None, RegionId::Count},      // resume light control
    {0x27, Access::Write, RegionId::KeyTable2}, // write second key table
    {0xAA, Access::None, RegionId::Count},      // link query
};

constexpr const char* kRegionNames[] = {"info",  "params",   "keytable", "keylight", "keytable2", "colour",
                                        "macro", "shooting", "status",   "frame",    "hslight"};
static_assert(std::size(kRegionNames) == static_cast<size_t>(RegionId::Count));

struct FactoryValues
{
    uint8_t keyCount;      // information block byte 5
    uint8_t macroUnits;    // byte 6: macro capacity in units of 128 bytes
    uint8_t status[6];     // power status
    size_t settingsStride; // parameter memory: one settings block per profile at stride × profile
};

FactoryValues FactoryFor(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Keyboard:
        return {126, 16, {80, 0, 0, 0, 0, 0}, 33};
    case DeviceKind::Mouse:
        return {11, 8, {75, 2, 0, 0, 0, 0}, 128};
    case DeviceKind::MousePad:
        return {0, 0, {100, 0, 0, 0, 0, 0}, 64};
    case DeviceKind::Headset:
        return {0, 0, {90, 0, 0, 0, 0, 0}, 64};
    }
    return {};
}

void PutCode(std::vector<uint8_t>& table, size_t index, const KeyCode& code)
{
    std::copy(code.begin(), code.end(), table.begin() + 3 * index);
}

void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

uint16_t CommandChecksum(const uint8_t* packet)
{
    uint16_t sum = 0;
    for (size_t i = 3; i < kPacketSize; ++i) {
        sum = static_cast<uint16_t>(sum + packet[i]);
    }
    return sum;
}

SimDevice::SimDevice(const DeviceSpec& spec) : spec_(spec)
{
    FactoryReset();
}

void SimDevice::FactoryReset()
{
    const FactoryValues f = FactoryFor(spec_.kind);
    const size_t sizes[] = {kInfoSize,
                            kParamsSize,
                            kTableSize,
                            kTableSize,
                            kTableSize,
                            kColourPages * kTableSize,
                            size_t{f.macroUnits} * 128,
                            kShootingSize,
                            kStatusSize,
                            kTableSize,
                            2 * 3 * kHeadsetLights};
    regions_.clear();
    for (size_t i = 0; i < static_cast<size_t>(RegionId::Count); ++i) {
        regions_.push_back({kRegionNames[i], std::vector<uint8_t>(sizes[i], 0)});
    }

    auto& info = RegionAt(RegionId::Info).bytes;
    info[0] = 0x01;           // block layout version
    PutLe16(info, 1, kFirmwareVersion);
    info[5] = f.keyCount;
    info[6] = f.macroUnits;
    info[7] = 0; // link state: not yet confirmed by the program

    auto& keys = RegionAt(RegionId::KeyTable).bytes;
    auto& lights = RegionAt(RegionId::KeyLight).bytes;
    auto& params = RegionAt(RegionId::Params).bytes;
    if (spec_.kind == DeviceKind::Keyboard) {
        const auto& order = KeyboardKeyIndexOrder();
        for (size_t k = 0; k < order.size(); ++k) {
            PutCode(keys, k, KeyboardDefaultCodes()[order[k]]);
            lights[k] = static_cast<uint8_t>(KeyboardLightOfKeyIndex(static_cast<int>(k)));
        }
    } else if (spec_.kind == DeviceKind::Mouse) {
        const auto& order = MouseKeyIndexOrder();
        for (size_t k = 0; k < order.size(); ++k) {
            PutCode(keys, k, MouseDefaultCodes()[order[k]]);
            lights[k] = static_cast<uint8_t>(k);
        }
        // Sensor 0x3325 has two ranges: steps 0-48 are 50 dpi each from the lowest, the steps above
        // 200 dpi each (step v > 48: 50 × 48 + 200 × v + 50 − 9600 dpi).
        PutLe16(info, 9, 0x3325); // sensor model
        info[11] = 50;            // dots per inch per slider step
        PutLe16(info, 12, 165);   // slider steps: 50 .. 25850 dpi
        PutLe16(info, 14, 50);    // lowest dpi
        info[16] = kMouseShootingUnits;
        RegionAt(RegionId::Shooting).bytes.assign(size_t{kMouseShootingUnits} * 128, 0);
    }
    RegionAt(RegionId::KeyTable2).bytes = keys;

    // One settings block per profile (profiles 0-3): light mode 1, the highest brightness (the
    // keyboard's 9, 4 on the others), speed byte 2, colourful, red.
    for (size_t p = 0; p < 4; ++p) {
        const size_t at = f.settingsStride * p;
        params[at + 1] = 1;
        params[at + 2] = spec_.kind == DeviceKind::Keyboard ? 9 : 4;
        params[at + 3] = 2;
        params[at + 5] = 1;
        params[at + 6] = 0xFF;
        if (spec_.kind == DeviceKind::Keyboard) {
            params[at + 18] = 0; // light group mode
            params[at + 25] = 3; // polling rate: the fastest
        }
        if (spec_.kind == DeviceKind::Mouse) {
            params[at + 11] = 3; // report stage
            params[at + 12] = 1; // active DPI stage
            // Stage steps 7, 15, 31, 52, 68: 400, 800, 1600, 3250 and 6450 dpi.
            constexpr uint16_t kStageSteps[5] = {7, 15, 31, 52, 68};
            for (size_t stage = 0; stage < 5; ++stage) {
                const size_t s = at + 14 + 9 * stage;
                const uint16_t steps = kStageSteps[stage];
                params[s] = 1;
                PutLe16(params, s + 2, steps);
                PutLe16(params, s + 4, steps);
                params[s + 6 + stage % 3] = 0xFF;
            }
        }
    }
    params[0] = 0; // current profile

    std::copy(std::begin(f.status), std::end(f.status), RegionAt(RegionId::Status).bytes.begin());
    lightFrames = 0;
    frameNext_ = kNoFrame;
    headsetNext_ = 0;
    resumeRequests = 0;
    commandsHandled = 0;
    muteAnswers = 0;
    answersBeforeMute = 0;
    log_.clear();
}

void SimDevice::FollowInfoBlock()
{
    const size_t capacity = size_t{RegionAt(RegionId::Info).bytes[6]} * 128;
    RegionAt(RegionId::Macro).bytes.resize(capacity, 0);
    if (spec_.kind == DeviceKind::Mouse) {
        RegionAt(RegionId::Shooting).bytes.resize(size_t{RegionAt(RegionId::Info).bytes[16]} * 128, 0);
    }
}

void SimDevice::NoteEventReport(uint16_t code)
{
    // The keyboard keeps the value of 0x11xx in byte 17 of the profile's block, the mouse its active
    // DPI stage in byte 12.
    const bool keyboard = spec_.kind == DeviceKind::Keyboard;
    if ((!keyboard && spec_.kind != DeviceKind::Mouse) || ((code & 0xFF00) != 0x1000 && (code & 0xFF00) != 0x1100)) {
        return;
    }
    const size_t stride = FactoryFor(spec_.kind).settingsStride;
    const size_t kept = keyboard ? 17 : 12;
    auto& params = RegionAt(RegionId::Params).bytes;
    const size_t profile = code & 0x0F;
    if (stride * profile + kept >= params.size()) {
        return; // a profile the memory does not hold
    }
    params[0] = static_cast<uint8_t>(profile);
    if ((code & 0xFF00) == 0x1100) {
        params[stride * profile + kept] = static_cast<uint8_t>((code >> 4) & 0x0F);
    }
}

Region* SimDevice::FindRegion(const std::string& name)
{
    for (Region& region : regions_) {
        if (name == region.name) {
            return &region;
        }
    }
    if (name == "color") {
        return &RegionAt(RegionId::Colour);
    }
    return nullptr;
}

void SimDevice::AddLog(bool request, Via via, const uint8_t* data, size_t size)
{
    if (log_.size() >= kMaxLogEntries) {
        log_.pop_front();
    }
    log_.push_back({request, via, std::vector<uint8_t>(data, data + size), std::chrono::steady_clock::now()});
}

std::vector<uint8_t> SimDevice::HandleOutputReport(const uint8_t* data, size_t size, Via via, bool linked)
{
    if (size == 0) {
        return {};
    }
    AddLog(true, via, data, size);
    if (answersBeforeMute > 0) {
        --answersBeforeMute;
    } else if (muteAnswers > 0) {
        --muteAnswers;
        return {};
    }
    std::vector<uint8_t> answer;
    if (data[0] == kHeadsetLightReportId && spec_.kind == DeviceKind::Headset) {
        if (size == kHeadsetLightReportSize) {
            HandleHeadsetLight(data);
        }
        return {};
    }
    if (data[0] != kCommandReportId) {
        return {}; // another collection's output report (keyboard LEDs and such): no answer
    }
    uint8_t packet[kPacketSize] = {};
    std::memcpy(packet, data, std::min(size, kPacketSize));
    answer = HandleCommand(packet, via, linked);
    if (size != kPacketSize && answer[3] != kUnreachable) {
        answer[7] = kStatusBadPacket;
    }
    const uint16_t sum = CommandChecksum(answer.data());
    answer[1] = static_cast<uint8_t>(sum & 0xFF);
    answer[2] = static_cast<uint8_t>(sum >> 8);
    AddLog(false, via, answer.data(), answer.size());
    return answer;
}

std::vector<uint8_t> SimDevice::HandleCommand(const uint8_t* packet, Via via, bool linked)
{
    std::vector<uint8_t> answer(kPacketSize, 0);
    answer[0] = kCommandReportId;
    if (via == Via::Receiver && !linked) {
        answer[3] = kUnreachable; // the receiver answers for the device it cannot reach
        return answer;
    }
    ++commandsHandled;
    const uint8_t code = packet[3];
    const size_t length = packet[4];
    const size_t address = packet[5] | (size_t{packet[6]} << 8);
    std::memcpy(answer.data() + 3, packet + 3, 4); // echo the command, length and address

    const uint16_t sum = packet[1] | (uint16_t{packet[2]} << 8);
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& c : kCommands) {
        if (c.code == code) {
            spec = &c;
        }
    }
    if (sum != CommandChecksum(packet) || spec == nullptr) {
        answer[7] = kStatusBadPacket;
        return answer;
    }
    answer[7] = kStatusOk;
    if (spec->access == Access::None) {
        if (code == 0x1C) {
            ++resumeRequests;
        } else if (code == 0xAA) {
            answer[8] = 0xFF; // the wireless device answered
        }
        return answer;
    }
    std::vector<uint8_t>& bytes = RegionAt(spec->region).bytes;
    const size_t maxData = via == Via::Receiver ? kMaxReceiverData : kMaxData;
    if (length > maxData || address + length > bytes.size()) {
        answer[7] = kStatusBadRange;
        return answer;
    }
    if (spec->access == Access::Read) {
        std::memcpy(answer.data() + 8, bytes.data() + address, length);
    } else {
        std::memcpy(bytes.data() + address, packet + 8, length);
        if (code == 0x12) {
            FollowLightFrame(address, length);
        } else if (code == 0x04) {
            FollowInfoBlock();
        }
    }
    return answer;
}

void SimDevice::FollowLightFrame(size_t address, size_t length)
{
    // A frame whose packet was dropped on the way (the program drops light packets while the
    // channel is busy) never came whole; the next one starts at address 0 again.
    if (address == 0) {
        frameNext_ = 0;
    }
    if (address != frameNext_) {
        frameNext_ = kNoFrame;
        return;
    }
    frameNext_ = address + length;
    // The keyboard's frame holds its key lights; the other devices' every light they have.
    const size_t lights = spec_.kind == DeviceKind::Keyboard ? RegionAt(RegionId::Info).bytes[5] : kLightsOfKind;
    const size_t frameBytes = std::min(lights * 3, RegionAt(RegionId::Frame).bytes.size());
    if (frameNext_ >= frameBytes) {
        ++lightFrames;
        frameNext_ = kNoFrame;
    }
}

void SimDevice::HandleHeadsetLight(const uint8_t* report)
{
    // Byte 1 selects the bank (0x22, 0x44); byte 2 the colour and the half: 0xAA/0xAB/0xAC red,
    // green, blue of lights 0-6, 0xAD/0xAE/0xAF the same of lights 7-12. Values from byte 4.
    const int bank = report[1] == 0x22 ? 0 : report[1] == 0x44 ? 1 : -1;
    if (bank < 0 || report[2] < 0xAA || report[2] > 0xAF) {
        return;
    }
    // A frame is twelve reports in their order: red, then green, then blue; within each, lights
    // 0-6 and 7-12 of bank 0x22, then of bank 0x44. Only a frame that came whole is counted.
    const int order = (report[2] - 0xAA) % 3 * 4 + (bank * 2) + (report[2] >= 0xAD ? 1 : 0);
    headsetNext_ = order == headsetNext_ ? headsetNext_ + 1 : (order == 0 ? 1 : 0);
    if (headsetNext_ == kHeadsetReportsPerFrame) {
        ++lightFrames;
        headsetNext_ = 0;
    }
    const int selector = report[2] - 0xAA;
    const int channel = selector % 3;
    const size_t first = selector < 3 ? 0 : 7;
    const size_t count = selector < 3 ? 7 : 6;
    auto& bytes = RegionAt(RegionId::HeadsetLight).bytes;
    for (size_t i = 0; i < count; ++i) {
        bytes[bank * 3 * kHeadsetLights + 3 * (first + i) + channel] = report[4 + i];
    }
}

} // namespace orvid::devsim
