#include <gtest/gtest.h>
TEST(System, Placeholder) {}
