/*
 * Reads a table of layers from a README's Markdown and holds it against the text of a source
 * tree's `#include` lines, without compiling anything. read_layer_table comes first, since
 * order_faults, forbidden_includes and program_layers all work on the LayerTable it returns; the
 * names from program_layers can then be handed to repeated_header_names. The checks gather what
 * they find into lists instead of stopping at the first fault, so a caller can report everything
 * at once.
 */
#include "layer_rules.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace layers_test {

namespace fs = std::filesystem;

namespace {

// Spelled as in the table. A new row counts as the program's own unless its name is added here.
const std::set<std::string> NOT_THE_PROGRAM{"machine", "platform", "dos_programs", "frontend", "convert", "main.cpp"};

bool is_source(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The layer of a file: its first folder under the root, or the file itself at the root.
std::string layer_of(const fs::path& relative) { return relative.begin()->string(); }

// The paths are relative to the root, so that their first part is the layer. Sorting gives the
// findings a fixed order, which callers can rely on.
std::vector<fs::path> sources_under(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && is_source(entry.path())) files.push_back(fs::relative(entry.path(), root));
    std::sort(files.begin(), files.end());
    return files;
}

// A layer may include itself without its row saying so; a layer without a row may include nothing
// else.
bool may_include(const LayerTable& table, const std::string& from, const std::string& to) {
    if (from == to) return true;
    auto row = table.uses.find(from);
    return row != table.uses.end() && row->second.count(to) != 0;
}

}  // namespace

LayerTable read_layer_table(const fs::path& readme) {
    std::ifstream in(readme);
    if (!in) throw std::runtime_error("cannot read " + readme.string());
    // From "| `raster` | `state` `platform` |" this takes "raster" and the rest of the row, in
    // which the second pattern finds each name. The heading and the dashes have no name in
    // backquotes and do not match.
    static const std::regex row(R"(^\| `([a-z_.]+)` \|(.*)\|$)");
    static const std::regex used("`([a-z_.]+)`");
    LayerTable table;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        const std::string name = m[1];
        const std::string rest = m[2];
        table.order.push_back(name);
        // Makes the entry even when the row allows nothing, so every name in `order` has one and
        // order_faults can use at().
        auto& uses = table.uses[name];
        for (auto it = std::sregex_iterator(rest.begin(), rest.end(), used); it != std::sregex_iterator(); ++it)
            uses.insert((*it)[1]);
    }
    if (table.order.empty()) throw std::runtime_error(readme.string() + " has no layer table");
    return table;
}

std::vector<std::string> order_faults(const LayerTable& table) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < table.order.size(); ++i) {
        const std::string& name = table.order[i];
        for (const std::string& used : table.uses.at(name)) {
            auto at = std::find(table.order.begin(), table.order.end(), used);
            if (at == table.order.end())
                faults.push_back(name + " uses " + used + ", which is not in the table");
            else if (static_cast<std::size_t>(at - table.order.begin()) >= i)
                faults.push_back(name + " uses " + used + ", which is not below it");
        }
    }
    return faults;
}

std::vector<Finding> forbidden_includes(const fs::path& source_root, const LayerTable& table) {
    // Only includes in quotes match, with blanks allowed around the "#". The raw string needs its
    // own delimiter because the pattern itself contains )".
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Finding> findings;
    for (const fs::path& file : sources_under(source_root)) {
        const std::string from = layer_of(file);
        // One finding stands for the whole file, whose includes are then not looked at.
        if (!table.uses.count(from)) {
            findings.push_back({file, 0, "its layer " + from + " is not in the table"});
            continue;
        }
        std::ifstream in(source_root / file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include_line)) continue;
            const fs::path included = m[1].str();
            // A name without a folder is a neighbour in the same folder.
            if (!included.has_parent_path()) continue;
            const std::string to = layer_of(included);
            if (!may_include(table, from, to))
                findings.push_back({file, number, "includes \"" + included.string() + "\": " + from +
                                                      " may not include " + to});
        }
    }
    return findings;
}

std::vector<Finding> repeated_header_names(const fs::path& source_root, const std::vector<std::string>& layers) {
    std::map<std::string, fs::path> first_seen;
    std::vector<Finding> findings;
    for (const std::string& layer : layers) {
        // A table row can be a single file or have no folder in a small tree.
        if (!fs::is_directory(source_root / layer)) continue;
        for (const fs::path& file : sources_under(source_root / layer)) {
            if (file.extension() != ".h") continue;
            const fs::path header = fs::path(layer) / file;
            // emplace keeps the first header of a name, so later ones are all reported against
            // that one, and the order of `layers` decides which it is.
            auto [at, inserted] = first_seen.emplace(file.filename().string(), header);
            if (!inserted) findings.push_back({header, 0, "has the file name of " + at->second.string()});
        }
    }
    return findings;
}

std::vector<std::string> program_layers(const LayerTable& table) {
    std::vector<std::string> layers;
    for (const std::string& name : table.order)
        if (!NOT_THE_PROGRAM.count(name)) layers.push_back(name);
    return layers;
}

}  // namespace layers_test
