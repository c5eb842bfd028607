#include <gtest/gtest.h>
#include "engine/physics/Physics.h"
TEST(Dummy, Compiles) {}
