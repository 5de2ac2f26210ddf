#pragma once
// The 64-byte command report that carries every configuration transfer, and the rules by which an
// answer is matched to its request and turned into a result code.
//
//   byte 0      report ID, always 0x04
//   bytes 1-2   checksum of bytes 3-63 (16-bit sum of the unsigned bytes, little-endian)
//   byte 3      command code; the answer echoes it
//   byte 4      data bytes in this packet
//   bytes 5-6   address (offset) of this packet's data, little-endian
//   byte 7      0 in a request; the answer's status (0xFF and 0xFE are errors)
//   bytes 8-63  data

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvid {

constexpr size_t kCommandPacketSize = 64;
constexpr uint8_t kCommandReportId = 0x04;
constexpr size_t kCommandDataOffset = 8;
constexpr size_t kCommandMaxData = kCommandPacketSize - kCommandDataOffset; // 56

// Byte 3 of an answer from a receiver whose wireless device can't be reached.
constexpr uint8_t kReceiverUnreachable = 0xAA;

// Result codes of a transaction and of every command; 1 is the only success.
enum CommandResult : int
{
    kResultOk = 1,
    kResultNoAnswer = 0,       // the channel is not open, or no answer was read
    kResultWriteFailed = -1,   // the request could not be written within the time-out
    kResultUnreachable = -101, // receiver mode: the receiver answered 0xAA in byte 3
    kResultStatusFF = -102,    // the answer's status byte is 0xFF
    kResultStatusFE = -103,    // the answer's status byte is 0xFE
    kResultBadPage = -201,     // a whole-table command was given a page other than 0
};

using CommandPacket = std::array<uint8_t, kCommandPacketSize>;

// The sum of bytes 3-63 as an unsigned 16-bit number.
uint16_t commandChecksum(const uint8_t* packet);

// A zeroed packet with report ID, command, length, address and data in place and the checksum
// stored in bytes 1-2. At most 56 data bytes are taken.
CommandPacket buildCommandPacket(uint8_t command, uint8_t length, uint16_t address,
                                 const uint8_t* data = nullptr, size_t dataLength = 0);

// How a received answer relates to the request it may answer.
enum class AnswerMatch
{
    Matches,     // byte 3 echoes the request's command
    Unreachable, // receiver mode: byte 3 is 0xAA (and the request was not the link query)
    Other,       // anything else: another command's answer or a stray report
};

// `answer` holds `length` received bytes (missing bytes count as 0).
AnswerMatch matchAnswer(const uint8_t* request, const uint8_t* answer, size_t length, bool receiverMode);

// The answer check every command applies after a transaction that gave 1: status 0xFF → -102,
// 0xFE → -103, anything else → 1.
int answerStatusResult(const uint8_t* answer);

} // namespace orvid
