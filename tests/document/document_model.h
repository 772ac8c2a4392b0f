// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain model of the document for differential tests: the whole text in one std::string and
// every state of it kept for undo and redo. Drives a text_document and the model with the same
// random edits and reports the first difference.

#include <document/text_document.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kestrune::document::testing_model {

/// Lines and positions of `text` worked out the slow, plain way.
struct plain_text {
    std::string text;

    [[nodiscard]] std::size_t line_of(std::size_t offset) const;
    [[nodiscard]] std::size_t line_start(std::size_t line) const;
    [[nodiscard]] std::size_t utf16_offset(std::size_t offset) const;
};

/// The empty string when `snapshot` holds `expected` in every way asked, else what differs.
/// `probe` picks the offsets, lines and units checked.
[[nodiscard]] std::string compare(const text_snapshot& snapshot, const std::string& expected,
                                  std::mt19937_64& probe);

/// Runs `steps` random operations read from `next` (a byte source: random numbers or fuzz
/// input) on a document and on the model, comparing after each. Returns the first difference.
class differential_run {
public:
    explicit differential_run(std::uint64_t probe_seed) : m_probe(probe_seed) {}
    /// One operation chosen by `choice`, with `a`, `b` and `text` as its arguments.
    std::string step(unsigned choice, std::size_t a, std::size_t b, const std::string& text);
    /// Checks every snapshot taken earlier still holds what it held.
    std::string check_kept();

private:
    text_document m_doc;
    std::vector<std::string> m_done{""};  ///< states reachable by undo; back() is now
    std::vector<std::string> m_undone;
    bool m_typing = false;  ///< the last step was typing, which the next may continue
    std::size_t m_typing_end = 0;
    std::vector<std::pair<text_snapshot, std::string>> m_kept;
    std::mt19937_64 m_probe;
};

}  // namespace kestrune::document::testing_model
