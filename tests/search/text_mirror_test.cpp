// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <search/text_mirror.h>

#include <random>
#include <string>
#include <vector>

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
// ASCII, CJK, emoji and line breaks) against the reference. Snapshots are taken now and then and
// written out later, some adopted back in any order (as outcomes of searches would be): each
// must keep the text it had, and the mirror must go on from whatever it adopted.
TEST(TextMirror, FollowsEveryEditAndKeepsSnapshotsUnchanged) {
    const std::u32string alphabet = U"ab \n中文😀é\U0001F600x";
    std::mt19937 random(20261216);
    reference_text reference;
    text_mirror mirror;
    struct taken {
        text_snapshot snapshot;
        std::string text;
    };
    std::vector<taken> snapshots;

    for (int edit = 0; edit < 3000; ++edit) {
        // Positions on character boundaries, as a text box gives them.
        const std::size_t chars = reference.points.size();
        std::size_t at_index = random() % (chars + 1);
        if (edit % 3 == 0) at_index = chars;  // typing at the end is the common case
        const std::size_t removed_chars =
            random() % 4 == 0 ? random() % (chars - at_index + 1) % 5 : 0;
        std::u32string added;
        for (std::size_t n = random() % 4; n > 0; --n)
            added += alphabet[random() % alphabet.size()];

        std::size_t position = 0, removed = 0;
        for (std::size_t i = 0; i < at_index; ++i)
            position += reference_text::units(reference.points[i]);
        for (std::size_t i = at_index; i < at_index + removed_chars; ++i)
            removed += reference_text::units(reference.points[i]);

        reference.replace(position, removed, added);
        mirror.replace(position, removed, utf8(added));
        ASSERT_EQ(mirror.utf16_size(), reference.size_units());

        if (random() % 7 == 0) snapshots.push_back({mirror.snapshot(), utf8(reference.points)});
        if (!snapshots.empty() && random() % 11 == 0) {
            // A search of some earlier snapshot comes back.
            const taken& back = snapshots[random() % snapshots.size()];
            const auto written = back.snapshot.write_out();
            ASSERT_EQ(*written, back.text) << "after edit " << edit;
            mirror.adopt(written, back.snapshot.version());
        }
        if (edit % 61 == 0) {
            const auto now = mirror.text();
            ASSERT_EQ(*now, utf8(reference.points)) << "after edit " << edit;
            ASSERT_TRUE(mirror.is_current(*now));
        }
    }
    EXPECT_EQ(*mirror.snapshot().write_out(), utf8(reference.points));
    for (const auto& [snapshot, text] : snapshots) EXPECT_EQ(*snapshot.write_out(), text);
}

TEST(TextMirror, AssignAndPositionsPastTheEnd) {
    text_mirror mirror;
    mirror.assign("中文😀");
    EXPECT_EQ(mirror.utf16_size(), 4u);
    mirror.replace(99, 5, "!");  // past the end: appended
    EXPECT_EQ(*mirror.text(), "中文😀!");
    mirror.replace(2, 99, "");  // removing past the end: up to the end
    EXPECT_EQ(*mirror.text(), "中文");
    const auto snapshot = mirror.snapshot();
    mirror.replace(0, 1, "x");
    EXPECT_EQ(*snapshot.write_out(), "中文");
    EXPECT_EQ(*mirror.text(), "x文");
    EXPECT_TRUE(text_mirror().snapshot().empty());
    EXPECT_FALSE(snapshot.empty());

    // A text counted already (a loaded file, on the loader's worker) edits the same.
    mirror.assign("中文😀", 4);
    EXPECT_EQ(mirror.utf16_size(), 4u);
    mirror.replace(2, 2, "!");
    EXPECT_EQ(*mirror.text(), "中文!");
    EXPECT_EQ(mirror.utf16_size(), 3u);
}

// An edit on the window's thread costs the edit only: the text is written out by whoever takes
// the snapshot (the search's worker), and the mirror goes on from the newest copy that comes
// back, ignoring an older one that comes back late.
TEST(TextMirror, EditsAreWrittenOutByTheSearchNotTheEditor) {
    text_mirror mirror;
    mirror.assign(std::string(1 << 20, 'a'));
    const auto assigned = mirror.snapshot().write_out();
    mirror.replace(0, 0, "b");
    const text_snapshot first = mirror.snapshot();
    mirror.replace(1, 0, "c");
    const text_snapshot second = mirror.snapshot();
    EXPECT_EQ(mirror.pending_edits(), 2u);
    EXPECT_EQ(first.write_out()->substr(0, 2), "ba");
    EXPECT_EQ(second.base_size(), assigned->size());  // nothing written out by the edits

    const auto newer = second.write_out();
    EXPECT_FALSE(mirror.is_current(*newer));
    mirror.adopt(newer, second.version());
    EXPECT_TRUE(mirror.is_current(*newer));
    EXPECT_EQ(mirror.pending_edits(), 0u);
    mirror.adopt(first.write_out(), first.version());  // late and older: ignored
    EXPECT_TRUE(mirror.is_current(*newer));

    mirror.assign("new");
    mirror.adopt(newer, second.version());  // from before the text was replaced: ignored
    EXPECT_EQ(*mirror.text(), "new");
}

TEST(TextMirror, TypingWithNobodyTakingTheTextMergesAndStaysBounded) {
    text_mirror mirror;
    mirror.assign("x");
    for (int i = 0; i < 1000; ++i) mirror.replace(1 + static_cast<std::size_t>(i), 0, "y");
    EXPECT_EQ(mirror.pending_edits(), 1u);  // one run of typing is one edit
    for (std::size_t i = 0; i < 2 * text_mirror::most_pending_edits; ++i) mirror.replace(0, 0, "z");
    EXPECT_LE(mirror.pending_edits(), text_mirror::most_pending_edits);
    EXPECT_EQ(*mirror.text(),
              std::string(2 * text_mirror::most_pending_edits, 'z') + "x" + std::string(1000, 'y'));
}

TEST(TextMirror, ReusesTheBufferOfATextLetGo) {
    // Typing with a search after every key: the search writes the text out, the list keeps the
    // newest and lets go of the one before.
    text_mirror mirror;
    mirror.assign(std::string(1000, 'a'));
    std::shared_ptr<const std::string> shown;
    std::vector<const char*> buffers;
    for (const char* key : {"b", "c", "d", "e"}) {
        mirror.replace(0, 0, key);
        const text_snapshot taken = mirror.snapshot();
        auto written = taken.write_out();
        buffers.push_back(written->data());
        mirror.adopt(written, taken.version());
        shown = std::move(written);
    }
    EXPECT_EQ(*shown, "edcb" + std::string(1000, 'a'));
    // Two buffers take turns: the third copy is in the buffer the first one made.
    EXPECT_EQ(buffers[2], buffers[0]);
    EXPECT_EQ(buffers[3], buffers[1]);
}

}  // namespace
}  // namespace kestrune::search
