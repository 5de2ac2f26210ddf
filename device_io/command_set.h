#pragma once
// The device command set: one function per command, each taking the device's channel and the
// command's arguments and returning a result code (command_packet.h), the link query excepted.
//
// Multi-packet ("chunked") commands cut a transfer of T bytes into packets of
// min(chunk size, T - offset) bytes at addresses base + offset; the channel lock of the command is
// taken round each packet, not round the command, so other commands' packets may fall between.
// The first failing packet ends the command with its code.

#include "device_io/command_channel.h"

#include <cstddef>
#include <cstdint>

namespace orvid {

constexpr size_t kInfoBlockSize = 34;
constexpr size_t kColourPageSize = 512;

// 0x01: opens a configuration read or write.
int sendBegin(CommandChannel& channel);
// 0x02: closes it; waits 10 ms before sending.
int sendEnd(CommandChannel& channel);
// 0x03: the 34-byte information block (byte 5 key count, byte 6 macro capacity in 128-byte units,
// byte 7 link state).
int readInfoBlock(CommandChannel& channel, uint8_t* block);
// 0x04: writes the 34-byte information block in one packet, whatever the chunk size.
int writeInfoBlock(CommandChannel& channel, const uint8_t* block);
// 0x05 / 0x06: parameter memory, `length` bytes at `address`.
int readParameters(CommandChannel& channel, uint8_t* buffer, size_t length, uint16_t address);
int writeParameters(CommandChannel& channel, const uint8_t* data, size_t length, uint16_t address);
// 0x07: the key table, max-block-length bytes.
int readKeyTable(CommandChannel& channel, uint8_t* buffer);
// 0x09 / 0x27: the key table and the second key table, max-block-length bytes; a page other than
// 0 gives -201 and sends nothing.
int writeKeyTable(CommandChannel& channel, const uint8_t* data, int page);
int writeSecondKeyTable(CommandChannel& channel, const uint8_t* data, int page);
// 0x0A / 0x0B: `length` bytes of colour page `page` (base address page × page size). The write
// takes the light lock.
int readColourPage(CommandChannel& channel, uint8_t* buffer, size_t length, int page,
                   size_t pageSize = kColourPageSize);
int writeColourPage(CommandChannel& channel, const uint8_t* data, size_t length, int page,
                    size_t pageSize = kColourPageSize);
// 0x12: one light frame (3 bytes per light) by the quick transaction under the light lock. A
// packet that finds the channel busy is not sent and counts as done.
int sendLightFrame(CommandChannel& channel, const uint8_t* data, size_t length);
// 0x15: the macro area.
int writeMacroArea(CommandChannel& channel, const uint8_t* data, size_t length);
// 0x17: the mouse's shooting area, in packets of the channel's size like the macro area (a
// receiver carries 24 data bytes of a packet).
int writeShootingArea(CommandChannel& channel, const uint8_t* data, size_t length);
// 0x1A: `length` (at most 56) status bytes at `address`, in one packet.
int readStatus(CommandChannel& channel, uint8_t* buffer, size_t length, uint16_t address);
// 0x1B: the key-light table, max block length ÷ 3 bytes.
int readKeyLightTable(CommandChannel& channel, uint8_t* buffer);
// 0x1C: light control passes back to this program.
int resumeLightControl(CommandChannel& channel);
// 0xAA: whether the wireless device answers through its receiver. By cable true without a
// transfer; through the receiver true only for result 1, a status that is not an error and
// answer byte 8 = 0xFF.
bool queryLink(CommandChannel& channel);

} // namespace orvid
