// Makes the seeds of channel_fuzz: the command set's every command run against the simulator's own
// keyboard and mouse (their memory at the factory state), by cable and through the receiver, each
// answer the device gave written into an input of channel_fuzz's form (three bytes that choose the
// way, the command and the block length, then a length byte and the bytes of each answer; the
// second report every request gets is a one-byte stray). Run: channel_fuzz_seeds FOLDER.
#include "fuzz/channel/channel_rig.h"
#include "tools/devsim/device_catalog.h"
#include "tools/devsim/sim_device.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace {

class SimAnswers : public orvid::fuzz::AnswerSource
{
public:
    void start(orvid::devsim::SimDevice* device, orvid::devsim::Via via, std::vector<uint8_t> head)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_device = device;
        m_via = via;
        m_input = std::move(head);
        m_second = false;
    }
    std::vector<uint8_t> input()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_input;
    }

    std::vector<uint8_t> next(const uint8_t* request, size_t requestSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint8_t> answer;
        if (m_second) {
            answer = {0x04};
        } else {
            answer = m_device->HandleOutputReport(request, requestSize, m_via, true);
            if (answer.empty() || answer.size() >= 80) {
                std::abort(); // channel_fuzz gives at most 79 bytes an answer
            }
        }
        m_second = !m_second;
        m_input.push_back(static_cast<uint8_t>(answer.size()));
        m_input.insert(m_input.end(), answer.begin(), answer.end());
        return answer;
    }

private:
    std::mutex m_mutex;
    orvid::devsim::SimDevice* m_device = nullptr;
    orvid::devsim::Via m_via = orvid::devsim::Via::Cable;
    std::vector<uint8_t> m_input;
    bool m_second = false;
};

SimAnswers g_answers;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: channel_fuzz_seeds FOLDER\n");
        return 2;
    }
    orvid::fuzz::Rig rig(&g_answers);
    if (!rig.ready) {
        std::fprintf(stderr, "channel_fuzz_seeds: the stand-in node did not open\n");
        return 1;
    }
    struct Command
    {
        const char* name;
        uint8_t command; // channel_fuzz's command byte (its value mod 8 chooses)
        uint8_t keys;    // block length in key indices
    };
    const Command commands[] = {
        {"info", 0, 126},         {"keytable", 1, 126},   {"keylight", 2, 126},    {"status", 11, 126},
        {"params", 4, 126},       {"params-33", 36, 126}, {"link", 5, 126},        {"frame", 6, 126},
        {"colour-page", 23, 126}, {"keytable-small", 1, 20},
    };
    int written = 0;
    for (const char* deviceName : {"keyboard", "mouse"}) {
        const orvid::devsim::DeviceSpec* spec = orvid::devsim::FindDeviceSpec(deviceName);
        if (spec == nullptr) {
            return 1;
        }
        for (const orvid::devsim::Via via : {orvid::devsim::Via::Cable, orvid::devsim::Via::Receiver}) {
            if (via == orvid::devsim::Via::Receiver && !spec->hasReceiver) {
                continue;
            }
            for (const Command& c : commands) {
                orvid::devsim::SimDevice device(*spec);
                const uint8_t way = via == orvid::devsim::Via::Receiver ? 1 : 0;
                const std::vector<uint8_t> head = {way, c.command, c.keys};
                g_answers.start(&device, via, head);
                const int result = orvid::fuzz::RunCommand(rig, head.data());
                const std::string path = std::string(argv[1]) + "/" + deviceName + "-" +
                                         orvid::devsim::ViaName(via) + "-" + c.name;
                const std::vector<uint8_t> input = g_answers.input();
                std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                                            static_cast<std::streamsize>(input.size()));
                std::printf("%s: %zu bytes, result %d\n", path.c_str(), input.size(), result);
                ++written;
            }
        }
    }
    return written > 0 ? 0 : 1;
}
