#pragma once
// A case of a table as a test of its own: its words as the test's name, each
// word capitalised and run together, anything but letters and digits left
// out ("down to the bottom" is DownToTheBottom).

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string case_name(std::string_view words) {
    std::string name;
    bool word_starts = true;
    for (const char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            word_starts = true;
            continue;
        }
        name += word_starts ? static_cast<char>(std::toupper(u)) : c;
        word_starts = false;
    }
    return name;
}

// For INSTANTIATE_TEST_SUITE_P: the name of a case whose `name` holds its words.
inline constexpr auto NAMED_CASE = [](const auto& test) { return case_name(test.param.name); };

}  // namespace testing_support
