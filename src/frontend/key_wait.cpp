#include "frontend/key_wait.h"

namespace frontend {

std::optional<std::string> KeyWaitWatch::found_none(const std::string& place) {
    if (announced_ && place == place_) return std::nullopt;
    announced_ = true;
    place_ = place;
    return place_;
}

}  // namespace frontend
