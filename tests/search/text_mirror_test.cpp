// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <search/text_mirror.h>

namespace kestrune::search {
namespace {

// The reference: the text as code points, edited in UTF-16 positions the slow, obvious way.
struct reference_text {
    std::u32string points;

    static std::size_t units(char32_t c) { return c > 0xFFFF ? 2 : 1; }
    std::size_t size_units() const {
        std::size_t n = 0;
        for (char32_t c : points) n += units(c);
        return n;
    }
    // Index of the code point at UTF-16 position `position` (always a character boundary here).
    std::size_t index_of(std::size_t position) const {
        std::size_t i = 0, at = 0;
        while (i < points.size() && at < position) at += units(points[i++]);
        return i;
    }
    void replace(std::size_t position, std::size_t removed, const std::u32string& added) {
        const std::size_t from = index_of(position);
        const std::size_t to = index_of(position + removed);
        points.replace(from, to - from, added);
    }
};

std::string utf8(const std::u32string& points) {
    std::string out;
    for (char32_t c : points) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Random edits of every kind (typing at the end and in the middle, deleting, pasting across
// ASCII, CJK, emoji and line breaks) against the reference; snapshots taken now and then must
// keep the text they had.
TEST(TextMirror, FollowsEveryEditAndKeepsSnapshotsUnchanged) {
    const std::u32string alphabet = U"ab \n中文😀é\U0001F600x";
    std::mt19937 random(20261216);
    reference_text reference;
    text_mirror mirror;
    std::vector<std::pair<std::shared_ptr<const std::string>, std::string>> snapshots;

    for (int edit = 0; edit < 3000; ++edit) {
        // Positions on character boundaries, as a text box gives them.
        const std::size_t chars = reference.points.size();
        std::size_t at_index = random() % (chars + 1);
        if (edit % 3 == 0) at_index = chars;  // typing at the end is the common case
        const std::size_t removed_chars = random() % 4 == 0 ? random() % (chars - at_index + 1) % 5 : 0;
        std::u32string added;
        for (std::size_t n = random() % 4; n > 0; --n) added += alphabet[random() % alphabet.size()];

        std::size_t position = 0, removed = 0;
        for (std::size_t i = 0; i < at_index; ++i) position += reference_text::units(reference.points[i]);
        for (std::size_t i = at_index; i < at_index + removed_chars; ++i)
            removed += reference_text::units(reference.points[i]);

        reference.replace(position, removed, added);
        mirror.replace(position, removed, utf8(added));
        ASSERT_EQ(mirror.text(), utf8(reference.points)) << "after edit " << edit;
        ASSERT_EQ(mirror.utf16_size(), reference.size_units());

        if (edit % 97 == 0) {
            auto snapshot = mirror.snapshot();
            snapshots.emplace_back(snapshot, *snapshot);
        }
    }
    for (const auto& [snapshot, text] : snapshots) EXPECT_EQ(*snapshot, text);
}

TEST(TextMirror, AssignAndPositionsPastTheEnd) {
    text_mirror mirror;
    mirror.assign("中文😀");
    EXPECT_EQ(mirror.utf16_size(), 4u);
    mirror.replace(99, 5, "!");  // past the end: appended
    EXPECT_EQ(mirror.text(), "中文😀!");
    mirror.replace(2, 99, "");  // removing past the end: up to the end
    EXPECT_EQ(mirror.text(), "中文");
    const auto snapshot = mirror.snapshot();
    mirror.replace(0, 1, "x");
    EXPECT_EQ(*snapshot, "中文");
    EXPECT_EQ(mirror.text(), "x文");

    // A text counted already (a loaded file, on the loader's worker) edits the same.
    mirror.assign("中文😀", 4);
    EXPECT_EQ(mirror.utf16_size(), 4u);
    mirror.replace(2, 2, "!");
    EXPECT_EQ(mirror.text(), "中文!");
    EXPECT_EQ(mirror.utf16_size(), 3u);
}

TEST(TextMirror, ReusesTheBufferOfASnapshotLetGo) {
    // Typing with a search after every key: each edit copies the text the search holds.
    text_mirror mirror;
    mirror.assign(std::string(1000, 'a'));
    auto held = mirror.snapshot();
    mirror.replace(0, 0, "b");  // copies into a new buffer with room to grow
    const char* grown = mirror.text().data();
    for (const char* key : {"c", "d", "e"}) {
        auto next = mirror.snapshot();
        held = std::move(next);     // the search before lets go of its text
        mirror.replace(0, 0, key);  // copies into the buffer let go of
    }
    EXPECT_EQ(mirror.text(), "edcb" + std::string(1000, 'a'));
    EXPECT_EQ(*held, "dcb" + std::string(1000, 'a'));
    // The two buffers take turns: the third copy is in the buffer the first one made.
    EXPECT_EQ(held->data(), grown);
}

}  // namespace
}  // namespace kestrune::search
