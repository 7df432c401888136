// When ending the run may lose work: after any key, click or stroke since the
// picture was last saved whole or loaded, and not before the first. The
// program's own saves and loads, through the virtual DOS's reports of the
// files it is done with, keep the picture: a save, a save over a file (written
// beside it, then renamed), Load Picture; Form Load and a failed save do not.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/headless/headless_host.h"
#include "frontend/programs.h"
#include "frontend/session.h"
#include "frontend/unsaved_work.h"
#include "support/scan_codes.h"
#include "support/scripted_program.h"
#include "support/test_folder.h"

namespace {

using frontend::UnsavedWork;
using Input = UnsavedWork::Input;
namespace scan = testing_support::scan;

const std::string NOTHING_SAVED = "Quit Chromatoscribe? No picture was saved in this run: the picture on the screen will be lost.";

TEST(UnsavedWork, NothingIsLostBeforeTheFirstKeyClickOrStroke) {
    UnsavedWork work;
    EXPECT_FALSE(work.may_be_lost());
    // The mouse moved without its button, a button let go, Shift, Ctrl, Alt
    // and the locks pressed: nothing drawn.
    work.input(Input::moved);
    work.input(Input::button_up);
    for (std::uint8_t modifier : {scan::LEFT_SHIFT, scan::RIGHT_SHIFT, scan::CTRL, scan::ALT, scan::CAPS_LOCK,
                                  scan::NUM_LOCK, scan::SCROLL_LOCK})
        work.key_pressed(modifier);
    EXPECT_FALSE(work.may_be_lost());
    UnsavedWork key, click;
    key.key_pressed(scan::A);
    click.input(Input::button_down);
    click.input(Input::button_up);
    for (const UnsavedWork* worked : {&key, &click}) {
        EXPECT_TRUE(worked->may_be_lost());
        EXPECT_EQ(worked->question(), NOTHING_SAVED);
    }
}

TEST(UnsavedWork, AStrokeIsAMoveWithTheButtonHeldAndAMacrosEventsCountAsAPersons) {
    UnsavedWork work;
    frontend::ScriptEvent pad;
    pad.kind = frontend::ScriptEvent::Kind::pad;
    frontend::ScriptEvent button_down = pad, key_up = pad;
    button_down.kind = frontend::ScriptEvent::Kind::button_down;
    key_up.kind = frontend::ScriptEvent::Kind::key_up;
    work.script_event(pad);
    work.script_event(key_up);
    EXPECT_FALSE(work.may_be_lost());
    work.script_event(button_down);
    EXPECT_TRUE(work.may_be_lost());
}

// A headless run of the program whose virtual DOS reports to an UnsavedWork.
class ReportingHost : public frontend::HeadlessHost {
public:
    ReportingHost(frontend::Script script, UnsavedWork& work) : HeadlessHost(std::move(script)), work_(work) {}
    void file_done(machine::Machine& machine, const machine::FileDone& done) override { work_.file_done(machine, done); }

private:
    UnsavedWork& work_;
};

class ProgramFilesTest : public ::testing::Test {
protected:
    // Something was drawn, then the program runs the script.
    void run_after_work(const std::string& script_text) {
        work.key_pressed(0x1E);
        std::istringstream in(testing_support::from_the_menu(script_text));
        frontend::Options options = frontend::parse_command_line({"--headless", "--drive", "A=" + folder.path().string()});
        ReportingHost host(frontend::parse_script(in, "test"), work);
        frontend::Session session(host, options, frontend::programs_for(options));
        host.attach(session);
        session.run();
    }

    testing_support::TestFolder folder;
    UnsavedWork work;
};

TEST_F(ProgramFilesTest, SavingThePictureKeepsItUnderItsName) {
    run_after_work(testing_support::io_with_new_name("type s", "sunset"));
    EXPECT_FALSE(work.may_be_lost());
    work.key_pressed(0x1E);
    EXPECT_EQ(work.question(), "Quit Chromatoscribe? What was done since SUNSET.BSV was saved will be lost.");
}

TEST_F(ProgramFilesTest, SavingOverAFileKeepsThePictureUnderTheFilesName) {
    run_after_work(testing_support::io_with_new_name("type s", "sunset"));
    run_after_work(testing_support::io_with_new_name("type s", "sunset", "type y\nwait 300ms\n"));
    EXPECT_FALSE(work.may_be_lost());
    EXPECT_EQ(work.question(), "Quit Chromatoscribe? What was done since SUNSET.BSV was saved will be lost.");
}

TEST_F(ProgramFilesTest, LoadingAPictureKeepsItAndAFormOrAFailedSaveDoesNot) {
    run_after_work(testing_support::io_with_new_name("type s", "sunset"));
    run_after_work(testing_support::io_with_new_name("type l", "sunset"));
    EXPECT_FALSE(work.may_be_lost());
    EXPECT_EQ(work.question(), "Quit Chromatoscribe? What was done since SUNSET.BSV was loaded will be lost.");

    run_after_work(testing_support::io_with_new_name("type /", "sunset"));
    EXPECT_TRUE(work.may_be_lost()) << "Form Load leaves the picture as it was";
    std::filesystem::create_directory(folder.path() / "FULL.BSV");  // a folder where the file would go
    run_after_work(testing_support::io_with_new_name("type s", "full"));
    EXPECT_TRUE(work.may_be_lost()) << "a save that failed";
    EXPECT_EQ(work.question(), "Quit Chromatoscribe? What was done since SUNSET.BSV was loaded will be lost.");
}

}  // namespace
