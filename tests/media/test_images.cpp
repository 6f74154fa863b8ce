// Tests of the generated images.
#include <gtest/gtest.h>
