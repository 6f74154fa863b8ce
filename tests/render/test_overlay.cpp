// Tests of the render kit.
#include <gtest/gtest.h>
