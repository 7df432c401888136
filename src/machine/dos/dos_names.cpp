/*
 * Converts between three forms of a file name: the blank-padded 11-character field, a host
 * folder's name and typed text. Validity checks, host-name conversion and the parse share one
 * character test, is_name_character, so they agree on what may stand in a name. None of the
 * functions keeps state or touches a disk; the parse learns whether a drive exists from the
 * callback it is given. Refusal shows as false or an empty optional, except in the parse, which
 * reports through its result code.
 */
#include "machine/dos/dos_names.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace machine::dos_names {

namespace {

constexpr std::string_view NAME_PUNCTUATION = "!#$%&'()-@^_`{}~";
constexpr std::string_view SEPARATORS = ":.;,=+";

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_blank(int c) { return c == ' ' || c == '\t'; }
// The c > 0 test keeps out the -1 that the parse uses for the end of the text, before the cast to
// char.
bool is_separator(int c) { return c > 0 && SEPARATORS.find(static_cast<char>(c)) != std::string_view::npos; }
bool is_wildcard(int c) { return c == '?' || c == '*'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One field of a valid name: characters, then nothing but padding.
bool is_valid_field(const char* field, std::size_t length, bool may_be_empty) {
    std::size_t used = 0;
    while (used < length && field[used] != ' ') {
        if (!is_name_character(field[used])) return false;
        ++used;
    }
    if (used == 0 && !may_be_empty) return false;
    // A blank ends the used part, so "A B" fails here: B stands after the padding began.
    return std::all_of(field + used, field + length, [](char c) { return c == ' '; });
}

template <std::size_t N>
bool holds_wildcard(const std::array<char, N>& field) {
    return std::find(field.begin(), field.end(), '?') != field.end();
}

// Reads one field of the parse at `at`: name characters and wildcards, upper-cased,
// '*' filling the rest with '?', the characters past the field's length passed over.
template <std::size_t N>
std::optional<std::array<char, N>> read_field(std::span<const std::uint8_t> text, std::size_t& at) {
    std::array<char, N> field;
    field.fill(' ');
    std::size_t used = 0;
    bool any = false;
    while (at < text.size()) {
        char c = static_cast<char>(text[at]);
        if (!is_name_character(c) && !is_wildcard(c)) break;
        any = true;
        if (c == '*') {
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(used), field.end(), '?');
            used = N;
        } else if (used < N) {
            field[used++] = upper(c);
        }
        ++at;
    }
    // Nothing was taken and `at` has not moved, which lets the caller tell an absent field from a
    // blank one.
    if (!any) return std::nullopt;
    return field;
}

// A name part, checked to fit, upper-cased into its blank-padded field.
template <std::size_t N>
void put_field(std::span<char, N> field, std::string_view part) {
    for (std::size_t i = 0; i < N && i < part.size(); ++i) field[i] = upper(part[i]);
}

}  // namespace

bool is_name_character(char c) {
    if (c >= '0' && c <= '9') return true;
    if (is_letter(c)) return true;
    return c != 0 && NAME_PUNCTUATION.find(c) != std::string_view::npos;
}

bool is_valid(const FcbName& name) {
    return is_valid_field(name.data(), NAME_LENGTH, false) &&
           is_valid_field(name.data() + NAME_LENGTH, EXTENSION_LENGTH, true);
}


FcbName to_upper(FcbName name) {
    std::transform(name.begin(), name.end(), name.begin(), upper);
    return name;
}

std::optional<FcbName> from_host_name(std::string_view host_name) {
    std::string_view base = host_name;
    std::string_view extension;
    // Splits at the first dot. A second one lands in the extension and is refused below, since '.'
    // is not a name character; ".txt" fails on its empty base.
    if (std::size_t dot = host_name.find('.'); dot != std::string_view::npos) {
        base = host_name.substr(0, dot);
        extension = host_name.substr(dot + 1);
        if (extension.empty()) return std::nullopt;  // "NAME." is no DOS name
    }
    if (base.empty() || base.size() > NAME_LENGTH || extension.size() > EXTENSION_LENGTH) return std::nullopt;
    auto all_name_characters = [](std::string_view s) { return std::all_of(s.begin(), s.end(), is_name_character); };
    if (!all_name_characters(base) || !all_name_characters(extension)) return std::nullopt;

    FcbName name;
    name.fill(' ');
    put_field(std::span(name).first<NAME_LENGTH>(), base);
    put_field(std::span(name).last<EXTENSION_LENGTH>(), extension);
    return name;
}

std::string to_host_name(const FcbName& name) {
    // With no blank in the field, find gives npos and substr keeps the full length.
    auto trimmed = [](std::string_view field) { return field.substr(0, field.find(' ')); };
    std::string_view all(name.data(), name.size());
    std::string result(trimmed(all.substr(0, NAME_LENGTH)));
    std::string_view extension = trimmed(all.substr(NAME_LENGTH));
    if (!extension.empty()) {
        result += '.';
        result += extension;
    }
    return result;
}

bool matches(const FcbName& pattern, const FcbName& name) {
    for (std::size_t i = 0; i < FIELD_LENGTH; ++i)
        if (pattern[i] != '?' && upper(pattern[i]) != upper(name[i])) return false;
    return true;
}

FcbName fill_wildcards(const FcbName& new_name, const FcbName& old_name) {
    FcbName result = new_name;
    for (std::size_t i = 0; i < FIELD_LENGTH; ++i)
        if (result[i] == '?') result[i] = old_name[i];
    return result;
}

ParsedName parse(std::span<const std::uint8_t> text, std::uint8_t options,
                 const std::function<bool(std::uint8_t drive)>& drive_exists) {
    // Past the end this gives -1, which is no blank, separator, letter or dot, so the loops and
    // tests below stop there without a bounds check of their own.
    auto at = [&](std::size_t i) -> int { return i < text.size() ? text[i] : -1; };
    ParsedName out;
    std::size_t i = 0;

    while (is_blank(at(i))) ++i;
    // The dot is a separator too: with this option ".TXT" yields the name TXT, without it an
    // extension and no name.
    if (options & parse_option::SKIP_SEPARATORS)
        while (is_blank(at(i)) || is_separator(at(i))) ++i;

    if (is_letter(at(i)) && at(i + 1) == ':') {
        auto drive = static_cast<std::uint8_t>(upper(static_cast<char>(at(i))) - 'A' + 1);
        out.drive = drive;
        // An unknown drive does not stop the parse; the name is still read and consumed still
        // moves past it.
        if (!drive_exists(drive)) out.result = PARSE_NO_DRIVE;
        i += 2;
    }

    out.name = read_field<NAME_LENGTH>(text, i);
    if (at(i) == '.') {
        ++i;
        out.extension = read_field<EXTENSION_LENGTH>(text, i);
        // A dot with nothing after it gives a blank extension, distinct from no extension at all.
        if (!out.extension) out.extension.emplace().fill(' ');
    }

    bool wildcards = (out.name && holds_wildcard(*out.name)) || (out.extension && holds_wildcard(*out.extension));
    // A missing drive outranks wildcards, so its code is not overwritten.
    if (out.result == PARSE_VALID && wildcards) out.result = PARSE_WILDCARDS;
    // Counts skipped blanks as well: "  b:a*.c" consumes 8.
    out.consumed = i;
    return out;
}

}  // namespace machine::dos_names
