#pragma once
// DOS 8.3 file names as a file control block holds them: 8 characters of name
// and 3 of extension, blank-padded. Which characters a name may hold, how a
// host folder's entries map to such names and back, '?' matching, and the
// parse of typed text into a block's drive, name and extension.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace machine::dos_names {

inline constexpr std::size_t NAME_LENGTH = 8;
inline constexpr std::size_t EXTENSION_LENGTH = 3;
inline constexpr std::size_t FIELD_LENGTH = NAME_LENGTH + EXTENSION_LENGTH;

// The name and extension fields of a file control block, side by side.
using FcbName = std::array<char, FIELD_LENGTH>;

// Characters a DOS name may hold besides letters and digits. Bytes from 0x80 on
// are left out: a host folder's names are UTF-8 and would not come back the same.
bool is_name_character(char c);

// A name that can be opened or created: a first character that is not a blank,
// only name characters, blanks only as the padding at the end of each field.
bool is_valid(const FcbName& name);
FcbName to_upper(FcbName name);

// "pic.bsv" -> "PIC     BSV"; nothing for a host name that is not an 8.3 name.
std::optional<FcbName> from_host_name(std::string_view host_name);
// "PIC     BSV" -> "PIC.BSV", "README     " -> "README". For valid names only.
std::string to_host_name(const FcbName& name);

// '?' in the pattern stands for any character, blanks of the padding included;
// letters are compared without regard to case.
bool matches(const FcbName& pattern, const FcbName& name);

// The name a rename gives: the new name, with the character of the old name
// in each place where the new one holds '?'.
FcbName fill_wildcards(const FcbName& new_name, const FcbName& old_name);

// Options of the parse (INT 21h function 29h, AL).
namespace parse_option {
inline constexpr std::uint8_t SKIP_SEPARATORS = 0x01;
inline constexpr std::uint8_t KEEP_DRIVE = 0x02;
inline constexpr std::uint8_t KEEP_NAME = 0x04;
inline constexpr std::uint8_t KEEP_EXTENSION = 0x08;
}  // namespace parse_option

inline constexpr std::uint8_t PARSE_VALID = 0x00;
inline constexpr std::uint8_t PARSE_WILDCARDS = 0x01;
inline constexpr std::uint8_t PARSE_NO_DRIVE = 0xFF;

struct ParsedName {
    std::uint8_t result = PARSE_VALID;
    std::size_t consumed = 0;             // characters taken from the text
    std::optional<std::uint8_t> drive;    // 1 = A, when a drive was given
    std::optional<std::array<char, NAME_LENGTH>> name;            // when a name was given
    std::optional<std::array<char, EXTENSION_LENGTH>> extension;  // when a '.' was given
};

// Parses the start of `text` as DOS does: blanks and tabs are skipped, with
// SKIP_SEPARATORS also the separators ": . ; , = +"; then an optional drive
// letter and ':', up to 8 name characters, and after a '.' up to 3 of extension.
// Letters are upper-cased, '*' fills the rest of its field with '?', characters
// beyond a field's length are passed over, and the name ends at the first
// character that cannot be in a name. The end of `text` ends it too.
ParsedName parse(std::span<const std::uint8_t> text, std::uint8_t options,
                 const std::function<bool(std::uint8_t drive)>& drive_exists);

}  // namespace machine::dos_names
