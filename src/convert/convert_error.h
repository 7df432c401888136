#pragma once
// What stops a conversion: bad usage or bad input. Its message is the one
// line the user sees after the program's name; the status is always 2.

#include <stdexcept>

namespace convert {

class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace convert
