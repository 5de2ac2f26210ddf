#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

// The test wrapper gives every test a private HOME.
TEST(Hermetic, PrivateHome)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home).find("orvid-test."), std::string::npos);
}
