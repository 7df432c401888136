// The test programs' main: GoogleTest's, with a state folder of the run's
// own, so that no test reads or writes the records of temporaries that the
// user's runs keep in ~/.local/state. The programs a test starts inherit it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path state =
        std::filesystem::path(::testing::TempDir()) / ("chroma-test-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(state);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const int status = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(state, ec);
    return status;
}
