/*
 * Builds and checks the 64-byte command reports. The checksum is a wrapping 16-bit sum of bytes
 * 3-63. Packet assembly writes the header fields and stores that sum. An answer is classified by
 * its byte 3, and its status byte 7 is mapped to a result code.
 */
#include "device_io/command_packet.h"

#include <algorithm>

namespace orvid {

uint16_t commandChecksum(const uint8_t* packet)
{
    uint16_t sum = 0;
    // The sum starts at byte 3, so the report ID and the checksum bytes 1-2 are left out. That is
    // why the sum can be taken before bytes 1-2 are filled. Overflow wraps modulo 65536.
    for (size_t i = 3; i < kCommandPacketSize; ++i) {
        sum = static_cast<uint16_t>(sum + packet[i]);
    }
    return sum;
}

CommandPacket buildCommandPacket(uint8_t command, uint8_t length, uint16_t address, const uint8_t* data,
                                 size_t dataLength)
{
    CommandPacket packet{};
    packet[0] = kCommandReportId;
    packet[3] = command;
    packet[4] = length;
    packet[5] = static_cast<uint8_t>(address & 0xFF);
    packet[6] = static_cast<uint8_t>(address >> 8);
    if (data != nullptr) {
        // Byte 4 comes from `length`, not from `dataLength`. Only the first 56 data bytes are
        // copied, and the rest of the packet stays 0.
        std::copy_n(data, std::min(dataLength, kCommandMaxData), packet.begin() + kCommandDataOffset);
    }
    const uint16_t sum = commandChecksum(packet.data());
    packet[1] = static_cast<uint8_t>(sum & 0xFF);
    packet[2] = static_cast<uint8_t>(sum >> 8);
    return packet;
}

AnswerMatch matchAnswer(const uint8_t* request, const uint8_t* answer, size_t length, bool receiverMode)
{
    // An answer of 3 bytes or fewer is read as command code 0.
    const uint8_t code = length > 3 ? answer[3] : 0;
    // The echo test comes first, so a request whose own code is 0xAA matches its answer and is
    // never reported as Unreachable.
    if (code == request[3]) {
        return AnswerMatch::Matches;
    }
    if (receiverMode && code == kReceiverUnreachable) {
        return AnswerMatch::Unreachable;
    }
    return AnswerMatch::Other;
}

int answerStatusResult(const uint8_t* answer)
{
    switch (answer[7]) {
    case 0xFF:
        return kResultStatusFF;
    case 0xFE:
        return kResultStatusFE;
    default:
        return kResultOk;
    }
}

} // namespace orvid
