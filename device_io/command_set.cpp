/*
 * Implements the device commands on top of the channel. Each command builds its packets with
 * buildCommandPacket and sends each one through `exchange`. `exchange` takes the command lock or
 * the light lock for that one packet, runs the normal or the quick transaction, and then checks
 * the answer's status byte. Chunked writes and reads split a transfer by chunk size, and reads
 * copy each answer's data bytes into the caller's buffer. Single-packet commands with no data go
 * through `single`.
 */
#include "device_io/command_set.h"

#include "platform/trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace orvid {

namespace {

// Chooses which of the channel's two locks guards a packet. Packets under different locks can be
// in flight at the same time.
enum class PacketLock
{
    Command,
    Light
};

// One packet under its lock, then the answer check. `answer` receives the 64-byte answer.
int exchange(CommandChannel& channel, const CommandPacket& packet, PacketLock lock, bool quick,
             uint8_t* answer)
{
    size_t bytesRead = 0;
    int result;
    auto run = [&] {
        return quick ? channel.transactQuickly(packet.data(), packet.size(), answer, kCommandPacketSize,
                                               bytesRead)
                     : channel.transact(packet.data(), packet.size(), answer, kCommandPacketSize, bytesRead);
    };
    {
        // The lock covers one transaction only. Inside it, the channel takes its transfer lock,
        // which keeps the lock order of the channel header.
        std::lock_guard<std::mutex> guard(lock == PacketLock::Command ? channel.commandLock()
                                                                      : channel.lightLock());
        result = run();
    }
    // The status byte is checked only when the transaction gave 1, the only case in which `answer`
    // holds a received report.
    return result != kResultOk ? result : answerStatusResult(answer);
}

int single(CommandChannel& channel, uint8_t code, uint8_t* answer = nullptr)
{
    // Callers that don't need the answer get a zeroed scratch buffer.
    uint8_t scratch[kCommandPacketSize] = {};
    return exchange(channel, buildCommandPacket(code, 0, 0), PacketLock::Command, false,
                    answer != nullptr ? answer : scratch);
}

// Transfers whose addresses would pass the 16-bit address field are refused whole rather than
// wrapped round onto the start of the device's memory.
bool fitsAddressRange(size_t base, size_t length)
{
    // Example: base 0xFFF0 with 0x20 bytes gives 0x10010, which is refused with -201 before any
    // packet is sent. Base 0 with 0x10000 bytes is accepted.
    return base + length <= 0x10000;
}

// `chunk` is the number of data bytes per packet. `quick` selects transactQuickly. `dropWhenBusy`
// skips packets while another transaction is in progress.
struct Chunking
{
    uint8_t code;
    PacketLock lock;
    size_t chunk;
    bool quick = false;
    bool dropWhenBusy = false;
};

int chunkedWrite(CommandChannel& channel, const Chunking& c, const uint8_t* data, size_t total, size_t base)
{
    if (!fitsAddressRange(base, total)) {
        return kResultBadPage;
    }
    uint8_t answer[kCommandPacketSize];
    // Example: 50 bytes with chunk 24 go out as packets of 24, 24 and 2 bytes at base+0, base+24
    // and base+48.
    for (size_t offset = 0; offset < total; offset += c.chunk) {
        const size_t n = std::min(c.chunk, total - offset);
        // A skipped packet is not retried and is not counted as a failure, so the write can still
        // return 1 with some of its data unsent.
        if (c.dropWhenBusy && channel.isBusy()) {
            if (platform::traceEnabled()) {
                platform::trace("放弃灯光数据");
            }
            continue;
        }
        const CommandPacket packet = buildCommandPacket(
            c.code, static_cast<uint8_t>(n), static_cast<uint16_t>(base + offset), data + offset, n);
        const int result = exchange(channel, packet, c.lock, c.quick, answer);
        // Packets already written stay written. The rest of the transfer is abandoned.
        if (result != kResultOk) {
            return result;
        }
    }
    return kResultOk;
}

int chunkedRead(CommandChannel& channel, uint8_t code, uint8_t* buffer, size_t total, size_t base)
{
    if (!fitsAddressRange(base, total)) {
        return kResultBadPage;
    }
    // The chunk size is read once per command, so a mode change during the read doesn't alter its
    // packet layout.
    const size_t chunk = channel.chunkSize();
    uint8_t answer[kCommandPacketSize];
    for (size_t offset = 0; offset < total; offset += chunk) {
        const size_t n = std::min(chunk, total - offset);
        const CommandPacket packet =
            buildCommandPacket(code, static_cast<uint8_t>(n), static_cast<uint16_t>(base + offset));
        const int result = exchange(channel, packet, PacketLock::Command, false, answer);
        if (result != kResultOk) {
            return result;
        }
        // Each answer carries its data from byte 8, and that data lands at the same offset of the
        // caller's buffer.
        std::memcpy(buffer + offset, answer + kCommandDataOffset, n);
    }
    return kResultOk;
}

Chunking commandWrite(CommandChannel& channel, uint8_t code)
{
    // An ordinary configuration write: command lock, normal time-out, and no packet is ever
    // dropped.
    return {code, PacketLock::Command, channel.chunkSize()};
}

} // namespace

int sendBegin(CommandChannel& channel)
{
    return single(channel, 0x01);
}

int sendEnd(CommandChannel& channel)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return single(channel, 0x02);
}

int readInfoBlock(CommandChannel& channel, uint8_t* block)
{
    return chunkedRead(channel, 0x03, block, kInfoBlockSize, 0);
}

int writeInfoBlock(CommandChannel& channel, const uint8_t* block)
{
    uint8_t answer[kCommandPacketSize];
    // 34 bytes fit in one packet's 56 data bytes, so the block is not cut even when the channel's
    // chunk size is 24.
    return exchange(channel, buildCommandPacket(0x04, kInfoBlockSize, 0, block, kInfoBlockSize),
                    PacketLock::Command, false, answer);
}

int readParameters(CommandChannel& channel, uint8_t* buffer, size_t length, uint16_t address)
{
    return chunkedRead(channel, 0x05, buffer, length, address);
}

int writeParameters(CommandChannel& channel, const uint8_t* data, size_t length, uint16_t address)
{
    return chunkedWrite(channel, commandWrite(channel, 0x06), data, length, address);
}

int readKeyTable(CommandChannel& channel, uint8_t* buffer)
{
    // Example: a block length of 512 with chunk 24 takes 22 packets, 21 of 24 bytes and a last one
    // of 8. The buffer must hold the whole max block length.
    return chunkedRead(channel, 0x07, buffer, channel.maxBlockLength(), 0);
}

int writeKeyTable(CommandChannel& channel, const uint8_t* data, int page)
{
    // The page is checked before any packet is built, so nothing reaches the device for a bad
    // page.
    if (page != 0) {
        return kResultBadPage;
    }
    return chunkedWrite(channel, commandWrite(channel, 0x09), data, channel.maxBlockLength(), 0);
}

int writeSecondKeyTable(CommandChannel& channel, const uint8_t* data, int page)
{
    if (page != 0) {
        return kResultBadPage;
    }
    return chunkedWrite(channel, commandWrite(channel, 0x27), data, channel.maxBlockLength(), 0);
}

int readColourPage(CommandChannel& channel, uint8_t* buffer, size_t length, int page, size_t pageSize)
{
    if (page < 0) {
        return kResultBadPage;
    }
    // Example: page 3 × 512 gives base 1536. Page 128 × 512 reaches 65536, so any non-empty read
    // of it is refused with -201.
    return chunkedRead(channel, 0x0A, buffer, length, static_cast<size_t>(page) * pageSize);
}

int writeColourPage(CommandChannel& channel, const uint8_t* data, size_t length, int page, size_t pageSize)
{
    if (page < 0) {
        return kResultBadPage;
    }
    // This takes the light lock, not the command lock, so colour-page packets can fall between the
    // packets of a command-lock transfer. The channel's transfer lock still keeps each single
    // exchange whole.
    return chunkedWrite(channel, {0x0B, PacketLock::Light, channel.chunkSize()}, data, length,
                        static_cast<size_t>(page) * pageSize);
}

int sendLightFrame(CommandChannel& channel, const uint8_t* data, size_t length)
{
    // Quick and dropping: each packet of a frame that finds another transaction in progress is
    // skipped, so a frame can reach the device only in part.
    return chunkedWrite(channel, {0x12, PacketLock::Light, channel.chunkSize(), true, true}, data, length, 0);
}

int writeMacroArea(CommandChannel& channel, const uint8_t* data, size_t length)
{
    return chunkedWrite(channel, commandWrite(channel, 0x15), data, length, 0);
}

int writeShootingArea(CommandChannel& channel, const uint8_t* data, size_t length)
{
    return chunkedWrite(channel, commandWrite(channel, 0x17), data, length, 0);
}

int readStatus(CommandChannel& channel, uint8_t* buffer, size_t length, uint16_t address)
{
    // The clamp keeps the request to one packet's 56 data bytes. `buffer` must hold at least the
    // clamped length.
    length = std::min(length, kCommandMaxData);
    uint8_t answer[kCommandPacketSize];
    const int result = exchange(channel, buildCommandPacket(0x1A, static_cast<uint8_t>(length), address),
                                PacketLock::Command, false, answer);
    if (result == kResultOk) {
        // The buffer is left untouched on any result other than 1.
        std::memcpy(buffer, answer + kCommandDataOffset, length);
    }
    return result;
}

int readKeyLightTable(CommandChannel& channel, uint8_t* buffer)
{
    // Example: a block length of 512 gives 170 bytes, and 510 gives the same.
    return chunkedRead(channel, 0x1B, buffer, channel.maxBlockLength() / 3, 0);
}

int resumeLightControl(CommandChannel& channel)
{
    return single(channel, 0x1C);
}

bool queryLink(CommandChannel& channel)
{
    // By cable there is no receiver link to query, so the answer is true without a transfer.
    if (!channel.isReceiverMode()) {
        return true;
    }
    uint8_t answer[kCommandPacketSize] = {};
    // The status check in `exchange` already turns a 0xFF or 0xFE status into failure. On top of
    // that, the first data byte must be 0xFF.
    return single(channel, 0xAA, answer) == kResultOk && answer[kCommandDataOffset] == 0xFF;
}

} // namespace orvid
