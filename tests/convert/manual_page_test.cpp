// The manual page renders without a single warning from groff, and names
// every option the program's --help names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "convert/converter.h"
#include "convert_files.h"
#include "support/test_folder.h"

namespace {

using namespace convert_test;

// Skips where groff is missing. The option names are listed by hand, so a new option is checked
// only once it is added to the list below.
TEST(ManualPage, RendersWithoutWarningsAndNamesEveryOption) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    const testing_support::TestFolder folder;
    const fs::path page = fs::path(CHROMA_SOURCE_DIR) / "doc/man/chromatoscribe-convert.1";
    const fs::path warnings = folder.path() / "warnings.txt";
    // -ww turns on every warning and -z drops the formatted page, leaving only the messages, which
    // go to the file.
    const std::string command = "groff -ww -man -z '" + page.string() + "' 2>'" + warnings.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // groff can warn and still exit with 0, so the messages must be empty too.
    EXPECT_EQ(read_bytes(warnings), Bytes{});

    const Bytes source = read_bytes(page);
    const std::string text(source.begin(), source.end());
    for (const char* option : {"scale", "thumbnail", "palette", "background", "best", "dither", "fit", "help", "version"}) {
        // The page's source escapes each dash, so "scale" is sought there as \-\-scale but in the
        // usage text as --scale.
        const std::string in_roff = std::string("\\-\\-") + option;
        EXPECT_NE(text.find(in_roff), std::string::npos) << option;
        EXPECT_NE(convert::usage_text().find(std::string("--") + option), std::string::npos) << option;
    }
}

}  // namespace
