// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// regex-findall: prints every match of a pattern in a file's bytes exactly as the search core
// finds them, as byte offsets and lengths, for checking the core against other engines.

#include <codegen/codegen.h>
#include <explain/where_it_stops.h>
#include <export/match_table.h>
#include <files/file_reading.h>
#include <files/text_decoding.h>
#include <options/tester_options.h>
#include <presenter/status_text.h>
#include <replace/replace.h>
#include <search/pattern.h>
#include <search/run/search_request.h>
#include <syntax/describe.h>
#include <syntax/parse.h>
#include <text/text_positions.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "diagram_drawer.h"
#include "run_cases.h"

namespace {

namespace search = kestrune::search;
namespace text = kestrune::text;

// Returned for bad arguments, and also when writing to stdout fails.
constexpr int exit_usage = 1;
// Returned for a pattern that is not UTF-8, does not compile or is not parsed, and for a faulty
// --replace format.
constexpr int exit_bad_pattern = 2;
// Returned when the file cannot be read or decoded.
constexpr int exit_bad_file = 3;
// Returned by --code when the engine cannot express the pattern, so no program is printed.
constexpr int exit_cannot_express = 4;

// Printed to stderr whenever parse_arguments rejects the command line. The view comes from a
// literal, so data() is NUL-terminated for fputs.
constexpr std::string_view usage_text =
    "usage: regex-findall [--ignore-case] [--single-line] [--format tsv|csv|jsonl] [--] PATTERN "
    "FILE\n"
    "       regex-findall [--ignore-case] [--single-line] --explain PATTERN\n"
    "       regex-findall [--ignore-case] [--single-line] --diagram OUT.svg|OUT.png PATTERN\n"
    "       regex-findall [--ignore-case] [--single-line] --where-it-stops PATTERN FILE\n"
    "       regex-findall [--ignore-case] [--single-line] --tests FILE PATTERN\n"
    "       regex-findall [--ignore-case] [--single-line] --code boost|std|qt [--replace FORMAT] "
    "PATTERN\n"
    "       regex-findall [--ignore-case] [--single-line] --replace FORMAT [--first] PATTERN "
    "FILE\n"
    "Prints 'matches N', then one line per match: 'offset length' of the whole match and of\n"
    "each group ('-' for a group that took no part), in bytes of the file's text as UTF-8.\n"
    "The file is decoded as the tester decodes it: a byte order mark decides, UTF-8 is UTF-8,\n"
    "else the charset detector chooses (GB18030 when unsure); the encoding goes to stderr.\n"
    "With --format, prints the matches as the window exports or copies them instead.\n"
    "With --layer plain|shape|bytes|utf32|prefilter|dfa, searches with that layer only, wherever\n"
    "it applies (for checking each layer), and first prints 'layer NAME' of the layer that ran.\n"
    "With --explain, prints 'groups N' and the pattern's tree, one node a line: depth, kind,\n"
    "[first,end) in characters and a short description.\n"
    "With --diagram, writes the pattern's railroad diagram to OUT as SVG (PNG when OUT ends in\n"
    ".png); needs no display.\n"
    "With --where-it-stops, prints 'parts N' (the items of the pattern's top-level sequence),\n"
    "'matched [first,end) TEXT': the longest leading part that still matches somewhere (in\n"
    "characters of the pattern), 'at OFFSET LENGTH' of its first match in bytes ('at -' for\n"
    "none), and 'fails [first,end) TEXT' of the next part ('fails -' when the whole matches).\n"
    "With --replace, prints the file's text with every match (the first only with --first)\n"
    "replaced by FORMAT, in Boost's Perl format syntax ($&, $1, ${12}, $+{name}, \\U...\\E).\n"
    "A format with a fault gets its Chinese message and place on stderr, and exit status 2.\n"
    "With --code, prints a complete C++ program for that engine which prints the matches in the\n"
    "file named by its first argument as this program does; what the engine reads differently\n"
    "goes to stderr, and a pattern it cannot express gets exit status 4 and no program.\n"
    "With --code and --replace, the program prints the file's text with every match replaced,\n"
    "as --replace does.\n"
    "A pattern that does not compile gets the status line's Chinese message and the matcher's\n"
    "own on stderr, and exit status 2.\n"
    "With --tests, judges the test cases in FILE (JSON) with PATTERN, prints each failure and a\n"
    "count; exit status 0 when all pass, 1 when one fails, 2 for a bad pattern or file.\n";

// The parsed command line. The pattern and replacement views, and the const char* fields, point
// into argv, which lives as long as main.
struct options {
    // Without --ignore-case or --single-line, as the window starts.
    bool ignore_case = !kestrune::options::starting_options.case_sensitive;
    // The command-line flags only ever set these two to true.
    bool single_line = !kestrune::options::starting_options.multi_line;
    bool explain = false;
    const char* diagram = nullptr;  ///< where to write the diagram
    bool where_it_stops = false;
    const char* tests = nullptr;  ///< the cases file, with --tests
    // Set by --code; having a value is what marks the code form.
    std::optional<kestrune::codegen::engine> code;
    bool first_only = false;
    // The --replace format, a view into argv.
    std::optional<std::string_view> replacement;
    std::optional<kestrune::exporting::table_format> format;
    // With --layer, the search is forced onto that single matcher layer.
    std::optional<search::matcher_layer> layer;
    std::string_view pattern;
    // The second positional argument. It stays null for the forms that take only PATTERN.
    const char* file = nullptr;
};

// Returns nullopt for an unknown option or an unknown engine, format or layer name. It does the
// same for a wrong count of positional arguments or for forms that exclude each other, and main
// then prints the usage.
std::optional<options> parse_arguments(int argc, char** argv) {
    options parsed;
    int positional = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--", every argument is positional, even one starting with "--".
        if (!options_ended && arg.starts_with("--")) {
            if (arg == "--ignore-case") {
                parsed.ignore_case = true;
            } else if (arg == "--single-line") {
                parsed.single_line = true;
            } else if (arg == "--replace" && i + 1 < argc) {
                // The pre-increment consumes the value, so the loop does not read it again as an
                // argument.
                parsed.replacement = argv[++i];
            } else if (arg == "--first") {
                parsed.first_only = true;
            } else if (arg == "--explain") {
                parsed.explain = true;
            } else if (arg == "--where-it-stops") {
                parsed.where_it_stops = true;
            } else if (arg == "--diagram" && i + 1 < argc) {
                parsed.diagram = argv[++i];
            } else if (arg == "--code" && i + 1 < argc) {
                parsed.code = kestrune::codegen::engine_named(argv[++i]);
                if (!parsed.code) return std::nullopt;
            } else if (arg == "--tests" && i + 1 < argc) {
                parsed.tests = argv[++i];
            } else if (arg == "--format" && i + 1 < argc) {
                parsed.format = kestrune::exporting::format_named(argv[++i]);
                if (!parsed.format) return std::nullopt;
            } else if (arg == "--layer" && i + 1 < argc) {
                parsed.layer = search::layer_named(argv[++i]);
                if (!parsed.layer) return std::nullopt;
            } else if (arg == "--") {
                options_ended = true;
            } else {
                return std::nullopt;
            }
        } else if (positional == 0) {
            parsed.pattern = arg;
            ++positional;
        } else if (positional == 1) {
            parsed.file = argv[i];
            ++positional;
        } else {
            return std::nullopt;
        }
    }
    // Counts the mutually exclusive forms. Example: --explain together with --diagram x gives 2,
    // which is rejected.
    const int forms = int{parsed.explain} + int{parsed.diagram != nullptr} +
                      int{parsed.where_it_stops} + int{parsed.tests != nullptr} +
                      int{parsed.code.has_value()};
    if (forms > 1) return std::nullopt;
    // Every form but --where-it-stops (and the plain search) takes the pattern alone.
    const bool pattern_only = forms == 1 && !parsed.where_it_stops;
    // Example: "--explain a b" has 2 positionals where 1 is needed, so it is rejected. "--tests
    // FILE" takes its file as the option's value, so it too needs only PATTERN.
    if (positional != (pattern_only ? 1 : 2)) return std::nullopt;
    // --first only makes sense with --replace, and the generated program always replaces every
    // match.
    if (parsed.first_only && (!parsed.replacement || parsed.code)) return std::nullopt;
    // A replacement goes with a search, or with the code that makes it.
    const int replacement_forms = forms - int{parsed.code.has_value()};
    // --replace may join the plain search or --code, but not --explain, --diagram,
    // --where-it-stops, --tests, --format or --layer.
    if (parsed.replacement && (replacement_forms > 0 || parsed.format || parsed.layer))
        return std::nullopt;
    return parsed;
}

void append_number(std::string& line, std::int64_t value) {
    // A std::int64_t needs at most 20 characters (19 digits and a sign), so 24 always suffice and
    // the error code is not checked.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, end);
}

// Each line holds the whole match (record 0) and then each group, as "offset length" pairs in
// bytes. Example: a match at 5 of length 3, with group 1 at 6 of length 1 and group 2 not taking
// part, prints "5 3 6 1 -".
void print_matches(const search::result_set& results) {
    std::string line = "matches ";
    append_number(line, static_cast<std::int64_t>(results.size()));
    line += '\n';
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto records = results.match(i);
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r > 0) line += ' ';
            // r > 0 keeps the whole match always printed as numbers; only groups can be '-'.
            if (r > 0 && !records[r].matched()) {
                line += '-';
                continue;
            }
            append_number(line, records[r].offset);
            line += ' ';
            append_number(line, records[r].length);
        }
        line += '\n';
        // Output is written once the buffer passes 65 536 bytes, which bounds memory on huge
        // result sets. Each write ends on a newline. Write errors are caught later by main's
        // ferror check.
        if (line.size() > (1 << 16)) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The brackets show characters, while the text is cut by bytes. Example: in pattern "日a", the span
// of "a" is [1,2) in characters but bytes 3 to 4.
std::string span_text(std::string_view pattern, const kestrune::syntax::span& where) {
    return "[" + std::to_string(where.char_begin) + "," + std::to_string(where.char_end) + ") " +
           std::string(pattern.substr(where.byte_begin, where.byte_end - where.byte_begin));
}

// The pattern's tree with the options; a pattern the matcher compiled but the parser did not
// read is said on stderr.
kestrune::syntax::parse_result read_tree(const options& opts) {
    auto parsed = kestrune::syntax::parse(
        opts.pattern, {.case_sensitive = !opts.ignore_case, .multi_line = !opts.single_line});
    // Only reports the problem here; each caller checks the result itself.
    if (!parsed)
        std::fprintf(stderr,
                     "regex-findall: the pattern compiles, but its syntax was not read: %s\n",
                     parsed.error->message.c_str());
    return parsed;
}

// How far the pattern gets in the text: the leading part that matches and the next part.
int print_stop(const options& opts, const std::string& text) {
    const auto parsed = read_tree(opts);
    if (!parsed) return exit_bad_pattern;
    const kestrune::explain::stop_point stop = kestrune::explain::where_it_stops(
        *parsed.tree, text, {.multi_line = !opts.single_line, .case_sensitive = !opts.ignore_case});
    std::string out = "parts " + std::to_string(stop.parts) + "\n";
    out += "matched " + span_text(opts.pattern, stop.matched) + "\n";
    // Without a first match, "at -" is printed and match_length is not used.
    out += stop.match_offset ? "at " + std::to_string(*stop.match_offset) + " " +
                                   std::to_string(stop.match_length) + "\n"
                             : std::string("at -\n");
    out += stop.failing ? "fails " + span_text(opts.pattern, *stop.failing) + "\n"
                        : std::string("fails -\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A stop reason goes to stderr, and the exit status stays 0.
    if (!stop.stop_reason.empty()) std::fprintf(stderr, "stopped: %s\n", stop.stop_reason.c_str());
    return 0;
}

// The format read against the pattern's groups; its fault on stderr when it has one.
std::optional<kestrune::replace::parsed_format> read_format(std::string_view format,
                                                            const search::pattern& compiled) {
    // The format is read against the compiled pattern's groups, so a reference such as $9 to a
    // group that does not exist is a fault.
    auto read = kestrune::replace::parse_format(format, kestrune::replace::groups_of(compiled));
    if (read) return std::move(read.format);
    const auto& place = read.fault.place;
    // The fault's character index is printed as 1-based, hence the + 1. Its byte offset and length
    // are printed unchanged.
    std::fprintf(
        stderr,
        "regex-findall: 替换格式错误：%s（第 %zu 个字符起，%zu 个字符；字节 %zu，长 %zu）\n",
        read.fault.message.c_str(), place.character + 1, place.character_length, place.offset,
        place.length);
    return std::nullopt;
}

// The text with the matches replaced, to stdout as it is made.
bool print_replaced(const kestrune::replace::parsed_format& format, std::string_view text,
                    const search::result_set& results, bool first_only) {
    // Each piece goes to stdout as soon as replace_all makes it, so the whole result is never held
    // in memory. The sink returns false on a short write.
    const auto outcome = kestrune::replace::replace_all(
        format, text, results,
        [](std::string_view piece) {
            return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
        },
        {.first_only = first_only});
    return outcome.complete();
}

// The pattern's tree, for a pattern the matcher compiled.
int explain(const options& opts) {
    const auto parsed = read_tree(opts);
    if (!parsed) return exit_bad_pattern;
    std::string out = "groups " + std::to_string(parsed.tree->group_count) + "\n";
    out += kestrune::syntax::print_tree(*parsed.tree);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// The pattern as a complete program for another engine, or why that engine cannot have it.
int print_code(const options& opts) {
    // The replacement is copied into an owned string only when --replace was given.
    const auto made = kestrune::codegen::generate(
        *opts.code,
        {.pattern = std::string(opts.pattern),
         .case_sensitive = !opts.ignore_case,
         .multi_line = !opts.single_line,
         .replacement =
             opts.replacement ? std::optional<std::string>(*opts.replacement) : std::nullopt},
        true);
    // A non-empty error means the pattern's syntax could not be read, which is reported like
    // read_tree's failure with status 2.
    if (!made.error.empty()) {
        std::fprintf(stderr,
                     "regex-findall: the pattern compiles, but its syntax was not read: %s\n",
                     made.error.c_str());
        return exit_bad_pattern;
    }
    // Differences are printed even when code was made, and before the check for empty code.
    for (const auto& difference : made.differences)
        std::fprintf(stderr, "regex-findall: %s\n", difference.text.c_str());
    if (made.code.empty()) return exit_cannot_express;
    std::fwrite(made.code.data(), 1, made.code.size(), stdout);
    // The program text is only worth status 0 once it has really reached stdout.
    return std::fflush(stdout) == 0 ? 0 : exit_usage;
}

}  // namespace

// The pattern is checked and compiled before any form runs, so every form gets status 2 for a bad
// pattern. The format is read before --code, so a faulty format never produces a program.
int main(int argc, char** argv) {
    const auto opts = parse_arguments(argc, argv);
    if (!opts) {
        std::fputs(usage_text.data(), stderr);
        return exit_usage;
    }

    if (!text::is_valid_utf8(opts->pattern)) {
        std::fputs("regex-findall: the pattern is not valid UTF-8\n", stderr);
        return exit_bad_pattern;
    }
    const search::compile_result compiled =
        search::pattern::compile(opts->pattern, !opts->ignore_case);
    if (!compiled) {
        // The status line's words first, then the matcher's own.
        std::fprintf(
            stderr, "regex-findall: %s\n",
            kestrune::presenter::status_text(search::compile_error_status(compiled)).c_str());
        std::fprintf(stderr, "regex-findall: the pattern does not compile: %s\n",
                     compiled.message.c_str());
        return exit_bad_pattern;
    }
    if (opts->explain) return explain(*opts);
    // Returns only if the drawer could not be started. Otherwise this process becomes the drawer,
    // and its exit status is the drawer's.
    if (opts->diagram)
        return kestrune::tools::run_diagram_drawer(opts->diagram, opts->pattern, opts->ignore_case,
                                                   opts->single_line);
    std::optional<kestrune::replace::parsed_format> format;
    if (opts->replacement) {
        format = read_format(*opts->replacement, *compiled.compiled);
        if (!format) return exit_bad_pattern;
    }
    if (opts->code) return print_code(*opts);
    // --tests reads its own file, so it returns before FILE would be read.
    if (opts->tests)
        return kestrune::tools::run_cases(opts->tests, *compiled.compiled, !opts->single_line);

    kestrune::files::file_bytes file = kestrune::files::read_file_bytes(opts->file);
    if (!file) {
        std::fprintf(stderr, "regex-findall: cannot read %s: %s\n", opts->file,
                     file.error.message().c_str());
        return exit_bad_file;
    }
    // Decoded as the window decodes it; offsets count bytes of the decoded UTF-8 text, which
    // for a UTF-8 file without a byte order mark are the file's own bytes.
    // The bytes are handed over: a UTF-8 file becomes the text without a copy.
    const kestrune::files::decoded_text decoded =
        kestrune::files::decode_owned_bytes(std::move(file));
    if (!decoded) {
        std::fprintf(stderr, "regex-findall: cannot decode %s: %s\n", opts->file,
                     decoded.error.c_str());
        return exit_bad_file;
    }
    // The note is skipped only for UTF-8 found neither by a byte order mark nor by detection. The
    // label checks the byte order mark first, then detection, and otherwise says fallback.
    if (decoded.encoding != "UTF-8" || decoded.detected || decoded.by_bom) {
        std::fprintf(stderr, "regex-findall: note: read %s as %s%s\n", opts->file,
                     decoded.encoding.c_str(),
                     decoded.by_bom     ? " (byte order mark)"
                     : decoded.detected ? " (detected)"
                                        : " (fallback)");
    }
    // A NUL or SUB byte ends the text the search sees. Matches past it are not reported, and the
    // note gives the byte offset and line of the cut.
    if (decoded.cut) {
        std::fprintf(stderr,
                     "regex-findall: note: %s holds a %s byte at offset %zu (line %zu); the "
                     "search stops there\n",
                     opts->file, decoded.cut->character == '\0' ? "NUL" : "SUB (0x1A)",
                     decoded.cut->byte_offset, decoded.cut->line);
    }
    const std::string* const text = &decoded.text;
    if (opts->where_it_stops) return print_stop(*opts, *text);

    // The decoder has checked the text already: the search does not check it again.
    const search::prepared_text prepared(*text, decoded.well_formed);
    // An empty layer_choice lets the search pick its layers; only() forces the one named by
    // --layer.
    const search::result_set results = compiled.compiled->search_all(
        prepared, !opts->single_line, {},
        opts->layer ? search::layer_choice::only(*opts->layer) : search::layer_choice{});
    // The layer line comes before any other output and names the layer that actually ran, taken
    // from the results.
    if (opts->layer) {
        const std::string line = "layer " + std::string(search::layer_name(results.layer())) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Exactly one output is printed. A replacement format exists only with --replace, which
    // parse_arguments never lets combine with --format.
    if (format) {
        print_replaced(*format, *text, results, opts->first_only);
    } else if (opts->format) {
        kestrune::exporting::write_table(*opts->format, *text, results, [](std::string_view bytes) {
            return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
        });
    } else {
        print_matches(results);
    }
    // ferror catches a failed fwrite in any of the three printers, and fflush pushes out what is
    // still buffered. Either failure gives status 1.
    if (std::ferror(stdout) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "regex-findall: cannot write the matches: %s\n", std::strerror(errno));
        return exit_usage;
    }
    // A search cut short still exits 0: the matches found before it stopped were printed, and the
    // reason goes to stderr.
    if (results.cut_short()) std::fprintf(stderr, "stopped: %s\n", results.stop_reason().c_str());
    return 0;
}
