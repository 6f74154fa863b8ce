// Tests of the music layer.
#include <gtest/gtest.h>
