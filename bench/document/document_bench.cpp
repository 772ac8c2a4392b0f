// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the document's main operations cost over a large text: each figure is the
// median of several runs (the memory figure is measured once, in a fresh process state).
#include <document/text_document.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using kestrune::document::text_document;
using kestrune::document::text_snapshot;
using clock_type = std::chrono::steady_clock;

/// Ordinary text: lines of 20 to 100 characters, a fifth of them Chinese.
std::string ordinary_text(std::size_t bytes) {
    // The ASCII words end in a space and the two Chinese words do not, so Chinese words drawn one
    // after another run together into longer unbroken runs.
    static constexpr const char* words[] = {
        "regex ", "match ", "error ", "2026-12-16 ", "中文", "正则表达式", "kestrune@example.org ",
        "42 "};
    std::string text;
    text.reserve(bytes + 128);
    // A fixed seed and 32-bit unsigned arithmetic give the same text on every run, so figures from
    // different runs measure the same input.
    std::uint32_t state = 12345;
    std::size_t line = 0;
    // The loop stops only once the text has reached `bytes`, so it can overshoot by one word and a
    // line break; the extra 128 bytes reserved above cover that.
    while (text.size() < bytes) {
        // The high bits of each step pick the word and the line limit, because the low bits of
        // this kind of generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        const char* word = words[(state >> 16) % std::size(words)];
        text += word;
        // The counter adds UTF-8 bytes, not characters, so a Chinese word counts three per
        // character and such lines hold fewer characters.
        line += std::char_traits<char>::length(word);
        // The limit is redrawn after every word and lies between 20 and 99. For example, with
        // `(state >> 8) % 80` equal to 37, the break comes once the line holds 58 bytes or more.
        if (line > 20 + (state >> 8) % 80) {
            text += '\n';
            line = 0;
        }
    }
    return text;
}

/// Median microseconds of `runs` calls of `work`.
double median_us(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = clock_type::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // Sorting and taking index `size / 2` gives the exact median for the odd counts used here:
    // with 5 runs it is the third-smallest time.
    return times[times.size() / 2];
}

/// Resident memory of this process in bytes, from /proc (0 where there is none).
std::size_t resident_bytes() {
    // Where the file cannot be opened, nothing is extracted and both counts stay at their initial
    // 0, so the function returns 0.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // The first field of statm is the total program size and the second is the resident set, both
    // counted in pages.
    statm >> pages >> resident;
    // Each page is taken as 4096 bytes.
    return resident * 4096;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    // This is measured before the text is built, so the memory figure covers the string, the index
    // and the document together.
    const std::size_t resident_before = resident_bytes();
    // `megabytes << 20` gives bytes: 100 becomes 104857600, and the generated text ends a little
    // past that.
    auto text = std::make_shared<const std::string>(ordinary_text(megabytes << 20));
    const double mb = static_cast<double>(text->size()) / (1 << 20);
    std::printf("document over %.1f MB of ordinary text\n", mb);

    text_snapshot loaded;
    // Each of the 5 runs indexes the same shared string again, and `loaded` keeps the snapshot
    // from the last run.
    const double index_us = median_us(5, [&] { loaded = text_snapshot::from_text(text); });
    // The rate is megabytes / 1024 divided by seconds. For example, 100 MB in 200000 µs gives 100
    // / 1024 / 0.2 ≈ 0.49 GB/s.
    std::printf("  from_text (index lines and UTF-16 units)   %10.1f ms  (%.2f GB/s)\n",
                index_us / 1000, mb / 1024 / (index_us / 1e6));
    std::printf("    %zu lines, %zu UTF-16 units\n", loaded.line_count(), loaded.utf16_size());

    text_document doc;
    doc.assign(loaded, false);
    const std::size_t resident_loaded = resident_bytes();
    std::printf(
        "  memory after loading: %.1f MB resident for %.1f MB of text (%.3fx)\n",
        static_cast<double>(resident_loaded - resident_before) / (1 << 20), mb,
        static_cast<double>(resident_loaded - resident_before) / static_cast<double>(text->size()));

    const std::size_t middle = doc.snapshot().byte_offset(doc.snapshot().utf16_size() / 2);
    std::size_t at = middle;
    // `at++` puts each "x" right after the previous one, as typing does, so 1001 calls leave 1001
    // x's starting at `middle`.
    const double type_us = median_us(1001, [&] { doc.replace(at++, 0, "x", true); });
    std::printf("  type a key in the middle                   %10.2f us\n", type_us);
    // Deleting at `middle + 3` first removes 998 of the x's just typed and then 3 bytes of the
    // original text, so the size ends close to where it began.
    const double delete_us = median_us(1001, [&] { doc.replace(middle + 3, 1, ""); });
    std::printf("  delete a byte in the middle                %10.2f us\n", delete_us);
    // Lines and places all over the text, so each query descends the tree anew.
    const text_snapshot now = doc.snapshot();
    std::uint64_t pick = 1;
    // The seed is fixed at 1, so every run queries the same places. The modulo is applied to the
    // top 31 bits of each 64-bit step.
    const auto next = [&pick](std::size_t below) {
        pick = pick * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>(pick >> 33) % below;
    };
    // The query results are added into `sum` and printed modulo 7 at the end, so the calls have a
    // visible use.
    std::size_t sum = 0;
    const double line_us = median_us(1001, [&] { sum += now.line_start(next(now.line_count())); });
    const double line_of_us = median_us(1001, [&] { sum += now.line_of(next(now.size())); });
    const double units_us = median_us(1001, [&] { sum += now.utf16_offset(next(now.size())); });
    const double bytes_us =
        median_us(1001, [&] { sum += now.byte_offset(next(now.utf16_size())); });
    std::printf(
        "  line_start / line_of / utf16_offset / byte_offset  %.2f / %.2f / %.2f / %.2f us\n",
        line_us, line_of_us, units_us, bytes_us);

    text_snapshot copy;
    const double snapshot_us = median_us(1001, [&] { copy = doc.snapshot(); });
    std::printf("  snapshot copy                              %10.3f us\n", snapshot_us);

    // This doubles the document, giving undo and redo one large paste to revert and restore.
    doc.replace(middle, 0, loaded);  // paste the whole text into its middle
    // Each run undoes the paste and then redoes it, so every run begins and ends with the paste in
    // place.
    const double undo_us = median_us(9, [&] {
        doc.undo();
        doc.redo();
    });
    std::printf("  undo + redo of a %.0f MB paste               %10.2f us\n", mb, undo_us);
    // Each of the 9 runs pastes another full copy, so a 100 MB start grows to about eleven times
    // its size by the end.
    const double paste_us = median_us(9, [&] { doc.replace(middle, 0, loaded); });
    std::printf("  paste of a prepared %.0f MB text             %10.2f us\n", mb, paste_us);
    std::printf("  (size now %zu bytes, checksum %zu)\n", doc.size(), sum % 7);
    return 0;
}
