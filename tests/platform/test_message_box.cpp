// Tests of the message boxes.
#include <gtest/gtest.h>
