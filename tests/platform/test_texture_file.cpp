// Tests of TGA texture loading.
#include <gtest/gtest.h>
