// The trampoline runs the continuation a jump names; a jump it does not know
// is a fault of the program, never a quiet end.

#include "startup/trampoline.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/program_fixture.h"

namespace {

TEST(Trampoline, AJumpToAnUnknownContinuationIsThrownAsAFault) {
    testing_support::ProgramFixture program;
    try {
        chroma::continue_at(program.context(), static_cast<chroma::Continuation>(99));
        FAIL() << "the trampoline ran an unknown continuation";
    } catch (const std::logic_error& fault) {
        EXPECT_STREQ(fault.what(), "a jump to an unknown continuation (99)");
    }
}

}  // namespace
