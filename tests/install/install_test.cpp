// The installation as a packager stages it (DESTDIR, prefix /usr) and as a
// desktop reads it: every file in its place, the manual pages rendered by man,
// the desktop entry accepted by desktop-file-validate, picture files known by
// the shared MIME database, the thumbnailer's command, and the AppStream
// metadata accepted by appstreamcli; and the Debian package's version.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/options.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

// The result of one shell command. A status of -1 means that the shell itself did not end by a
// normal exit, so it can be mistaken for no real exit code, which lies between 0 and 255.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the bytes as they are, with no change to line ends. A file that cannot be opened gives an
// empty string and no error, so a missing file shows up in the comparison the caller makes.
std::string text_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a shell command line, its output and errors kept apart in `folder`.
Outcome run(const std::string& command, const fs::path& folder) {
    // The two names are fixed, so each call overwrites the files of the call before. Both are read
    // into the Outcome before the function returns, so earlier results stay valid. The folder must
    // already exist.
    const fs::path out = folder / "command.out", err = folder / "command.err";
    // The parentheses put the whole command, with variables set in front of it, under the
    // redirections. With /dev/null as input, a tool that reads its input gets an end of file
    // instead of waiting.
    const std::string line = "( " + command + " ) </dev/null >" + out.string() + " 2>" + err.string();
    const int status = std::system(line.c_str());
    // std::system gives a wait status, not the exit code, so the code has to be taken out of it.
    // WEXITSTATUS means something only when WIFEXITED is true.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(out), text_of(err)};
}

// `command -v` looks the name up without running it. The tests use this to skip a check whose tool
// the machine lacks, instead of failing.
bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The manual pages of the source tree, by file name.
std::vector<std::string> manual_pages() {
    std::vector<std::string> pages;
    // The pages are taken from the folder and not from a list here, so a page added to doc/man is
    // expected in the installation without a change to the tests.
    for (const auto& entry : fs::directory_iterator(fs::path(CHROMA_SOURCE_DIR) / "doc/man"))
        if (entry.path().extension() == ".1") pages.push_back(entry.path().filename().string());
    // A directory iterator promises no order; sorting makes the loops over the pages run, and
    // report, in the same order everywhere.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The value of KEY in a key file's lines "KEY=VALUE".
std::string value_of(const std::string& key_file, const std::string& key) {
    std::istringstream lines(key_file);
    // The key has to stand at the start of the line with "=" right behind it, so asking for Exec
    // passes over a line "TryExec=...". The first match wins, whatever group it stands in.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    // A missing key gives the same empty string as a key with an empty value.
    return {};
}

// The width and height a PNG file's header gives.
std::pair<int, int> png_size(const fs::path& file) {
    const std::string bytes = text_of(file);
    // 24 bytes are the 8 of the signature, 8 for the length and type of the first chunk, and 4
    // each for width and height. Anything else, a missing file included, gives {0, 0}, which no
    // valid PNG has.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        int value = 0;
        // PNG numbers have their highest byte first: the bytes 0, 0, 1, 0 give 1 * 256 + 0 = 256.
        // The cast keeps bytes from 0x80 up from counting as negative where char is signed.
        for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// A picture file as the program writes it: the BSAVE header, the frame buffer
// with a few points set, background and palette in the gap, filler to 127 records.
void write_picture(const fs::path& file) {
    // Written as a list of characters because a string made from a literal would end at the first
    // zero byte. The last two bytes, 0x40 and 0x3F, are the data length 0x3F40, low byte first,
    // and match the resize below.
    std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\x40', '\x3F'};
    bytes.resize(7 + 0x3F40, '\0');
    // Sets every seventh of the first 0x1F40 (8000) data bytes, so that the picture is not blank.
    // Starting at 7 leaves the header alone.
    for (std::size_t i = 7; i < 7 + 0x1F40; i += 7) bytes[i] = '\x1B';
    bytes[7 + 0x1F40] = 1;
    bytes[7 + 0x1F41] = 0;
    // 127 * 128 is 16256 bytes. Header and data make 7 + 16192 = 16199, so 57 zero bytes are
    // added.
    bytes.resize(127 * 128, '\0');
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // command reads it.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Set by the build. As a constant tested at run time, and not an #if, it keeps the code for both
// cases compiled.
const bool CONVERTER_BUILT = CHROMA_CONVERTER;

// Each test installs the build tree afresh into a folder of its own.
class Installation : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps GoogleTest from running the test's body, so the tests can
    // count on a finished installation.
    void SetUp() override {
        // DESTDIR goes in front of the prefix, so the files land in stage/usr and the machine's
        // own /usr is not touched. The macros are string literals that join with their neighbours.
        const Outcome installing = run("DESTDIR=" + stage().string() + " " CHROMA_CMAKE " --install " CHROMA_BUILD_DIR
                                           " --prefix /usr",
                                       folder_.path());
        ASSERT_EQ(installing.status, 0) << installing.out << installing.err;
    }

    // A folder below the scratch folder, so that the command output and the pictures the tests
    // write there stay out of the tree whose files are compared.
    fs::path stage() const { return folder_.path() / "stage"; }
    fs::path usr() const { return stage() / "usr"; }
    fs::path share() const { return usr() / "share"; }
    const fs::path& scratch() const { return folder_.path(); }

    // Takes the type from the installed XML, so that the thumbnailer and the AppStream metadata
    // are held against what the MIME package really declares. Without a match it gives an empty
    // string. The text needs a name of its own because the match points into it.
    std::string picture_type() const {
        std::smatch found;
        const std::string xml = text_of(share() / "mime/packages/chromatoscribe.xml");
        return std::regex_search(xml, found, std::regex("<mime-type type=\"([^\"]+)\"")) ? found[1].str() : "";
    }

private:
    testing_support::TestFolder folder_;
};

// The two sets are compared whole, so a file too many fails the test just as a missing one does.
TEST_F(Installation, PutsEveryFileInItsPlaceAndNothingElse) {
    std::set<std::string> expected = {
        "usr/bin/chromatoscribe",
        "usr/share/applications/chromatoscribe.desktop",
        "usr/share/icons/hicolor/scalable/apps/chromatoscribe.svg",
        "usr/share/icons/hicolor/48x48/apps/chromatoscribe.png",
        "usr/share/icons/hicolor/256x256/apps/chromatoscribe.png",
        "usr/share/mime/packages/chromatoscribe.xml",
        "usr/share/thumbnailers/chromatoscribe.thumbnailer",
        "usr/share/metainfo/org.chromatoscribe.Chromatoscribe.metainfo.xml",
    };
    if (CONVERTER_BUILT) expected.insert("usr/bin/chromatoscribe-convert");
    for (const std::string& page : manual_pages()) expected.insert("usr/share/man/man1/" + page);
    // The pages expected come from the source folder, so a main page lost there would be missing
    // from both sets and go unnoticed without this line.
    ASSERT_TRUE(expected.contains("usr/share/man/man1/chromatoscribe.1"));

    std::set<std::string> found;
    // Folders are passed over, so an empty one does not count. Paths are made relative to the
    // stage to match the form "usr/bin/...".
    for (const auto& entry : fs::recursive_directory_iterator(stage()))
        if (!entry.is_directory()) found.insert(fs::relative(entry.path(), stage()).string());
    EXPECT_EQ(found, expected);

    for (const char* program : {"chromatoscribe", "chromatoscribe-convert"}) {
        if (!expected.contains(std::string("usr/bin/") + program)) continue;
        // Looks at the execute bit for users who are neither the owner nor in the group, since an
        // ordinary user runs a program that root has installed.
        EXPECT_NE(fs::status(usr() / "bin" / program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
    }
    for (const std::string& page : manual_pages())
        EXPECT_EQ(text_of(share() / "man/man1" / page), text_of(fs::path(CHROMA_SOURCE_DIR) / "doc/man" / page)) << page;
}

TEST_F(Installation, TheIconIsAScalableDrawingAndPngsOfTheirSizes) {
    const fs::path icons = share() / "icons/hicolor";
    EXPECT_EQ(png_size(icons / "48x48/apps/chromatoscribe.png"), std::make_pair(48, 48));
    EXPECT_EQ(png_size(icons / "256x256/apps/chromatoscribe.png"), std::make_pair(256, 256));
    const std::string svg = text_of(icons / "scalable/apps/chromatoscribe.svg");
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos);
    // Skipping leaves the test here, so the checks that need no tool come first; a failure among
    // them still counts.
    if (!installed("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    const Outcome check = run("xmllint --noout " + (icons / "scalable/apps/chromatoscribe.svg").string(), scratch());
    EXPECT_EQ(check.status, 0) << check.err;
}

TEST_F(Installation, TheInstalledProgramsTellTheirVersion) {
    for (const std::string program : {"chromatoscribe", "chromatoscribe-convert"}) {
        if (program == "chromatoscribe-convert" && !CONVERTER_BUILT) continue;
        const Outcome told = run((usr() / "bin" / program).string() + " --version", scratch());
        EXPECT_EQ(told.status, 0) << program;
        // The whole output is compared, so an extra line or another program's name fails as well.
        EXPECT_EQ(told.out, program + " " CHROMA_VERSION "\n");
    }
}

TEST_F(Installation, ManRendersEveryManualPageWithoutAWarning) {
    if (!installed("man") || !installed("groff")) GTEST_SKIP() << "man or groff is not installed";
    for (const std::string& page : manual_pages()) {
        const fs::path file = share() / "man/man1" / page;
        // Locale and width are fixed so that the output does not depend on the user's settings.
        // With -l, man takes the argument as a file and does not search the machine's own manuals.
        // Warnings go to the error output, which has to stay empty.
        const Outcome shown = run("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + file.string(), scratch());
        EXPECT_EQ(shown.status, 0) << page;
        EXPECT_EQ(shown.err, "") << page;
        EXPECT_NE(shown.out.find("NAME"), std::string::npos) << page;
        EXPECT_NE(shown.out.find("SYNOPSIS"), std::string::npos) << page;
        // groff run directly with -ww turns on all its warnings, and -z drops the formatted page,
        // so only complaints are left.
        const Outcome checked = run("LC_ALL=C.UTF-8 groff -ww -z -man " + file.string(), scratch());
        EXPECT_EQ(checked.status, 0) << page;
        EXPECT_EQ(checked.err, "") << page;
    }
}

TEST_F(Installation, TheProgramsManualPageNamesEveryOptionAndEveryScriptLine) {
    if (!installed("man")) GTEST_SKIP() << "man is not installed";
    // The wide page keeps phrases such as "clock YYYY-MM-DD HH:MM:SS" from being broken over two
    // lines, where the search below would miss them.
    const Outcome shown = run("LC_ALL=C.UTF-8 MANWIDTH=200 man -l " + (share() / "man/man1/chromatoscribe.1").string(), scratch());
    ASSERT_EQ(shown.status, 0);
    const std::string usage = frontend::usage_text();
    // An option counts only at the start or after white space, so dashes inside a word are not
    // taken. The second group is the bare name: from " --name=VALUE" it takes "--name".
    const std::regex option("(^|\\s)(--[a-z-]+)");
    int options = 0;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
        ++options;
        EXPECT_NE(shown.out.find((*it)[2].str()), std::string::npos) << (*it)[2].str();
    }
    // If the usage text changed so that the pattern matched nothing, the loop above would pass
    // without checking anything; this count prevents that.
    EXPECT_GT(options, 10) << "the options are read from --help";
    for (const char* line : {"type TEXT", "key NAME", "down NAME", "up NAME", "wait DURATION", "pad X Y", "pad off",
                             "stick X Y", "button down|up", "clock YYYY-MM-DD HH:MM:SS", "screenshot FILE",
                             "dump-vram FILE", "dump-text FILE"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line;
    // A section name must fill a line of its own, hence the line ends around it; a mention in
    // running text is not enough.
    for (const char* section : {"COMMAND TAIL", "RESIDENT MODE", "THE MAIN MENU", "DIALOGS", "THE EDIT SCREEN", "SCRIPTS",
                                "FILES", "ENVIRONMENT", "EXIT STATUS"})
        EXPECT_NE(shown.out.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    EXPECT_NE(text_of(share() / "man/man1/chromatoscribe.1").find("\"chromatoscribe " CHROMA_VERSION "\""), std::string::npos)
        << "the page's header names the version the program tells";
}

TEST_F(Installation, DesktopFileValidateAcceptsTheEntry) {
    const fs::path entry = share() / "applications/chromatoscribe.desktop";
    const std::string text = text_of(entry);
    // The program takes no file to open, so the entry names none (no %f) and claims no type.
    EXPECT_EQ(value_of(text, "Exec"), "chromatoscribe");
    EXPECT_EQ(value_of(text, "MimeType"), "");
    EXPECT_EQ(value_of(text, "Icon"), "chromatoscribe");
    EXPECT_EQ(value_of(text, "Terminal"), "false");
    EXPECT_EQ(value_of(text, "Categories"), "Graphics;2DGraphics;RasterGraphics;");
    if (!installed("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    const Outcome check = run("desktop-file-validate " + entry.string(), scratch());
    EXPECT_EQ(check.status, 0);
    // The validator can print a warning or hint and still exit with 0, so its output must be empty
    // too.
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(Installation, TheMimeDatabaseKnowsPicturesByNameAndByTheirFirstBytes) {
    ASSERT_EQ(picture_type(), "image/x-chromatoscribe-picture");
    if (installed("xmllint")) {
        const Outcome check = run("xmllint --noout " + (share() / "mime/packages/chromatoscribe.xml").string(), scratch());
        EXPECT_EQ(check.status, 0) << check.err;
    }
    if (!installed("update-mime-database")) GTEST_SKIP() << "shared-mime-info is not installed";
    // Builds the database inside the staged mime folder, leaving the machine's own alone. Both
    // globs2 and the lookups by gio below depend on this step.
    const Outcome update = run("update-mime-database " + (share() / "mime").string(), scratch());
    ASSERT_EQ(update.status, 0) << update.err;
    const std::string globs = text_of(share() / "mime/globs2");
    // A globs2 line is weight, type, pattern and flags; "cs" marks a case-sensitive pattern, which
    // is why lower and upper case need a line each.
    EXPECT_NE(globs.find("50:" + picture_type() + ":*.bsv:cs\n"), std::string::npos) << globs;
    EXPECT_NE(globs.find("50:" + picture_type() + ":*.BSV:cs\n"), std::string::npos) << globs;

    if (!installed("gio")) GTEST_SKIP() << "gio is not installed to look a file's type up";
    write_picture(scratch() / "PICTURE.BSV");
    write_picture(scratch() / "picture.bsv");
    write_picture(scratch() / "picture.dat");
    // 200 zero bytes do not begin with the picture header, so only the name can give this file its
    // type.
    std::ofstream(scratch() / "empty.bsv", std::ios::binary) << std::string(200, '\0');
    std::ofstream(scratch() / "notes.Bsv") << "not a picture\n";
    struct Case {
        const char* file;
        bool picture;
    };
    const Case cases[] = {
        {"PICTURE.BSV", true},  // by name, upper case
        {"picture.bsv", true},  // by name, lower case
        {"picture.dat", true},  // by its first seven bytes
        {"empty.bsv", true},    // by name, whatever it holds
        {"notes.Bsv", false},   // the names are case-sensitive
    };
    fs::create_directories(scratch() / "no-user-data");
    for (const Case& c : cases) {
        // gio is shown only the staged database: XDG_DATA_DIRS names the staged share folder
        // alone, and the empty XDG_DATA_HOME keeps out types the user has added.
        const Outcome found = run("XDG_DATA_HOME=" + (scratch() / "no-user-data").string() + " XDG_DATA_DIRS=" +
                                      share().string() + " gio info -a standard::content-type " +
                                      (scratch() / c.file).string(),
                                  scratch());
        ASSERT_EQ(found.status, 0) << found.err;
        // Comparing two truth values lets one line check both the files that must be known and the
        // one that must not. The line end in the text sought keeps a longer type name from
        // matching.
        EXPECT_EQ(found.out.find("standard::content-type: " + picture_type() + "\n") != std::string::npos, c.picture)
            << c.file << ": " << found.out;
    }
}

TEST_F(Installation, TheThumbnailerEntryRunsTheConverterOnPictureFiles) {
    const std::string entry = text_of(share() / "thumbnailers/chromatoscribe.thumbnailer");
    EXPECT_EQ(entry.substr(0, entry.find('\n')), "[Thumbnailer Entry]");
    EXPECT_EQ(value_of(entry, "TryExec"), "chromatoscribe-convert");
    EXPECT_EQ(value_of(entry, "Exec"), "chromatoscribe-convert --thumbnail %s %i %o");
    EXPECT_EQ(value_of(entry, "MimeType"), picture_type() + ";");
}

TEST_F(Installation, TheThumbnailersCommandMakesAPictureIntoAPngNoLargerThanAsked) {
    if (!CONVERTER_BUILT) GTEST_SKIP() << "chromatoscribe-convert is not built";
    // The command as a file manager runs it, for a thumbnail of 128 pixels.
    write_picture(scratch() / "picture.bsv");
    std::string command = value_of(text_of(share() / "thumbnailers/chromatoscribe.thumbnailer"), "Exec");
    // Only the name at the front is exchanged for the staged program's path; otherwise the shell
    // would look for the converter on the PATH.
    command.replace(0, std::string("chromatoscribe-convert").size(), (usr() / "bin/chromatoscribe-convert").string());
    command = std::regex_replace(command, std::regex("%s"), "128");
    command = std::regex_replace(command, std::regex("%i"), (scratch() / "picture.bsv").string());
    command = std::regex_replace(command, std::regex("%o"), (scratch() / "thumbnail.png").string());
    const Outcome made = run(command, scratch());
    ASSERT_EQ(made.status, 0) << made.err;
    const auto [width, height] = png_size(scratch() / "thumbnail.png");
    // png_size gives 0 for a missing file or one that is no PNG, so these two lines also prove
    // that a PNG was written.
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_LE(std::max(width, height), 128);
}

TEST_F(Installation, TheAppStreamMetadataNamesTheReleaseTheEntryAndThePictureType) {
    const fs::path file = share() / "metainfo/org.chromatoscribe.Chromatoscribe.metainfo.xml";
    const std::string xml = text_of(file);
    // The elements are sought as plain text, so spacing and the order of attributes must match
    // exactly. The release stops after the opening quote of its date, so the date itself is left
    // open.
    for (const std::string& element : std::vector<std::string>{
             "<component type=\"desktop-application\">",
             "<id>org.chromatoscribe.Chromatoscribe</id>",
             "<metadata_license>CC0-1.0</metadata_license>",
             "<project_license>MIT</project_license>",
             "<launchable type=\"desktop-id\">chromatoscribe.desktop</launchable>",
             "<binary>chromatoscribe</binary>",
             "<mediatype>" + picture_type() + "</mediatype>",
             "<release version=\"" CHROMA_VERSION "\" date=\"",
         })
        EXPECT_NE(xml.find(element), std::string::npos) << element;
    EXPECT_TRUE(fs::exists(share() / "applications/chromatoscribe.desktop")) << "the launchable is installed";
    // The project has no public address yet: no web page, no screenshot.
    EXPECT_EQ(xml.find("<url"), std::string::npos);
    EXPECT_EQ(xml.find("<screenshot"), std::string::npos);
    if (!installed("appstreamcli")) GTEST_SKIP() << "appstream is not installed";
    // With --no-net the validator does not use the network, so the result does not depend on a
    // connection.
    const Outcome check = run("appstreamcli validate --no-net " + file.string(), scratch());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// The Debian package (debian/) is made with the version the programs tell.
TEST(DebianPackage, TheChangelogsLatestEntryIsTheProgramsVersion) {
    std::smatch found;
    const std::string changelog = text_of(fs::path(CHROMA_SOURCE_DIR) / "debian/changelog");
    // The search finds the topmost entry, and a Debian changelog has its newest entry at the top.
    // The group is all that stands between the parentheses: "chromatoscribe (1.2-1) unstable"
    // would give "1.2-1", and that whole text must equal the version.
    ASSERT_TRUE(std::regex_search(changelog, found, std::regex("^chromatoscribe \\(([^)]+)\\) ")));
    EXPECT_EQ(found[1].str(), CHROMA_VERSION);
}

}  // namespace
