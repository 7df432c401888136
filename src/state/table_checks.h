#pragma once
// What every table of the program's choices is checked for when it is built:
// besides its count, that no entry lacks its function.

#include <cstddef>

namespace chroma {

// Whether `function_of(entry)` is there for every entry of the table. GCC
// does not fold the address of a function defined elsewhere in a constant
// expression while the sanitizers check null pointers (-fsanitize=null), so
// the sanitizer build takes the tables on trust; every other build checks them.
template <typename Table, typename Function>
constexpr bool none_null(const Table& table, Function function_of) {
#if defined(CHROMA_SANITIZE)
    (void)table;
    (void)function_of;
    return true;
#else
    for (const auto& entry : table)
        if (function_of(entry) == nullptr) return false;
    return true;
#endif
}

}  // namespace chroma
