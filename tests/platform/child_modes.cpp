/*
 * Lets the test binary act as a second process: runChildMode checks argv[1] for one of three mode
 * flags, each needing a further argument, runs that mode and returns its exit code, or returns an
 * empty optional so main goes on to run the tests.
 */
#include "tests/platform/child_modes.h"

#include "platform/single_instance.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace orvid::test {

std::optional<int> runChildMode(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--single-instance") == 0) {
        // Each mode builds its own QCoreApplication, because main creates one only when
        // runChildMode returns no value.
        QCoreApplication app(argc, argv);
        platform::SingleInstance instance(QStringLiteral("Orvid Sync"), QString::fromLocal8Bit(argv[2]));
        return instance.acquireOrSignal() == platform::SingleInstance::Result::AlreadyRunning ? 0 : 3;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--single-instance-hold") == 0) {
        QCoreApplication app(argc, argv);
        platform::SingleInstance instance(QStringLiteral("Orvid Sync"), QString::fromLocal8Bit(argv[2]));
        if (instance.acquireOrSignal() != platform::SingleInstance::Result::First)
            return 4;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        return app.exec(); // until killed
    }
    if (argc >= 3 && std::strcmp(argv[1], "--trace") == 0) {
        platform::trace(argv[2]);
        return 0;
    }
    return std::nullopt;
}

} // namespace orvid::test
