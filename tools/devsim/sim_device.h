// One simulated device: its memory and the device side of the command protocol.
#pragma once

#include "tools/devsim/device_catalog.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orvid::devsim {

enum class RegionId
{
    Info,
    Params,
    KeyTable,
    KeyLight,
    KeyTable2,
    Colour,
    Macro,
    Shooting,
    Status,
    Frame,
    HeadsetLight,
    Count
};

struct Region
{
    const char* name;
    std::vector<uint8_t> bytes;
};

struct LogEntry
{
    bool request; // false: the answer
    Via via;
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point at; // when it passed, on the machine's monotonic clock
};

// Status byte values of an answer (byte 7).
constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusBadPacket = 0xFF; // bad checksum, unknown command, malformed report
constexpr uint8_t kStatusBadRange = 0xFE;  // address or length outside the region
constexpr uint8_t kUnreachable = 0xAA;     // receiver: the wireless device does not answer

class SimDevice
{
public:
    explicit SimDevice(const DeviceSpec& spec);

    const DeviceSpec& Spec() const { return spec_; }
    void FactoryReset();

    // One output report that reached the device through `via`. `linked` tells whether the wireless
    // link is up (only looked at through the receiver). Returns the input report that answers it,
    // or an empty vector when the report needs no answer.
    std::vector<uint8_t> HandleOutputReport(const uint8_t* data, size_t size, Via via, bool linked);

    Region* FindRegion(const std::string& name);
    // The macro area follows information byte 6 (its capacity in units of 128 bytes), the mouse's
    // shooting area byte 16 (the same units); called after the information block changed.
    void FollowInfoBlock();
    // An event report the device sends: a profile chosen on the keyboard itself (0x10xx, 0x11xx)
    // is its current profile from then on.
    void NoteEventReport(uint16_t code);
    Region& RegionAt(RegionId id) { return regions_[static_cast<size_t>(id)]; }
    const std::vector<Region>& Regions() const { return regions_; }

    const std::deque<LogEntry>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

    // Counters shown by the status command.
    uint64_t lightFrames = 0;    // light frames that came whole: every packet, in order
    uint64_t resumeRequests = 0; // command 0x1C
    uint64_t commandsHandled = 0;

    static constexpr size_t kMaxLogEntries = 200000;

    int muteAnswers = 0; // the next requests are lost on the way: no answer, no effect
    int answersBeforeMute = 0; // requests carried out as usual before the muted ones begin

private:
    std::vector<uint8_t> HandleCommand(const uint8_t* packet, Via via, bool linked);
    void HandleHeadsetLight(const uint8_t* report);
    void AddLog(bool request, Via via, const uint8_t* data, size_t size);
    // Counts a light frame once its packets, from address 0 on, reached the end of the lights.
    void FollowLightFrame(size_t address, size_t length);

    static constexpr size_t kNoFrame = SIZE_MAX;
    size_t frameNext_ = kNoFrame; // the address the frame being received goes on at
    int headsetNext_ = 0;         // the headset's light report a whole frame goes on with
    const DeviceSpec& spec_;
    std::vector<Region> regions_;
    std::deque<LogEntry> log_;
};

// Sum of bytes 3..63 of a 64-byte command report, as the device checks it.
uint16_t CommandChecksum(const uint8_t* packet);

} // namespace orvid::devsim
