// What nearly every test file includes, compiled once for all test programs.
#pragma once

#include "../../src/precompiled.h"

#include <gtest/gtest.h>
