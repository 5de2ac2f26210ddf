/*
 * Command packets go out and answers come back over one of two HID interfaces, wired or receiver,
 * and the stored mode picks which. setMode also sets the chunk size, and the mode decides the
 * timeouts. transact and transactQuickly differ only in their timeouts and tracing; both go
 * through runTransaction. runTransaction counts itself as busy, holds the transfer lock, drains
 * stale answers, writes a single packet and reads up to two answers until one matches. close marks
 * the channel closed first, so running reads stop, then closes both interfaces.
 */
#include "device_io/command_channel.h"

#include "platform/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvid {

namespace {

// Counts a transaction as running for its whole length. Several may run at once (the light
// commands don't take the command lock), so the flag is a count.
class BusyScope
{
public:
    explicit BusyScope(std::atomic<int>& busy) : m_busy(busy) { m_busy.fetch_add(1); }
    ~BusyScope() { m_busy.fetch_sub(1); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int>& m_busy;
};

// Answers that arrived after their transaction gave up are still queued; they must not be taken
// for the answer of the next request with the same command code (a chunked read would then copy
// one packet's data to another's offset).
void dropStaleAnswers(HidInterface& hid)
{
    uint8_t stale[kCommandPacketSize];
    // Reads with a zero timeout until the queue is empty, capped at 64 packets so a device that
    // keeps sending cannot hold the loop.
    for (int i = 0; i < 64; ++i) {
        uint32_t n = 0;
        if (!hid.read(stale, sizeof(stale), &n, 0)) {
            return;
        }
    }
}

} // namespace

// Prints 64 bytes as two lines of 32 in groups of four. Groups are split by three spaces in the
// first half and two after, so index 4 gets "   " and index 20 gets "  ".
std::string formatTraceReport(const uint8_t* report)
{
    std::string out;
    char group[16];
    for (int line = 0; line < 2; ++line) {
        const uint8_t* b = report + 32 * line;
        for (int i = 0; i < 32; ++i) {
            std::snprintf(group, sizeof(group), "%02x", b[i]);
            if (i != 0) {
                out += (i % 4 != 0) ? " " : (i < 16 ? "   " : "  ");
            }
            out += group;
        }
        out += '\n';
    }
    return out;
}

CommandChannel::~CommandChannel()
{
    close();
}

void CommandChannel::setMode(int mode)
{
    // Any mode other than Receiver counts as wired, with a 56-byte chunk instead of 24.
    const bool receiver = mode == Receiver;
    m_receiverMode.store(receiver ? 1 : 0);
    m_chunkSize.store(receiver ? 24 : 56);
}

bool CommandChannel::setMaxBlockLength(uint16_t length)
{
    // A longer length is refused and the stored value stays as it was.
    if (length > kMaxBlockLimit) {
        return false;
    }
    m_maxBlockLength.store(length);
    return true;
}

bool CommandChannel::openInterface(Mode way, const std::string& path)
{
    HidInterface& hid = way == Receiver ? m_receiver : m_wired;
    return hid.open(path, true, true, true, false);
}

void CommandChannel::close()
{
    // Clearing the open flag before closing ends the read loop of a running transaction after its
    // current read.
    setOpen(false);
    m_wired.close();
    m_receiver.close();
}

int CommandChannel::transact(const uint8_t* request, size_t requestLength, uint8_t* answer,
                             size_t answerCapacity, size_t& bytesRead)
{
    const int timeout = isReceiverMode() ? kReceiverTimeoutMs : kWiredTimeoutMs;
    return runTransaction(request, requestLength, answer, answerCapacity, bytesRead, timeout, true);
}

int CommandChannel::transactQuickly(const uint8_t* request, size_t requestLength, uint8_t* answer,
                                    size_t answerCapacity, size_t& bytesRead)
{
    const int timeout = isReceiverMode() ? kQuickReceiverTimeoutMs : kQuickWiredTimeoutMs;
    return runTransaction(request, requestLength, answer, answerCapacity, bytesRead, timeout, false);
}

int CommandChannel::runTransaction(const uint8_t* request, size_t requestLength, uint8_t* answer,
                                   size_t answerCapacity, size_t& bytesRead, int timeoutMs, bool trace)
{
    BusyScope busy(m_busy);
    // Cleared before any early return, so a caller sees zero bytes on every failure.
    bytesRead = 0;
    if (!isOpen()) {
        return kResultNoAnswer;
    }
    CommandPacket report{};
    // The request is cut or zero-padded to exactly one packet.
    std::memcpy(report.data(), request, std::min(requestLength, kCommandPacketSize));
    if (trace && platform::traceEnabled()) {
        platform::trace("命令");
        platform::trace(formatTraceReport(report.data()));
    }

    // The mode is read once, so the interface and the answer match use the same mode even if
    // setMode runs meanwhile.
    const bool receiver = isReceiverMode();
    HidInterface& hid = receiver ? m_receiver : m_wired;
    uint8_t received[kCommandPacketSize] = {};
    int result = kResultNoAnswer;
    {
        // Held over the write and its reads, so that no other transaction takes this one's answer.
        std::lock_guard<std::mutex> transfer(m_transferLock);
        dropStaleAnswers(hid);
        uint32_t written = 0;
        if (!hid.write(report.data(), kCommandPacketSize, &written, timeoutMs)) {
            return kResultWriteFailed;
        }
        // A failed read or an answer to another request gets one more read. If that one fails too,
        // the result is NoAnswer. If it arrives but still doesn't match, the result is Ok with
        // that packet in the answer.
        for (int reads = 0; reads < 2 && isOpen(); ++reads) {
            std::memset(received, 0, sizeof(received));
            uint32_t n = 0;
            if (!hid.read(received, sizeof(received), &n, timeoutMs)) {
                result = kResultNoAnswer;
                continue;
            }
            result = kResultOk;
            // received was zeroed, so bytes past n copied into answer are zero.
            bytesRead = std::min<size_t>(std::min<size_t>(n, sizeof(received)), answerCapacity);
            std::memcpy(answer, received, std::min(answerCapacity, sizeof(received)));
            const AnswerMatch match = matchAnswer(report.data(), received, n, receiver);
            if (match == AnswerMatch::Matches) {
                break;
            }
            if (match == AnswerMatch::Unreachable) {
                result = kResultUnreachable;
                break;
            }
        }
    }
    if (trace && platform::traceEnabled()) {
        platform::trace("返回");
        platform::trace(formatTraceReport(received));
    }
    return result;
}

} // namespace orvid
