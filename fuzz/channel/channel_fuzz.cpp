// Feeds arbitrary device answers to the command channel and the command set. A stand-in device
// node in a temporary folder answers every request with two reports taken from the input (so no
// transfer waits for its time-out); the input's first bytes choose the mode and the commands.
// Seeds (corpus/): the simulated keyboard's own answers to every command, by cable and through the
// receiver (made by channel_fuzz_seeds).
#include "fuzz/channel/channel_rig.h"

#include <mutex>

namespace {

class AnswerPool : public orvid::fuzz::AnswerSource
{
public:
    void reset(const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.assign(data, data + size);
        m_at = 0;
    }

    // The next answer to `request`: a length byte, then that many bytes (report ID forced to 4,
    // as the HID layer routes other IDs to other collections); an echo once the input is used up.
    std::vector<uint8_t> next(const uint8_t* request, size_t requestSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint8_t> answer;
        if (m_at < m_data.size()) {
            const size_t length = std::max<size_t>(1, m_data[m_at++] % 80);
            const size_t n = std::min(length, m_data.size() - m_at);
            answer.assign(m_data.begin() + m_at, m_data.begin() + m_at + n);
            m_at += n;
        }
        if (answer.empty()) {
            answer.assign(request, request + std::min<size_t>(requestSize, 64));
        }
        answer[0] = 0x04;
        return answer;
    }

private:
    std::mutex m_mutex;
    std::vector<uint8_t> m_data;
    size_t m_at = 0;
};

AnswerPool g_pool;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static orvid::fuzz::Rig rig(&g_pool);
    if (!rig.ready) {
        std::abort();
    }
    if (size < 3) {
        return 0;
    }
    g_pool.reset(data + 3, size - 3);
    if (!orvid::fuzz::knownResult(orvid::fuzz::RunCommand(rig, data))) {
        std::abort();
    }
    return 0;
}
