/*
 * Builds a virtual PC and checks that interrupt vector 0x1C points to F000:FF53.
 */
#include <gtest/gtest.h>

#include "machine/pc.h"
#include "support/test_host.h"

TEST(Machine, BootsWithVectorsInPlace) {
    testing_support::TestHost host;
    machine::VirtualPc pc(host, {});
    EXPECT_EQ(pc.machine().vector(0x1C), (machine::FarAddr{0xF000, 0xFF53}));
}
