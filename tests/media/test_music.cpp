// Tests of the generated music module.
#include <gtest/gtest.h>
