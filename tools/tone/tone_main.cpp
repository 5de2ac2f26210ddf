// orvid-tone [frequency Hz | "beat"] [seconds] [rate]: raw signed 16-bit mono samples on standard
// output. "beat" plays short bursts of rising tones, so that the music light has changes to follow.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    const bool beat = argc > 1 && std::strcmp(argv[1], "beat") == 0;
    const double frequency = argc > 1 && !beat ? std::atof(argv[1]) : 440.0;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 48000;
    if (frequency <= 0 || seconds <= 0 || rate < 8000) {
        std::fprintf(stderr, "usage: orvid-tone [frequency|beat] [seconds] [rate]\n");
        return 2;
    }
    const long total = static_cast<long>(seconds * rate);
    std::vector<std::int16_t> chunk;
    chunk.reserve(4096);
    double phase = 0;
    for (long n = 0; n < total; ++n) {
        double f = frequency, gain = 0.5;
        if (beat) {
            const long step = n / (rate / 4); // four notes a second
            f = 110.0 * std::pow(2.0, static_cast<double>(step % 24) / 6.0);
            const double within = static_cast<double>(n % (rate / 4)) / (rate / 4);
            gain = within < 0.6 ? 0.6 : 0.0;
        }
        phase += 2 * M_PI * f / rate;
        chunk.push_back(static_cast<std::int16_t>(std::lround(32767 * gain * std::sin(phase))));
        if (chunk.size() == 4096 || n + 1 == total) {
            if (std::fwrite(chunk.data(), 2, chunk.size(), stdout) != chunk.size())
                return 0; // the player went away
            chunk.clear();
        }
    }
    return 0;
}
