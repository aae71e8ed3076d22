// The folder's tests come with its first unit.
#include <gtest/gtest.h>
