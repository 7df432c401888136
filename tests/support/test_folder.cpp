#include "support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace testing_support {

namespace {

// Suite and test name with the pid, the '/' of parameterized names made '-'.
std::string folder_name() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name() + "-" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '-';
    return name;
}

}  // namespace

TestFolder::TestFolder() : path_(std::filesystem::path(::testing::TempDir()) / folder_name()) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
    // Give back what a test may have taken away, so the folder can go.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
