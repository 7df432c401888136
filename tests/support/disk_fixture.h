#pragma once
// A PC in text mode, as the menu leaves it, whose drive A is a folder of the
// test's own, removed afterwards; the editor's record buffer is DOS's transfer
// area, as take-over makes it. DOS can be told to refuse a service, so that a
// full disk or a failing close can be met without filling a real disk.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control/continuation.h"
#include "platform/memory.h"
#include "platform/pc.h"
#include "support/text_mode_fixture.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

class DiskTest : public TextModeTest {
protected:
    DiskTest();
    ~DiskTest() override;

    // Drive A and the 8-character name (blank-padded) in the editor's file control block.
    void name_file(const std::string& name);

    void write_host(const std::string& name, const Bytes& bytes);
    Bytes read_host(const std::string& name);
    bool host_has(const std::string& name) { return host_names().contains(name); }
    // The folder's names once DOS has done all it was asked: the host files
    // of its deletes go at its next call, which this makes.
    std::set<std::string> host_names();

    // Where the continuation that `operation` jumped to; nothing when it returned.
    static std::optional<chroma::Continuation> jump_of(const std::function<void()>& operation);

    // From its `nth` call on (1 is the first) up to its `last`, DOS answers
    // the function with `result` in AL and does nothing else.
    static constexpr int EVERY_LATER_CALL = 1 << 30;
    void refuse_dos_service(std::uint8_t function, int nth, std::uint8_t result, int last = EVERY_LATER_CALL);
    // DOS serves everything again, and the counts start afresh.
    void stop_refusing();
    // How many times a program called the function since the first refusal was set up.
    int dos_calls(std::uint8_t function) const;

    // Whether this DOS deletes (13h) and renames (17h) files: asked about a
    // name that is not on the disk, it says so (0xFF) instead of not knowing the call.
    bool dos_deletes_and_renames();

    template <class F>
    platform::FarPtr address_of(const F& field) {
        return platform::memory::address_of_field(ctx().state_address, state(), field);
    }

    std::filesystem::path root;
    std::filesystem::path folder;

private:
    explicit DiskTest(std::filesystem::path fresh_root);

    struct Refusal {
        std::uint8_t function;
        int nth;
        int last;
        std::uint8_t result;
    };
    std::vector<Refusal> refusals_;
    std::array<int, 256> calls_{};
    bool interposed_ = false;
};

}  // namespace testing_support
