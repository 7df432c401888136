#pragma once
// The record a writer keeps of the temporary files it makes, so that when it
// is killed, or the host loses its power, a later run can tell them from
// anyone else's and remove them.
//
// A record is a small file of its own in the state folder ($XDG_STATE_HOME,
// else ~/.local/state, then chromatoscribe/temporaries), named after its
// process (process_mark.h) and a token of its own. It lists its temporaries,
// one a line, either by name (a name no one else would choose: whatever file
// has it is the writer's) or by name, device and inode (that very file, not
// another put under its name later). An addition reaches the disk before the
// file it names exists, so that it outlives a power cut; a record that lists
// nothing is removed.
//
// A record is acted on only once its process is gone, and then only for the
// files of the folder being cleaned that are still the ones it names:
// regular files, never links. Where there is no state folder nothing is
// recorded, and a temporary that a crash leaves stays where it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace machine::host_files {

// A file as the host knows it, whatever name it has been given since.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Of a regular file under that name (a link is not followed); none for anything else.
std::optional<FileIdentity> identity_of(const std::filesystem::path& file);

// Where records are kept; none where neither XDG_STATE_HOME nor HOME is set.
std::optional<std::filesystem::path> records_folder();

// Sixteen hexadecimal digits from the host's random source: a part of a name
// that no other writer comes to choose.
std::string fresh_token();

class TemporaryRecord {
public:
    TemporaryRecord();  // in records_folder()
    explicit TemporaryRecord(std::optional<std::filesystem::path> folder);
    // The files it still lists are its own writer's leftovers: they go, then the record.
    ~TemporaryRecord();
    TemporaryRecord(const TemporaryRecord&) = delete;
    TemporaryRecord& operator=(const TemporaryRecord&) = delete;

    // Any file that comes to have this name is the writer's.
    void add_name(const std::filesystem::path& file);
    // The file now under this name is the writer's, as long as it is that file.
    void add_file(const std::filesystem::path& file, FileIdentity identity);
    void drop(const std::filesystem::path& file);
    bool holds(const std::filesystem::path& file) const;

    // The record's own file, while it lists something.
    std::optional<std::filesystem::path> file() const;

private:
    struct Entry {
        std::filesystem::path path;
        std::optional<FileIdentity> identity;
    };
    friend void remove_stale_temporaries(const std::filesystem::path&, const std::filesystem::path&);
    static std::vector<Entry> read_entries(const std::filesystem::path& record);
    static bool write_entries(const std::filesystem::path& record, const std::vector<Entry>& entries, bool durable);
    static void remove_if_still_there(const Entry& entry);

    void add(Entry entry);
    void save(bool durable);

    std::optional<std::filesystem::path> folder_;
    std::string name_;
    std::vector<Entry> entries_;
    bool written_ = false;
};

// Removes, of the records whose process is gone, the temporaries that lie in
// `folder`, and each record once it lists nothing more.
void remove_stale_temporaries(const std::filesystem::path& folder);
void remove_stale_temporaries(const std::filesystem::path& folder, const std::filesystem::path& records);

}  // namespace machine::host_files
