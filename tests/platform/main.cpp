// Test entry: a QCoreApplication for the message facility, sockets and D-Bus. The binary also
// serves as the "other process" of a few tests (see child_modes.h).
#include "tests/platform/child_modes.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (argc >= 2) {
        if (auto rc = orvid::test::runChildMode(argc, argv))
            return *rc;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
