// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// The document against a plain std::string under random edits, typing, pastes, undo, redo and
// adopted texts, seeded so a failure repeats.
#include <gtest/gtest.h>

#include <random>

#include "document_model.h"

namespace kestrune::document {
namespace {

/// Random UTF-8 with line breaks, Chinese, emoji and accents; now and then longer than an
/// add-buffer chunk, so a paste gets pieces of its own.
std::string random_text(std::mt19937_64& random) {
    static constexpr const char* alphabet[] = {"a", "b", "\n", "中", "😀", "é", " "};
    std::size_t length = random() % 8;
    if (random() % 400 == 0) length = 30000 + random() % 10000;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % std::size(alphabet)];
    return text;
}

class Differential : public testing::TestWithParam<std::uint64_t> {};

TEST_P(Differential, MatchesAPlainStringAfterEveryStep) {
    std::mt19937_64 random(GetParam());
    testing_model::differential_run run(GetParam() + 1);
    for (int i = 0; i < 1200; ++i) {
        const auto choice = static_cast<unsigned>(random());
        const std::size_t a = random();
        const std::size_t b = random();
        const std::string difference = run.step(choice, a, b, random_text(random));
        ASSERT_EQ(difference, "") << "seed " << GetParam() << ", step " << i;
    }
    EXPECT_EQ(run.check_kept(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, Differential, testing::Values(1, 2, 3, 17, 2026));

}  // namespace
}  // namespace kestrune::document
