#pragma once
// The layer table of src/README.md and the checks made against it: which
// folder may include which, and that no two of the program's headers share a
// file name. Read from files, so that a test can run them on the real source
// tree and on a small tree of its own.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers_test {

struct LayerTable {
    std::vector<std::string> order;                    // bottom to top
    std::map<std::string, std::set<std::string>> uses;  // what each may include besides itself
};

// The rows "| `name` | `used` `used` |" of a README. Throws std::runtime_error
// when there are none.
LayerTable read_layer_table(const std::filesystem::path& readme);

struct Finding {
    std::filesystem::path file;  // relative to the source root
    int line = 0;                // 0: the finding is about the file as a whole
    std::string what;
};

// A layer that uses a layer above it, or one the table does not name.
std::vector<std::string> order_faults(const LayerTable& table);

// Every `#include "..."` of the tree whose folder its file's layer may not include.
std::vector<Finding> forbidden_includes(const std::filesystem::path& source_root, const LayerTable& table);

// Headers of the given layers that share a file name, each named once per clash.
std::vector<Finding> repeated_header_names(const std::filesystem::path& source_root,
                                           const std::vector<std::string>& layers);

// The layers of the table that are the program's own: all but the machine,
// the platform, the virtual DOS's own programs, the frontends, the converter
// and main.cpp.
std::vector<std::string> program_layers(const LayerTable& table);

}  // namespace layers_test
