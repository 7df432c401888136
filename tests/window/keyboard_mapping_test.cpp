// The host keyboard as the PC's: SDL key events through the window's mapping
// reach the virtual keyboard as set-1 codes, and fill the BIOS's key buffer
// exactly as a script's `type` and `key` lines do.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <vector>

#include "frontend/headless/headless_host.h"
#include "frontend/options.h"
#include "frontend/sdl/keyboard_mapping.h"
#include "frontend/session.h"
#include "machine/bios/keyboard_services.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "support/test_host.h"

namespace {

using frontend::make_code_for;

// The pressed or released state follows from the type: SDL_KEYDOWN gives pressed, and another type
// gives released. The event starts zeroed, so a test that leaves out the symbol sends 0 there,
// which is enough where keys go by place.
SDL_Event key_event(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0, SDL_Keycode sym = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text_event(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts the text to the event's fixed array and ends it with a null. The text
    // itself must not be null, so type_on_layout checks that before it calls this.
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

// Empties the keyboard's output while reading it, so a second call returns only the codes that
// came since the first. The test of losing the keyboard depends on this.
std::vector<std::uint8_t> codes_sent(machine::Machine& m) {
    std::vector<std::uint8_t> codes;
    while (m.keyboard().has_output()) codes.push_back(m.keyboard().take_output());
    return codes;
}

struct KeyPlaceCase {
    SDL_Scancode scancode;
    std::uint8_t make_code;
};

TEST(KeyboardMapping, HostKeysGiveTheMakeCodeOfThePcKeyInTheirPlace) {
    // Several host keys share one code: both Ctrl keys give 0x1D, and Home and keypad 7 both give
    // 0x47. The table therefore cannot be turned round to find the host key from a code.
    const KeyPlaceCase cases[] = {
        {SDL_SCANCODE_A, 0x1E},         {SDL_SCANCODE_Z, 0x2C},          {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_1, 0x02},         {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_GRAVE, 0x29},     {SDL_SCANCODE_BACKSLASH, 0x2B},  {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},       {SDL_SCANCODE_SPACE, 0x39},      {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36},    {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_RCTRL, 0x1D},
        {SDL_SCANCODE_LALT, 0x38},      {SDL_SCANCODE_RALT, 0x38},       {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},       {SDL_SCANCODE_KP_7, 0x47},       {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_0, 0x52},      {SDL_SCANCODE_KP_PERIOD, 0x53},  {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_MINUS, 0x4A},  {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_HOME, 0x47},
        {SDL_SCANCODE_UP, 0x48},        {SDL_SCANCODE_PAGEUP, 0x49},     {SDL_SCANCODE_LEFT, 0x4B},
        {SDL_SCANCODE_RIGHT, 0x4D},     {SDL_SCANCODE_END, 0x4F},        {SDL_SCANCODE_DOWN, 0x50},
        {SDL_SCANCODE_PAGEDOWN, 0x51},  {SDL_SCANCODE_INSERT, 0x52},     {SDL_SCANCODE_DELETE, 0x53},
    };
    for (const KeyPlaceCase& c : cases) {
        auto make = make_code_for(c.scancode);
        // A fatal check, because the next line reads the optional's value, which must not happen
        // when it is empty.
        ASSERT_TRUE(make.has_value()) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(*make, c.make_code) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(KeyboardMapping, KeysTheWindowUsesOrThePcLacksGiveNothing) {
    for (SDL_Scancode scancode : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_LGUI, SDL_SCANCODE_APPLICATION})
        EXPECT_FALSE(make_code_for(scancode).has_value()) << SDL_GetScancodeName(scancode);
}

// Calls finish once after the whole batch, in the order SdlQueueHost::poll uses below, and then
// drains the codes. The result of take_keys_sent is not needed here. The mapping belongs to the
// caller, so keys still held down at the end of the list stay held in it for later calls.
std::vector<std::uint8_t> sent_through(frontend::KeyboardMapping& mapping, machine::Machine& m,
                                       const std::vector<SDL_Event>& events) {
    for (const SDL_Event& event : events) mapping.handle(event, m);
    mapping.finish(m);
    mapping.take_keys_sent();
    return codes_sent(m);
}

TEST(KeyboardMapping, SendsMakeAndBreakCodesAndDropsTheHostsRepeats) {
    testing_support::TestHost host;
    machine::Machine m(host);
    frontend::KeyboardMapping mapping(frontend::KeyMapping::place);
    const std::vector<SDL_Event> events{
        key_event(SDL_KEYDOWN, SDL_SCANCODE_Q), key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, KMOD_NONE, 1),
        key_event(SDL_KEYUP, SDL_SCANCODE_Q),
        // A release the PC never saw pressed (the Enter of Alt+Enter), and a key the PC lacks.
        key_event(SDL_KEYUP, SDL_SCANCODE_RETURN), key_event(SDL_KEYDOWN, SDL_SCANCODE_F12)};
    // Q's make code is 0x10 and its break code is 0x10 | 0x80 = 0x90. Five events go in and two
    // codes come out: the repeat, the lone release of Return and F12 add nothing.
    EXPECT_EQ(sent_through(mapping, m, events), (std::vector<std::uint8_t>{0x10, 0x90}));
}

TEST(KeyboardMapping, LosingTheKeyboardReleasesTheKeysThePcHolds) {
    testing_support::TestHost host;
    machine::Machine m(host);
    frontend::KeyboardMapping mapping(frontend::KeyMapping::place);
    // The returned make codes are dropped on purpose. The call presses both keys without releasing
    // them and empties the output, so that only what release_all sends is left to compare.
    sent_through(mapping, m, {key_event(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), key_event(SDL_KEYDOWN, SDL_SCANCODE_DOWN)});
    mapping.release_all(m);
    // The break codes are 0x1D | 0x80 = 0x9D for Ctrl and 0x50 | 0x80 = 0xD0 for Down.
    EXPECT_EQ(codes_sent(m), (std::vector<std::uint8_t>{0x9D, 0xD0}));
    EXPECT_FALSE(m.keyboard().is_down(0x1D));
    EXPECT_FALSE(m.keyboard().is_down(0x50));
}

// The same keys through SDL's event queue and through a script, into the BIOS's key buffer.
class KeyBufferTest : public ::testing::Test {
protected:
    // SDL_PushEvent and SDL_PollEvent need the events subsystem. Each test starts it afresh and
    // TearDown shuts it down, so events left in the queue do not reach the next test.
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }

    // A program that lets the keys arrive and ends without reading any.
    static void waits_then_ends(platform::Pc& pc) {
        // DOS starts a program with DS holding its PSP segment, which terminate needs at the end.
        std::uint16_t psp = platform::cpu::registers(pc).ds;
        // The keys must arrive within this pause. As the program reads none of them, they are
        // still in the BIOS's buffer when the test looks.
        platform::cpu::pause(pc, std::chrono::milliseconds(200));
        platform::dos::terminate(pc, psp);
    }

    // The stack begins at paragraph 0x10 and its pointer starts at 0x100 bytes, which is 0x10
    // paragraphs more, so its top meets the end of the 0x20 paragraphs loaded. Change these
    // numbers together.
    static platform::ProgramDefinition program() {
        platform::ProgramDefinition p;
        p.name = frontend::PROGRAM_NAME;
        p.load_paragraphs = 0x20;
        p.stack_segment = 0x10;
        p.stack_pointer = 0x100;
        p.routines = {{0, "entry", &waits_then_ends}};
        return p;
    }

    // Runs the script in a session of its own, so the buffer holds only this script's keys. The
    // session needs the host to be built, and the host is then attached to the session before the
    // run. The buffer is read after run returns, when the program has ended.
    std::vector<std::uint16_t> buffer_after_script(const std::string& text) {
        std::istringstream in(text);
        frontend::HeadlessHost host(frontend::parse_script(in, "keys"));
        frontend::Session session(host, options_, {program()});
        host.attach(session);
        session.run();
        return session.pc().bios().keyboard().queued();
    }

    // Feeds SDL's queue to the PC's keyboard wherever the machine could be interrupted.
    class SdlQueueHost : public testing_support::TestHost {
    public:
        explicit SdlQueueHost(frontend::KeyMapping keys) : mapping(keys) {}
        void poll(machine::Machine& m) override {
            SDL_Event event;
            while (SDL_PollEvent(&event)) mapping.handle(event, m);
            // Comes after the queue is drained, so that a key press and the text event behind it
            // have both been handled first.
            mapping.finish(m);
            mapping.take_keys_sent();
        }
        frontend::KeyboardMapping mapping;
    };

    // Queues the whole list before the run, and poll then hands it to the mapping while the
    // program waits. The session is new for each call, so two calls can be compared without keys
    // left over from the first.
    std::vector<std::uint16_t> buffer_after_sdl_events(const std::vector<SDL_Event>& events,
                                                       frontend::KeyMapping keys = frontend::KeyMapping::place) {
        SdlQueueHost host(keys);
        frontend::Session session(host, options_, {program()});
        // The loop copies each event because SDL_PushEvent takes a pointer to a non-const one. It
        // returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
        // an error.
        for (SDL_Event event : events) EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        session.run();
        return session.pc().bios().keyboard().queued();
    }

    // Both ways of feeding keys use the same options, so a difference between the buffers comes
    // from the host and its keys.
    frontend::Options options_ = frontend::parse_command_line({"--headless"});
};

void tap(std::vector<SDL_Event>& events, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    events.push_back(key_event(SDL_KEYDOWN, scancode, mod));
    events.push_back(key_event(SDL_KEYUP, scancode, mod));
}

// Shift is sent as a key of its own around the tap, since the PC learns of it from its make and
// break codes. The modifier on the tapped key is the host's view of the same Shift.
void tap_shifted(std::vector<SDL_Event>& events, SDL_Scancode scancode) {
    events.push_back(key_event(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
    tap(events, scancode, KMOD_LSHIFT);
    events.push_back(key_event(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
}

TEST_F(KeyBufferTest, SdlKeyEventsFillTheBiosBufferAsTheScriptsTypeAndKeyLinesDo) {
    std::vector<SDL_Event> events;
    tap(events, SDL_SCANCODE_A);
    tap(events, SDL_SCANCODE_Z);
    tap_shifted(events, SDL_SCANCODE_B);
    tap(events, SDL_SCANCODE_3);
    tap(events, SDL_SCANCODE_0);
    tap_shifted(events, SDL_SCANCODE_1);
    tap(events, SDL_SCANCODE_F1);
    tap(events, SDL_SCANCODE_UP);
    tap(events, SDL_SCANCODE_LEFT);
    tap(events, SDL_SCANCODE_HOME);
    // With Num Lock off, keypad 3 is PgDn, so it is matched by the script's `key PgDn` and by
    // 0x5100 below.
    tap(events, SDL_SCANCODE_KP_3);
    tap(events, SDL_SCANCODE_RETURN);
    // The host's repeat of a held key is dropped: the PC's keyboard repeats by itself.
    events.push_back(key_event(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE, 1));

    std::vector<std::uint16_t> from_sdl = buffer_after_sdl_events(events);
    std::vector<std::uint16_t> from_script =
        buffer_after_script("type az\ntype B\ntype 30!\nkey F1\nkey Up\nkey Left\nkey Home\nkey PgDn\nkey Enter\n");

    EXPECT_EQ(from_sdl, from_script);
    // Each word has the scan code in its high byte and the character in its low byte: 0x1E61 is
    // code 0x1E with 'a' (0x61), and F1 has no character, so it is 0x3B00. Twelve taps give twelve
    // words, and the repeat adds none. The literal list also catches an error that both ways of
    // feeding keys would share.
    EXPECT_EQ(from_sdl, (std::vector<std::uint16_t>{0x1E61, 0x2C7A, 0x3042, 0x0433, 0x0B30, 0x0221, 0x3B00, 0x4800,
                                                    0x4B00, 0x4700, 0x5100, 0x1C0D}));
}

// A key of the layout at a place, the key symbol SDL gives it and the text it types (none: no text follows).
struct LayoutKey {
    SDL_Scancode place;
    SDL_Keycode symbol;
    const char* text;
    Uint16 mod = KMOD_NONE;
};

// Puts the text between the key's press and release, the order in which SDL reports typing. Shift
// goes down and up again for each shifted key, so the next key in the list starts without it.
void type_on_layout(std::vector<SDL_Event>& events, const LayoutKey& key) {
    // KMOD_SHIFT covers the left and right Shift bits, so either one counts, but the key pressed
    // for it is the left Shift.
    bool shifted = (key.mod & KMOD_SHIFT) != 0;
    if (shifted) events.push_back(key_event(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    events.push_back(key_event(SDL_KEYDOWN, key.place, key.mod, 0, key.symbol));
    if (key.text) events.push_back(text_event(key.text));
    events.push_back(key_event(SDL_KEYUP, key.place, key.mod, 0, key.symbol));
    if (shifted) events.push_back(key_event(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
}

TEST_F(KeyBufferTest, ByCharacterTheKeysOfAnyLayoutTypeTheCharactersTheLayoutGivesThem) {
    const LayoutKey keys[] = {
        {SDL_SCANCODE_RIGHTBRACKET, '+', "+"},           // German: + right of U
        {SDL_SCANCODE_NONUSHASH, '#', "#"},              // German: # left of Enter
        {SDL_SCANCODE_7, '7', "/", KMOD_LSHIFT},         // German: Shift 7 is /
        {SDL_SCANCODE_Y, 'z', "z"},                      // German: Z where the US Y is
        {SDL_SCANCODE_Q, 'a', "a"},                      // French: A where the US Q is
        {SDL_SCANCODE_A, 'q', "Q", KMOD_LSHIFT},         // French: a capital Q, the host's Shift kept
        {SDL_SCANCODE_1, '1', "1", KMOD_LSHIFT},         // French: Shift & is 1
        {SDL_SCANCODE_1, '1', "&"},                      // French: & unshifted
        {SDL_SCANCODE_LEFTBRACKET, '^', nullptr},        // a dead key, which types no text: its symbol
        {SDL_SCANCODE_SLASH, '-', "-"},                  // German: - where the US / is
    };
    std::vector<SDL_Event> events;
    for (const LayoutKey& key : keys) type_on_layout(events, key);
    // With the keys by place the same keys type what the US keys there type.
    std::vector<SDL_Event> by_place = events;

    // The script has one character for each row, in the table's order. Whole buffer words are
    // compared, scan codes too: the key at the US Y that types z must give 0x2C7A, as the script's
    // z does, and not a word with Y's own code.
    EXPECT_EQ(buffer_after_sdl_events(events, frontend::KeyMapping::character),
              buffer_after_script("type +#/zaQ1&^-\n"));
    // The same events, text events included, now give what a US keyboard has at those places: the
    // + key gives ], and Shift 7 gives &. The text events must add nothing here.
    EXPECT_EQ(buffer_after_sdl_events(by_place, frontend::KeyMapping::place),
              buffer_after_script("type ]\\&yqA!1[/\n"));
}

}  // namespace
