/*
 * Turns the screen the program shows into one random action of a user, written as timed script
 * lines for keys, pad, stick and button. next_gesture picks a code from that screen's weighted
 * table, and make_gesture expands it into lines with the helpers. All random choices come from the
 * caller's Rng, so the same seed and the same screens give the same gestures, and one draw more or
 * less changes those that follow. A gesture releases each key and button it presses, so none stays
 * down for the next.
 */
#include "monkey/gestures.h"

#include <array>
#include <span>
#include <string_view>

namespace monkey {

namespace {

// One kind of gesture and how often a screen makes it, relative to the others.
// The codes: "t:C" types the character C, "k:NAME" taps a named key, "S:c"
// taps c with Shift held; the others are spelled out in make_gesture.
struct Choice {
    // Weights count only against the others of the same table and need not add up to anything: in
    // STARTING, 1 against 0.2 makes "r" come up five times in six.
    double weight;
    std::string_view code;
};

constexpr std::string_view DIRECTION_KEYS[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"};

// Any key at all, listed or not.
constexpr std::string_view ANY_KEYS[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v",
    "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "!", "#", "?", "/", "*", ".",
    ",", ";", "'", "=", "[", "]", "\\", "`", "Esc", "Enter", "Backspace", "Tab", "Space", "Up", "Down", "Left",
    "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9",
    "F10", "KpPlus", "KpMinus", "NumLock", "ScrollLock", "CapsLock",
};

// The blank and the plus sign are not among these; text screens get '+' from a choice of its own.
constexpr std::string_view PRINTABLE = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!\"#$%&'()*,-./:;<=>?@[\\]^_`{|}~";

// Names typed into the file name entry: ones that are saved and loaded again,
// ones DOS refuses, and ones that try to leave the drive's folder.
constexpr std::string_view FILE_NAMES[] = {
    "PIC1", "PIC1", "PIC2", "A:PIC1", "A:PIC2", "MONKEY", "X", "B:PIC1", "C:Z", "*.BSV", "P?C", "..", "\\ETC",
    "A:..\\X", "../X", "LONGNAME123456", ".", "A:", "CON", "NUL", "PIC1.TXT", "a:pic2",
};

// one_of gives each entry the same chance, so repeating a line is its weight: "DEMO" in capitals
// is 3 of the 19.
constexpr std::string_view PROMPT_LINES[] = {
    "DEMO", "DEMO", "DEMO", "SHOW PIC1", "SHOW PIC2", "SHOW NOFILE", "DIR", "CLS", "CHROMA", "CHROMA /b",
    "CHROMA/b", "CHROMA/x", "EXIT", "B:", "A:", "FOO", "demo", "", "SHOW",
};

constexpr Choice STARTING[] = {{1, "r"}, {0.2, "H"}};

constexpr Choice MENU[] = {
    {1.5, "t:D"}, {1.5, "t:L"}, {1.5, "t:B"}, {1.5, "t:C"}, {1.5, "t:T"}, {1.5, "t:P"}, {1.5, "t:R"},
    {1.5, "t:Y"}, {1.5, "t:X"}, {1.5, "t:U"}, {1.5, "t:M"}, {1.5, "t:S"}, {1.5, "t:E"}, {1.5, "t:/"},
    {1.5, "t:Z"}, {0.3, "S:l"}, {0.3, "S:b"}, {0.3, "S:c"}, {0.3, "S:y"}, {0.3, "S:x"}, {0.3, "S:u"},
    {0.3, "S:m"}, {2, "t:F"}, {5, "t:I"}, {1.5, "t:W"}, {0.7, "t:N"}, {1.2, "k:Esc"}, {0.3, "t:1"},
    {0.3, "t:3"}, {0.3, "t:5"}, {0.3, "t:7"}, {0.3, "t:9"}, {1.5, "k:Space"}, {1, "t:!"}, {1.5, "t:-"},
    {1.5, "t:#"}, {0.5, "k:F1"}, {0.5, "k:F2"}, {0.5, "k:F3"}, {0.5, "k:F4"}, {0.5, "k:F7"}, {0.5, "k:F8"},
    {0.5, "k:F9"}, {0.5, "k:F10"}, {12, "t:+"}, {0.03, "t:?"}, {2, "r"}, {0.3, "H"}, {0.2, "D"},
};
constexpr Choice YES_NO[] = {{2, "t:Y"}, {1, "t:y"}, {4, "t:N"}, {1, "t:n"}, {1.5, "r"}};
constexpr Choice FILL[] = {{2, "t:O"}, {2, "t:U"}, {2, "t:D"}, {2, "t:R"}, {2, "t:L"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice IO[] = {{2, "t:P"}, {2, "t:B"}, {3, "t:L"}, {3, "t:S"}, {2, "t:/"}, {1, "t:F"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice BLOCKS[] = {{3, "t:L"}, {3, "t:S"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice PATTERNS[] = {{3, "t:L"}, {3, "t:E"}, {3, "t:S"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice PATTERN_SLOT[] = {{2, "k:F7"}, {2, "k:F8"}, {2, "k:F9"}, {2, "k:F10"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice SWAP_COLOURS[] = {{2, "k:F1"}, {2, "k:F2"}, {2, "k:F3"}, {2, "k:F4"}, {1, "k:F7"},
                                   {1, "k:F10"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice USE_NAME[] = {{3, "t:Y"}, {4, "t:N"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice NAME_ENTRY[] = {{10, "n"}, {1, "k:Esc"}, {0.5, "r"}};
constexpr Choice DRIVE_LETTER[] = {{6, "t:A"}, {1, "t:B"}, {1, "t:C"}, {1, "k:Esc"}, {1, "r"}};
constexpr Choice ANY_KEY[] = {{1, "r"}, {1, "k:Enter"}};
constexpr Choice EDIT[] = {
    {30, "h"}, {4, "h2"}, {15, "s"}, {6, "sd"}, {1, "t:D"}, {1, "t:L"}, {1, "t:B"}, {1, "t:C"}, {1, "t:T"},
    {1, "t:P"}, {1, "t:R"}, {1, "t:Y"}, {1, "t:X"}, {1, "t:U"}, {1, "t:M"}, {0.3, "t:S"}, {1, "t:E"},
    {1, "t:/"}, {1, "t:Z"}, {0.5, "S:l"}, {0.5, "S:b"}, {0.5, "S:c"}, {0.5, "S:y"}, {0.5, "S:x"}, {0.5, "S:u"},
    {0.5, "S:m"}, {0.3, "S:e"}, {2, "t:F"}, {2, "t:W"}, {0.3, "t:1"}, {0.3, "t:5"}, {0.3, "t:9"}, {1, "t:!"},
    {1.5, "t:-"}, {1.5, "t:#"}, {1, "k:F1"}, {1, "k:F2"}, {1, "k:F3"}, {1, "k:F4"}, {0.7, "k:F7"},
    {0.7, "k:F8"}, {0.7, "k:F9"}, {0.7, "k:F10"}, {2, "k:Backspace"}, {2, "k:Enter"}, {2, "k:Esc"},
    {3, "t:+"}, {1, "device"}, {2, "r"}, {0.3, "H"}, {0.2, "D"},
};
constexpr Choice EDIT_TEXT[] = {
    {20, "printable"}, {15, "h"}, {5, "s"}, {1, "t:D"}, {1, "t:L"}, {1, "t:P"}, {2, "t:W"}, {1, "k:F2"},
    {1, "k:F3"}, {1, "k:F8"}, {2, "k:Backspace"}, {2, "k:Enter"}, {2, "k:Esc"}, {3, "t:+"}, {1, "device"},
    {2, "r"}, {0.3, "H"},
};
constexpr Choice GRID[] = {
    {20, "h"}, {5, "s"}, {6, "sd"}, {2, "k:F1"}, {2, "k:F2"}, {2, "k:F3"}, {2, "k:F4"}, {2, "k:Esc"},
    {2, "t:+"}, {1, "device"}, {2, "r"}, {0.2, "H"},
};
constexpr Choice PROMPT[] = {{10, "c"}, {0.5, "r"}, {0.5, "H"}, {0.2, "D"}};
constexpr Choice HOST_PROGRAM[] = {{10, "H"}, {0.7, "k:Esc"}, {1, "r"}, {0.2, "D"}};

// Indexed by the value of Screen, so the order here has to be that of the enumeration. EDIT and
// GRID each serve two screens. An entry left out at the end would be an empty span, from which
// pick has nothing to return.
constexpr std::array<std::span<const Choice>, SCREEN_COUNT> CHOICES{
    STARTING, MENU, YES_NO, FILL, IO, BLOCKS, PATTERNS, PATTERN_SLOT, SWAP_COLOURS, USE_NAME, NAME_ENTRY,
    DRIVE_LETTER, ANY_KEY, EDIT, EDIT_TEXT, EDIT, GRID, GRID, PROMPT, HOST_PROGRAM,
};
static_assert(CHOICES.size() == SCREEN_COUNT);

// The result refers into the array passed in. For a list in braces that array lasts only to the
// end of the full expression, so such callers have to copy the value at once.
template <class T, std::size_t N>
const T& one_of(Rng& rng, const T (&items)[N]) {
    return items[rng.below(N)];
}

std::string_view pick(std::span<const Choice> choices, Rng& rng) {
    double total = 0;
    for (const Choice& c : choices) total += c.weight;
    // The upper 53 bits, as many as a double holds exactly, give a number from 0 to just below 1,
    // scaled to the total. With STARTING (total 1.2) a value of 1.1 passes "r", leaves 0.1 and
    // falls within the 0.2 of "H".
    double at = static_cast<double>(rng.next() >> 11) * 0x1.0p-53 * total;
    for (const Choice& c : choices) {
        if (at < c.weight) return c.code;
        at -= c.weight;
    }
    // Reached only when rounding in the subtractions carries the value past the last weight.
    return choices.back().code;
}

// A character as a script line: a blank is the Space key, anything else is typed.
std::string type_line(char c) { return c == ' ' ? "key Space" : std::string("type ") + c; }

void tap(Gesture& g, std::string_view key, int wait_ms = 0) { g.push_back({wait_ms, "key " + std::string(key)}); }

// The time stands on the "up" line because a step's wait comes before its line: the key is down
// for `ms`.
void hold(Gesture& g, std::string_view key, int ms) {
    g.push_back({0, "down " + std::string(key)});
    g.push_back({ms, "up " + std::string(key)});
}

void type_text(Gesture& g, std::string_view text, Rng& rng) {
    for (char c : text) g.push_back({rng.between(0, 80), type_line(c)});
}

void hot_key(Gesture& g, Rng& rng) {
    // Ctrl and Alt in either order, then the keypad's Plus, let go in any order.
    const bool ctrl_first = rng.chance(0.5);
    // The same flag chooses the next line's key, so both Ctrl and Alt are down, once each, before
    // Plus is pressed.
    g.push_back({0, ctrl_first ? "down Ctrl" : "down Alt"});
    g.push_back({rng.between(0, 60), ctrl_first ? "down Alt" : "down Ctrl"});
    g.push_back({rng.between(0, 60), "down KpPlus"});
    g.push_back({rng.between(0, 120), "up KpPlus"});
    const bool alt_first = rng.chance(0.5);
    g.push_back({rng.between(0, 60), alt_first ? "up Alt" : "up Ctrl"});
    g.push_back({rng.between(0, 40), alt_first ? "up Ctrl" : "up Alt"});
}

void pad_gesture(Gesture& g, Rng& rng) {
    const bool stroke = rng.chance(0.5);
    if (stroke) g.push_back({0, "button down"});
    const int moves = rng.between(1, 8);
    for (int i = 0; i < moves; ++i) {
        // Nine times in ten x is between 33 and 672, two neighbouring values for each of 320
        // columns; y likewise runs from 33 to 432 for 200 rows. The rest range more widely and can
        // fall outside that area on either side.
        const int x = rng.chance(0.9) ? 33 + 2 * rng.between(0, 319) + rng.between(0, 1) : rng.between(0, 1000);
        const int y = rng.chance(0.9) ? 33 + 2 * rng.between(0, 199) + rng.between(0, 1) : rng.between(0, 700);
        g.push_back({i == 0 ? 0 : rng.between(20, 120), "pad " + std::to_string(x) + " " + std::to_string(y)});
    }
    // The button went down before the first move, so a stroke covers all the moves.
    if (stroke) g.push_back({rng.between(20, 200), "button up"});
    // Otherwise the pad keeps its last position, and later gestures run with it still there.
    if (rng.chance(0.4)) g.push_back({rng.between(0, 100), "pad off"});
}

void stick_gesture(Gesture& g, Rng& rng) {
    // Mostly the ends, the middle and points between them; the other draws go up to 400, beyond
    // the largest of the listed values.
    const int x = rng.chance(0.8) ? one_of(rng, {0, 30, 128, 220, 255}) : rng.between(0, 400);
    const int y = rng.chance(0.8) ? one_of(rng, {0, 30, 128, 220, 255}) : rng.between(0, 400);
    const bool button = rng.chance(0.3);
    g.push_back({0, "stick " + std::to_string(x) + " " + std::to_string(y)});
    if (button) g.push_back({rng.between(0, 200), "button down"});
    // The stick goes back to the middle before the gesture ends, or it would go on steering
    // through those that follow. A pressed button is let go only after that.
    g.push_back({rng.between(50, 1200), "stick 128 128"});
    if (button) g.push_back({rng.between(0, 200), "button up"});
}

void button_click(Gesture& g, Rng& rng) {
    g.push_back({0, "button down"});
    g.push_back({rng.between(60, 250), "button up"});
}

void device_gesture(Gesture& g, const SessionKind& kind, Rng& rng) {
    // Mostly the device the program is set up for; now and then the other one.
    const bool other = rng.chance(0.1);
    switch (kind.device) {
    case frontend::PointingDevice::pad: other ? stick_gesture(g, rng) : pad_gesture(g, rng); break;
    case frontend::PointingDevice::joystick: other ? pad_gesture(g, rng) : stick_gesture(g, rng); break;
    // With no device set up there is no "other" one: half the gestures use the pad, half only
    // click. The draw for `other` is made all the same.
    case frontend::PointingDevice::keyboard: rng.chance(0.5) ? pad_gesture(g, rng) : button_click(g, rng); break;
    }
}

void file_name(Gesture& g, Rng& rng) {
    std::string name;
    if (rng.chance(0.85)) {
        name = one_of(rng, FILE_NAMES);
    } else {
        // A length of 0 types nothing and leaves just the closing key; the longer ones exceed the
        // eight characters of a DOS name.
        const int length = rng.between(0, 13);
        for (int i = 0; i < length; ++i) name += PRINTABLE[rng.below(static_cast<std::uint32_t>(PRINTABLE.size()))];
    }
    type_text(g, name, rng);
    // Removes the last character typed, so the name entered may be none of the list.
    if (!name.empty() && rng.chance(0.15)) tap(g, "Backspace", rng.between(0, 80));
    if (rng.chance(0.08)) tap(g, "Esc", rng.between(0, 80));
    else tap(g, "Enter", rng.between(0, 80));
}

void command_line(Gesture& g, Rng& rng) {
    type_text(g, one_of(rng, PROMPT_LINES), rng);
    tap(g, "Enter", rng.between(0, 80));
}

// The prefixes are tested first, then whole codes. "t:" uses only the one character after it,
// while "k:" and "S:" pass on the rest as a key's name.
Gesture make_gesture(std::string_view code, const SessionKind& kind, Rng& rng) {
    Gesture g;
    if (code.starts_with("t:")) g.push_back({0, type_line(code[2])});
    else if (code.starts_with("k:")) tap(g, code.substr(2));
    else if (code.starts_with("S:")) {
        // The tapped key goes down and up while Shift is held, and Shift stays down at least 30 ms
        // longer.
        g.push_back({0, "down Shift"});
        tap(g, code.substr(2), rng.between(0, 60));
        g.push_back({rng.between(30, 120), "up Shift"});
    } else if (code == "h") {
        hold(g, one_of(rng, DIRECTION_KEYS), rng.chance(0.2) ? rng.between(10, 60) : rng.between(60, 1500));
    } else if (code == "h2") {
        // Drawn separately, so both may be the same key, which then goes down twice and up twice.
        // Otherwise the two overlap: the first is let go while the second is still held.
        const std::string_view first = one_of(rng, DIRECTION_KEYS), second = one_of(rng, DIRECTION_KEYS);
        g.push_back({0, "down " + std::string(first)});
        g.push_back({rng.between(20, 400), "down " + std::string(second)});
        g.push_back({rng.between(20, 400), "up " + std::string(first)});
        g.push_back({rng.between(20, 400), "up " + std::string(second)});
    } else if (code == "s") {
        hold(g, "Space", rng.between(60, 300));
    } else if (code == "sd") {
        // Space stays down for the whole time the direction key is held, and for 20 to 200 ms
        // after.
        g.push_back({0, "down Space"});
        hold(g, one_of(rng, DIRECTION_KEYS), rng.between(60, 800));
        g.push_back({rng.between(20, 200), "up Space"});
    } else if (code == "H") {
        hot_key(g, rng);
    } else if (code == "D") {
        g.push_back({0, "down Ctrl"});
        g.push_back({rng.between(0, 40), "down Alt"});
        tap(g, "Del", rng.between(0, 40));
        g.push_back({rng.between(0, 40), "up Alt"});
        g.push_back({rng.between(0, 40), "up Ctrl"});
    } else if (code == "n") {
        file_name(g, rng);
    } else if (code == "c") {
        command_line(g, rng);
    } else if (code == "device") {
        device_gesture(g, kind, rng);
    } else if (code == "printable") {
        g.push_back({0, type_line(PRINTABLE[rng.below(static_cast<std::uint32_t>(PRINTABLE.size()))])});
    } else {
        // This is where "r" arrives, but so does any code not spelled out above: a misspelt code
        // in a table becomes a random key, not an error.
        tap(g, one_of(rng, ANY_KEYS));
    }
    return g;
}

}  // namespace

// The state moves on by an odd constant and wraps at 64 bits, so it takes every value once before
// it repeats. The shifts and multiplications only mix the result and are not stored back.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

SessionKind pick_session_kind(Rng& rng) {
    // Stand-alone most often; resident with and without the form buffer; the
    // tails that look resident but are not.
    constexpr std::string_view TAILS[] = {"", "", "", "/b", "/b", "/B", "/x", " /b", "/X"};
    constexpr frontend::PointingDevice DEVICES[] = {frontend::PointingDevice::keyboard,
                                                    frontend::PointingDevice::joystick, frontend::PointingDevice::pad};
    // Values in braces are evaluated from left to right, so the tail is drawn before the device;
    // swapping them would change what a seed gives.
    return {std::string(one_of(rng, TAILS)), one_of(rng, DEVICES)};
}

Gesture next_gesture(Screen screen, const SessionKind& kind, Rng& rng) {
    // The choice is drawn before make_gesture starts, so the draws for its details come after it.
    // `screen` has to be a value below SCREEN_COUNT, as the index is not checked.
    return make_gesture(pick(CHOICES[static_cast<std::size_t>(screen)], rng), kind, rng);
}

// Six pauses in ten are short, three medium and one long. With the middle of each range (85, 375
// and 1800 ms) the average is about 340 ms, more than half of it from the rare long ones.
int gap_ms(Rng& rng) {
    const std::uint32_t roll = rng.below(10);
    if (roll < 6) return rng.between(20, 150);
    if (roll < 9) return rng.between(150, 600);
    return rng.between(600, 3000);
}

}  // namespace monkey
