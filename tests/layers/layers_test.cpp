// The program's layer order as src/README.md states it, held against every
// include of the source tree; and the checks themselves, shown failing on a
// small tree of their own.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "layer_rules.h"

namespace {

namespace fs = std::filesystem;
using layers_test::Finding;
using layers_test::LayerTable;

const fs::path SOURCE_ROOT = fs::path(CHROMA_SOURCE_DIR) / "src";

// Puts each finding on a line of its own as file, line and reason, for the message of a failed
// check.
std::string listed(const std::vector<Finding>& findings) {
    std::ostringstream out;
    for (const Finding& f : findings) out << "\n  " << f.file.string() << ':' << f.line << ": " << f.what;
    return out.str();
}

// A source tree written into a fresh folder, file by file.
class SourceTree {
public:
    // The folder is emptied first, because a run that was broken off may have left files that
    // would add findings.
    SourceTree() : root_(fs::path(::testing::TempDir()) / ("layers-" + unique_name())) {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~SourceTree() { fs::remove_all(root_); }

    // Makes the folders on the way to the file, so a test can name "state/pens.h" directly.
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text;
    }
    const fs::path& root() const { return root_; }

private:
    // Named after the running test, so tests run at the same time do not share a folder. A
    // SourceTree must therefore be made inside a test, where there is a current one, and a second
    // in the same test would empty the first.
    static std::string unique_name() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test->test_suite_name()) + "-" + test->name();
    }
    fs::path root_;
};

// Runs from bottom to top, as the reader expects. It has no row for `frontend`, which a test below
// uses to get a file of an unknown layer.
constexpr const char* SMALL_TABLE =
    "| layer | may include |\n"
    "|---|---|\n"
    "| `platform` | |\n"
    "| `state` | |\n"
    "| `raster` | `state` `platform` |\n"
    "| `modes` | `state` `raster` `platform` |\n";

TEST(LayerTable, EveryLayerOfTheProgramUsesOnlyLayersBelowIt) {
    LayerTable table = layers_test::read_layer_table(SOURCE_ROOT / "README.md");
    // front() and back() are valid here because read_layer_table throws rather than return an
    // empty table.
    EXPECT_EQ(table.order.front(), "machine");
    EXPECT_EQ(table.order.back(), "main.cpp");
    EXPECT_TRUE(table.uses.at("state").empty()) << "the plain data includes nothing of the program";
    // Compared with an empty list, and not just asked whether it is empty, so that a failure
    // prints the faults.
    EXPECT_EQ(layers_test::order_faults(table), std::vector<std::string>{});
}

// The layers that stand beside the program's own order, and all they may see:
// the file layouts only the plain data, the virtual DOS's programs the
// platform (as the program reaches the PC) and the layouts of the picture
// file SHOW shows; and the machine, which knows no program, nothing.
struct LayerRow {
    const char* layer;
    std::set<std::string> uses;
};
const auto LAYER_ROWS = std::to_array<LayerRow>({
    {"machine", {}},
    {"formats", {"state"}},
    {"dos_programs", {"platform", "state", "formats"}},
    {"convert", {"machine", "state", "formats"}},
});

TEST(LayerTable, TheMachineTheFormatsTheDosProgramsAndTheConverterSeeOnlyWhatTheirRowsSay) {
    LayerTable table = layers_test::read_layer_table(SOURCE_ROOT / "README.md");
    for (const LayerRow& row : LAYER_ROWS) {
        // Stops before at() would throw for a layer that has no row.
        ASSERT_TRUE(table.uses.count(row.layer)) << row.layer;
        // The sets must be equal, so a permission added to the README fails here until LAYER_ROWS
        // is changed as well.
        EXPECT_EQ(table.uses.at(row.layer), row.uses) << row.layer;
    }
    EXPECT_TRUE(table.uses.at("frontend").count("dos_programs")) << "the frontend installs the DOS programs";
}

TEST(LayerTable, ALayerThatUsesOneAboveItOrOneNotListedIsAFault) {
    SourceTree tree;
    tree.write("README.md",
               "| `state` | `raster` |\n"
               "| `raster` | `state` `files` |\n");
    LayerTable table = layers_test::read_layer_table(tree.root() / "README.md");
    // `state` is row 0 and uses `raster` in row 1, which is above it; `raster` may use `state` but
    // names `files`, which has no row. The extra parentheses keep the macro from splitting its
    // arguments at the commas inside the braces.
    EXPECT_EQ(layers_test::order_faults(table),
              (std::vector<std::string>{"state uses raster, which is not below it",
                                        "raster uses files, which is not in the table"}));
}

TEST(LayerTable, AReadmeWithoutATableIsRefused) {
    SourceTree tree;
    tree.write("README.md", "# src/\n\nNo table here.\n");
    EXPECT_THROW(layers_test::read_layer_table(tree.root() / "README.md"), std::runtime_error);
}

// Run on the real tree, this fails when a source file gains an include that its layer's row does
// not allow, and also when a new folder has no row.
TEST(Includes, EveryIncludeOfTheSourceTreeIsOneItsLayerMayMake) {
    LayerTable table = layers_test::read_layer_table(SOURCE_ROOT / "README.md");
    std::vector<Finding> findings = layers_test::forbidden_includes(SOURCE_ROOT, table);
    EXPECT_TRUE(findings.empty()) << listed(findings);
}

TEST(Includes, AForbiddenIncludeIsNamedWithItsFileAndLine) {
    SourceTree tree;
    tree.write("README.md", SMALL_TABLE);
    // Has no finding: an include in angle brackets is not looked at.
    tree.write("state/pens.h", "#pragma once\n#include <cstdint>\n");
    tree.write("raster/pen_record.h", "#pragma once\n#include \"state/pens.h\"\n#include \"platform/pc.h\"\n");
    // Allowed twice over: the first include stays in its own layer, and the second names no folder
    // and so counts as a neighbour.
    tree.write("raster/pen_record.cpp", "#include \"raster/pen_record.h\"\n#include \"neighbour.h\"\n");
    // Plain data reaching up into the raster engine, and the raster engine into the modes.
    tree.write("state/editor_state.h", "#pragma once\n\n#include \"state/pens.h\"\n#include \"raster/pen_record.h\"\n");
    // The blanks before and after the "#" show that such a line is still recognised; it is the
    // second line, which is the number expected below.
    tree.write("raster/brush.cpp", "#include \"raster/pen_record.h\"\n  #  include \"modes/edit_loop.h\"\n");
    tree.write("frontend/window.cpp", "#include \"state/pens.h\"\n");

    LayerTable table = layers_test::read_layer_table(tree.root() / "README.md");
    std::vector<Finding> findings = layers_test::forbidden_includes(tree.root(), table);
    // An ASSERT, because the lines below index three findings. They come sorted by path: frontend,
    // raster, state.
    ASSERT_EQ(findings.size(), 3u) << listed(findings);
    EXPECT_EQ(findings[0].file, fs::path("frontend/window.cpp"));
    EXPECT_EQ(findings[0].line, 0);
    EXPECT_EQ(findings[0].what, "its layer frontend is not in the table");
    EXPECT_EQ(findings[1].file, fs::path("raster/brush.cpp"));
    EXPECT_EQ(findings[1].line, 2);
    EXPECT_EQ(findings[1].what, "includes \"modes/edit_loop.h\": raster may not include modes");
    EXPECT_EQ(findings[2].file, fs::path("state/editor_state.h"));
    EXPECT_EQ(findings[2].line, 4);
    EXPECT_EQ(findings[2].what, "includes \"raster/pen_record.h\": state may not include raster");
}

TEST(Headers, NoTwoHeadersOfTheProgramShareAFileName) {
    LayerTable table = layers_test::read_layer_table(SOURCE_ROOT / "README.md");
    std::vector<std::string> program = layers_test::program_layers(table);
    // Pins both ends of the list, so that a table or a list of exceptions that drops these layers
    // does not make the check pass on fewer headers.
    EXPECT_EQ(program.front(), "state");
    EXPECT_EQ(program.back(), "startup");
    std::vector<Finding> findings = layers_test::repeated_header_names(SOURCE_ROOT, program);
    EXPECT_TRUE(findings.empty()) << listed(findings);
}

TEST(Headers, AHeaderNamedLikeOneOfAnotherLayerIsNamed) {
    SourceTree tree;
    tree.write("state/pen_record.h", "#pragma once\n");
    tree.write("raster/pen_record.h", "#pragma once\n");
    tree.write("raster/pen_record.cpp", "\n");
    tree.write("platform/pen_record.h", "#pragma once\n");
    // Of four files with the same stem only one is a finding: `state` comes first and sets the
    // name, the .cpp is no header, and `platform` is not among the layers given. `modes` has no
    // folder here and is passed over.
    std::vector<Finding> findings = layers_test::repeated_header_names(tree.root(), {"state", "raster", "modes"});
    ASSERT_EQ(findings.size(), 1u) << listed(findings);
    EXPECT_EQ(findings[0].file, fs::path("raster/pen_record.h"));
    EXPECT_EQ(findings[0].what, "has the file name of state/pen_record.h");
}

}  // namespace
