#pragma once
// When the program begins to wait for a key on a screen: the first time the
// foreground asks the keyboard and finds nothing after the run began, after
// it took a keystroke, or after the screen changed. A key typed from then on
// is taken on that screen, however slowly the machine runs, so that whoever
// types on the program's behalf (a test, a tool) types only then.

#include <optional>
#include <string>

namespace frontend {

class KeyWaitWatch {
public:
    void keystroke_taken() { announced_ = false; }

    // The foreground found no key on the screen `place`; the place, when this
    // is a wait not announced yet.
    std::optional<std::string> found_none(const std::string& place);

private:
    bool announced_ = false;
    std::string place_;
};

}  // namespace frontend
