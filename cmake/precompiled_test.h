// The tests' precompiled headers: the program's, and GoogleTest (see OrvidPrecompiled.cmake).
#pragma once

#include "precompiled.h"

#include <gtest/gtest.h>
