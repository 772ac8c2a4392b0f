// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later

// Differential libFuzzer target: every faster layer of search all against the plain Boost path.
// The input chooses a pattern from a grammar biased to what the layers take (literals, sets,
// ".", "+", "(?i)", Chinese, emoji, letters with foldings beyond ASCII, the structure Boost over
// bytes takes on ASCII, concatenations of sets, literals, groups and counts such as dates and
// e-mail addresses, alternations of literals, which the prefilter takes, and back-references,
// which the automata read as their groups), with near misses
// the recognisers must refuse, and a text of ASCII-only or mixed pieces with line breaks (also
// inside the literals of pattern and text), control characters, the separators \x1c-\x1f that
// only Unicode counts as spaces, NEL and the Unicode line and paragraph separators, '-', '@' and
// digits of other scripts, code points beyond the Basic Multilingual Plane the matcher takes for
// line separators, or raw bytes. Whenever a layer takes the pattern, its matches,
// records and outcome must be the plain path's exactly, in both line modes.

#include <fuzzer/FuzzedDataProvider.h>
#include <search/pattern.h>
#include <text/text_positions.h>

#include <array>
#include <boost/regex/icu.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace search = kestrune::search;
namespace text = kestrune::text;

// Tables of pattern pieces, laid out by hand to be read as tables.
// clang-format off
constexpr auto literal_pieces = std::to_array<std::string_view>({
    "a",  "A",  "e",   "E",   "k",   "K",   "s",   "S",    "r",  "o",  "the", "error",
    "1",  " ",  "-",   "\\.", "\\n", "\\t", "\\+", "\\\\", "é",  "É",  "中",  "文",
    "😀", "ſ",  "\u212a", "ı", "İ",   "σ",   "Σ",   "\n",   "@",  "_",   "\\n@", "\\x1c"});

constexpr auto set_atoms = std::to_array<std::string_view>({
    ".",          "\\d",         "\\w",           "\\s",        "\\W",        "\\D",
    "\\S",        "[a-z]",       "[^a]",          "[kK]",       "[^\\n]",     "[[:alpha:]]",
    "[[:punct:]]", "[[:space:]]", "[\\x{4e00}-\\x{9fa5}]", "\\x{1F600}", "\\x41", "\\p{Lu}",
    "[\\w.+-]",   "[^\\w\\s]",   "[😀-😃]",       "[é]",        "é",          "k",
    "中",         "[\\d_]",      "[^[:alnum:]]",  "\\.",        "a",          "[a-zA-Z0-9]"});

// Constructs Boost over bytes takes on an ASCII text, and some it must refuse.
constexpr auto structure = std::to_array<std::string_view>({
    "(", ")", "(?:", "|", "*", "?", "{2}", "{1,3}", "+?", "^", "$", "\\b", "\\B", "(?=", "(?!",
    "(?<=a)", "(?i)", "(?-i)", "(?s)", "(?-s)", "(?m)", "(?-m)", "\\1", "[[:alnum:]]",
    "[[:xdigit:]]", "\\s", "[[:space:]]", "[[:punct:]]", "[[:print:]]", "[[:blank:]]", "\\h",
    "[[:upper:]]", "[[:lower:]]", "\\x41", "\\A", "\\z", "\\G", "(?x)", "\\Q", "\\E",
    "\\d{4}-\\d{2}", "[\\w.+-]+@", "\\f"});

// Constructs no layer may take; mixed in so that a recogniser that takes too much shows.
constexpr auto near_misses = std::to_array<std::string_view>({
    "^",  "$",   "\\b", "\\B", "(?x)", "|",   "(",  ")",   "\\Q", "\\E",  "{2}",
    "*",  "?",   "+?",  "++",  "\\<",  "\\'", "(?-i)", "\\R", "\\X", "[[.a.]]", "\\1"});

// Items of the concatenations the prefilter takes, and of some it must refuse.
constexpr auto sequence_atoms = std::to_array<std::string_view>({
    "\\d",   "\\w",   "[\\w.+-]", "[\\w-]", "\\.",   "-",     "@",    "a",     "k",
    "中",    "٣",     ".",       "\\s",    "[^x]",  "[^@\\n]", "\\n", " ",     "[a-z]",
    "\\D",   "\\-",   "-",       "@",      "\\n@",   "\\r\\n", "\\x{2028}", "\\x1c",
    "(\\d{4})-(\\d{2})-(\\d{2})",
    "[\\w.+-]+@[\\w-]+\\.[\\w.]+",
    // Zero-width parts the automata decide from the characters on both sides.
    "\\b", "\\B", "^", "$", "\\A", "\\z", "\\b\\w+\\b\\s+\\b\\w+\\b", "(?-s).", "\\p{Lu}",
    // Back-references, which the automata read as their groups.
    "\\1", "\\2", "(\\w+)\\s+\\1", "(.)\\1", "(?<n>[a-z]+)-\\k<n>", "(\\b\\w)\\1?"});

constexpr auto counts = std::to_array<std::string_view>({
    "", "", "", "", "{4}", "{2}", "{1,3}", "{2,}", "{0}", "{0,2}", "+", "*", "?", "+?", "{2}?",
    "++"});

constexpr auto ascii_text = std::to_array<std::string_view>({
    "a", "A", "k", "K", "s", "S", "the ", "error", "ERROR", "1", "42", "\n", "\r\n", "\t", "\f",
    "\v", "\x1c", "\x1f", "\x7f", "_", "-", ".", "@", "2026-12-16", "x@y.z", " ", "!", "~",
    "-", "@", "12-3", "a.b+c@d-e.org", "1999-1-01", "\n-", "@\n", "\x1d", "\x1e", "a\x1c" "b",
    "12\n@x", "\n@", "7\r\n@"});

constexpr auto mixed_text = std::to_array<std::string_view>({
    "é",  "É",  "中", "文",    "😀", "😃", "ſ", "\u212a", "ı",  "İ", "σ",
    "Σ",  "ς",  "٣",  "\u3000", "\u00a0", "\u2028", "\u2029", "\u0085", "a\u0085b", "1\u2028@",
    "Ａ", "ｋ", "\U0001d400", "\u200b",
    "٣٣٣٣-١٢", "中@文.字", "٣-", "\U00012028", "\U00020085", "éa", "a\r", "Ⅳ"});
// clang-format on

template <std::size_t n>
std::string_view pick(FuzzedDataProvider& in, const std::array<std::string_view, n>& from) {
    return from[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
}

// A concatenation of atoms and groups, each with a count, now and then a near miss among them.
std::string make_sequence(FuzzedDataProvider& in, int depth) {
    std::string sequence;
    for (int i = in.ConsumeIntegralInRange(1, 5); i > 0; --i) {
        const int kind = in.ConsumeIntegralInRange(0, 9);
        if (kind == 0 && depth < 2) {
            sequence += in.ConsumeBool() ? "(" : "(?:";
            sequence += make_sequence(in, depth + 1);
            sequence += ')';
        } else if (kind == 2 && depth < 2) {
            // Alternatives, mostly literals: sets of texts the prefilter looks for at once.
            sequence += in.ConsumeBool() ? "(" : "(?:";
            for (int n = in.ConsumeIntegralInRange(2, 4); n > 0; --n) {
                for (int k = in.ConsumeIntegralInRange(1, 3); k > 0; --k)
                    sequence += in.ConsumeIntegralInRange(0, 5) == 0 ? make_sequence(in, depth + 1)
                                                                     : pick(in, literal_pieces);
                if (n > 1) sequence += '|';
            }
            sequence += ')';
        } else if (kind == 1) {
            sequence += pick(in, near_misses);
        } else {
            sequence += pick(in, sequence_atoms);
        }
        sequence += pick(in, counts);
    }
    return sequence;
}

std::string make_pattern(FuzzedDataProvider& in) {
    std::string pattern;
    if (in.ConsumeBool()) pattern += "(?i)";
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:  // a literal
            for (int i = in.ConsumeIntegralInRange(1, 4); i > 0; --i)
                pattern += pick(in, literal_pieces);
            break;
        case 1:  // one set atom, alone or as a run
        case 2:
            pattern += pick(in, set_atoms);
            if (in.ConsumeBool()) pattern += '+';
            break;
        case 3:
        case 4:
            pattern += make_sequence(in, 0);
            break;
        default:  // pieces of every kind, near misses among them
            for (int i = in.ConsumeIntegralInRange(1, 6); i > 0; --i) {
                switch (in.ConsumeIntegralInRange(0, 4)) {
                    case 0:
                        pattern += pick(in, literal_pieces);
                        break;
                    case 1:
                        pattern += pick(in, set_atoms);
                        break;
                    case 2:
                        pattern += pick(in, near_misses);
                        break;
                    case 3:
                        pattern += pick(in, structure);
                        break;
                    default:
                        pattern += in.ConsumeRandomLengthString(4);
                        break;
                }
            }
            break;
    }
    return pattern;
}

std::string make_text(FuzzedDataProvider& in) {
    std::string text;
    const int kind = in.ConsumeIntegralInRange(0, 3);
    if (kind == 3) return in.ConsumeRandomLengthString(256);  // raw bytes, maybe not UTF-8
    for (int i = in.ConsumeIntegralInRange(0, 64); i > 0 && in.remaining_bytes() > 0; --i)
        text += kind == 0 || in.ConsumeBool() ? pick(in, ascii_text) : pick(in, mixed_text);
    return text;
}

std::string describe(const search::result_set& results) {
    std::string out = results.stop_reason() + (results.cancelled() ? " cancelled" : "") + " |";
    for (std::size_t i = 0; i < results.size(); ++i) {
        for (const search::match_record& r : results.match(i))
            out += ' ' + std::to_string(r.offset) + ':' + std::to_string(r.length);
        out += ';';
    }
    return out;
}

// Boost's own find-all loop over its own UTF-8 decoder, described as `describe` does: what the
// plain path, which reads a well-formed text through a leaner decoder, must give exactly.
std::string boost_loop(const std::string& pattern_text, bool case_sensitive, std::string_view text,
                       bool multi_line) {
    using decoder = boost::u8_to_u32_iterator<const char*, UChar32>;
    const std::string_view source = search::until_nul(pattern_text);  // as compile reads it
    const char* const p = source.data();
    const char* const end = p + source.size();
    const std::vector<UChar32> points(decoder(p, p, end), decoder(end, p, end));
    boost::regex_constants::syntax_option_type flags = boost::regex_constants::perl;
    if (!case_sensitive) flags |= boost::regex_constants::icase;
    const boost::u32regex regex = boost::make_u32regex(points.begin(), points.end(), flags);
    const char* const first = text.data();
    std::string matches;
    std::string reason;
    try {
        boost::u32regex_iterator<const char*> it(
            first, first + text.size(), regex,
            multi_line ? boost::match_default : boost::match_single_line);
        for (const boost::u32regex_iterator<const char*> end; it != end; ++it) {
            for (std::size_t g = 0; g < it->size(); ++g) {
                const auto& sub = (*it)[static_cast<int>(g)];
                matches += sub.matched ? ' ' + std::to_string(sub.first - first) + ':' +
                                             std::to_string(sub.second - sub.first)
                                       : std::string(" -1:0");
            }
            matches += ';';
        }
    } catch (const boost::regex_error& e) {
        reason = e.what();
    }
    return reason + " |" + matches;
}

// Where the plain path's search runs into the matcher's guard, a layer that skips the stretch it
// stuck in (no literal every match holds there) may go on and find more; it must have found the
// plain path's matches first.
bool skipped_what_plain_gave_up_on(const search::result_set& plain,
                                   const search::result_set& layered) {
    if (plain.stop_code() != boost::regex_constants::error_complexity || layered.cut_short() ||
        layered.size() < plain.size() || layered.records_per_match() != plain.records_per_match())
        return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto a = plain.match(i);
        const auto b = layered.match(i);
        for (std::size_t g = 0; g < a.size(); ++g)
            if (a[g].offset != b[g].offset || a[g].length != b[g].length) return false;
    }
    return true;
}

// Stops the searches of one input once they have run for `limit` together. Under the sanitizers
// the matcher's own guard (100 million states a search) can take minutes to give up, and the
// input is run once per layer; such an input is left, the fuzzer's timeout kept for real hangs.
class deadline {
public:
    explicit deadline(std::chrono::seconds limit)
        : m_timer([this, limit](std::stop_token done) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              wake.wait_for(lock, done, limit, [] { return false; });
              if (!done.stop_requested()) m_stop.request_stop();
          }) {}
    [[nodiscard]] std::stop_token token() const { return m_stop.get_token(); }

private:
    std::stop_source m_stop;
    std::jthread m_timer;  ///< last: stopped and joined first
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool case_sensitive = in.ConsumeBool();
    const std::string pattern_text = make_pattern(in);
    const std::string text = make_text(in);
    // To see what an input found (a slow unit, say): LAYER_FUZZER_SHOW=1 layer_fuzzer FILE.
    if (std::getenv("LAYER_FUZZER_SHOW"))
        std::fprintf(stderr, "pattern: %s (case %s)\ntext: %s\n", pattern_text.c_str(),
                     case_sensitive ? "sensitive" : "ignored", text.c_str());

    const search::compile_result compiled = search::pattern::compile(pattern_text, case_sensitive);
    if (!compiled) return 0;
    const deadline limit(std::chrono::seconds(20));
    const search::search_control control{limit.token(), nullptr, {}};
    for (const bool multi_line : {true, false}) {
        const auto plain_start = std::chrono::steady_clock::now();
        const search::result_set plain = compiled.compiled->search_all(
            text, multi_line, control, search::layer_choice::only(search::matcher_layer::plain));
        if (plain.cancelled()) return 0;
        const std::string want = describe(plain);
        const std::string_view subject = search::until_nul(text);
        // Boost's own loop takes as long as the plain path; a search that ran into the
        // matcher's guard for seconds is not run a second time.
        const bool quick = std::chrono::steady_clock::now() - plain_start < std::chrono::seconds(1);
        if (quick && text::is_valid_utf8(subject) && !subject.empty()) {
            const std::string boost_own =
                boost_loop(pattern_text, case_sensitive, subject, multi_line);
            if (boost_own != want) {
                std::fprintf(stderr,
                             "the plain path differs from Boost's own loop\npattern: %s (case %s, "
                             "%s)\ntext: %s\nBoost: %s\nplain: %s\n",
                             pattern_text.c_str(), case_sensitive ? "sensitive" : "ignored",
                             multi_line ? "multi-line" : "single-line", text.c_str(),
                             boost_own.c_str(), want.c_str());
                std::abort();
            }
        }
        for (const search::matcher_layer layer :
             {search::matcher_layer::shape, search::matcher_layer::ascii_bytes,
              search::matcher_layer::utf32, search::matcher_layer::prefilter,
              search::matcher_layer::dfa}) {
            const search::result_set layered = compiled.compiled->search_all(
                text, multi_line, control, search::layer_choice::only(layer));
            if (layered.cancelled()) return 0;
            if (layered.layer() == search::matcher_layer::plain) continue;
            const std::string got = describe(layered);
            if (want == got || skipped_what_plain_gave_up_on(plain, layered)) continue;
            std::fprintf(stderr,
                         "layer %d differs from the plain path\npattern: %s (case %s, %s)\n"
                         "text: %s\nplain: %s\nlayer: %s\n",
                         static_cast<int>(layered.layer()), pattern_text.c_str(),
                         case_sensitive ? "sensitive" : "ignored",
                         multi_line ? "multi-line" : "single-line", text.c_str(), want.c_str(),
                         got.c_str());
            std::abort();
        }
    }
    return 0;
}
