#pragma once
// CommandChannel: the per-device carrier of the 64-byte command reports. It holds the device's
// command interface by cable and through the receiver, the mode that says which one is in use,
// and the locks that keep the users' transfers apart.
//
// Lock order: the command lock or the light lock first, then the transfer lock. The transfer lock
// is held by a transaction for its write and the reads of its answer, never while waiting for
// another lock.

#include "device_io/command_packet.h"
#include "device_io/hid_interface.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace orvid {

class CommandChannel
{
public:
    // Time-outs of one write and of each read of a transaction, by mode.
    static constexpr int kWiredTimeoutMs = 1000;
    static constexpr int kReceiverTimeoutMs = 5000;
    static constexpr int kQuickReceiverTimeoutMs = 500;
    static constexpr int kQuickWiredTimeoutMs = 1000;
    static constexpr uint16_t kMaxBlockLimit = 512;

    enum Mode
    {
        Wired = 1,
        Receiver = 2,
    };

    CommandChannel() = default;
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // 1 = wired (receiver mode 0, chunk size 56), 2 = receiver (receiver mode 1, chunk size 24);
    // any other value counts as wired.
    void setMode(int mode);
    // Refused (false, unchanged) above 512.
    bool setMaxBlockLength(uint16_t length);
    uint16_t maxBlockLength() const { return m_maxBlockLength.load(); }

    // One request report and its answer: writes the first min(requestLength, 64) bytes as a
    // 64-byte report and reads at most two answers, stopping at the one that echoes the command.
    // Result: 1, 0 (not open, or no answer), -1 (write failed), -101 (receiver: device unreachable).
    int transact(const uint8_t* request, size_t requestLength, uint8_t* answer, size_t answerCapacity,
                 size_t& bytesRead);
    // The same for the live light stream: no trace lines, shorter receiver time-outs.
    int transactQuickly(const uint8_t* request, size_t requestLength, uint8_t* answer, size_t answerCapacity,
                        size_t& bytesRead);

    bool isBusy() const { return m_busy.load() > 0; }
    bool isOpen() const { return m_open.load() != 0; }
    bool isReceiverMode() const { return m_receiverMode.load() != 0; }
    uint8_t chunkSize() const { return m_chunkSize.load(); }

    // The open flag, kept by the device list: a transaction on a channel that is not open does
    // nothing and gives 0.
    void setOpen(bool open) { m_open.store(open ? 1 : 0); }

    // Opens the interface of one way (read and write access, shared) at `path`; false when it
    // can't be opened. The open flag and the mode are set by the caller.
    bool openInterface(Mode way, const std::string& path);
    // Clears the open flag and closes both interfaces. A transfer blocked in another thread ends
    // at once with a failure.
    void close();

    HidInterface& wiredInterface() { return m_wired; }
    HidInterface& receiverInterface() { return m_receiver; }

    std::mutex& commandLock() { return m_commandLock; }
    std::mutex& lightLock() { return m_lightLock; }
    // Not used by the channel's own transactions; the device's event side guards its receiver
    // event interface with it.
    std::mutex& secondLock() { return m_secondLock; }

    // A device-level flag kept here; the channel does not use it.
    std::atomic<int>& lightSyncFlag() { return m_lightSync; }
    const std::atomic<int>& lightSyncFlag() const { return m_lightSync; }

private:
    int runTransaction(const uint8_t* request, size_t requestLength, uint8_t* answer, size_t answerCapacity,
                       size_t& bytesRead, int timeoutMs, bool trace);

    std::atomic<uint16_t> m_maxBlockLength{512};
    std::atomic<int> m_busy{0}; // transactions in progress (light and command packets may overlap)
    std::atomic<int> m_open{0};
    std::atomic<int> m_lightSync{0};
    std::atomic<int> m_receiverMode{0};
    std::atomic<uint8_t> m_chunkSize{24};
    HidInterface m_wired;
    HidInterface m_receiver;
    std::mutex m_transferLock;
    std::mutex m_secondLock;
    std::mutex m_commandLock;
    std::mutex m_lightLock;
};

// The two trace lines of a 64-byte report, 32 bytes each, grouped by four.
std::string formatTraceReport(const uint8_t* report);

} // namespace orvid
