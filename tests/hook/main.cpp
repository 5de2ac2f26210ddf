// Test entry: a QCoreApplication for the message facility. The binary also serves as the program
// that holds the keyboard and is then killed:  hook_test --hold-keyboard <display>  prints "ready"
// once it records with the keyboard grabbed and runs until killed.
#include "platform/desktop_input.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--hold-keyboard") == 0) {
        orvid::platform::DesktopInputOptions options;
        options.display = argv[2];
        orvid::platform::DesktopInputError error{};
        auto input = orvid::platform::DesktopInput::start(options, {}, &error);
        if (!input)
            return 3;
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
