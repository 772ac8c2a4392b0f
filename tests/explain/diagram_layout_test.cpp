// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include <explain/diagram_layout.h>
#include <gtest/gtest.h>
#include <syntax/parse.h>

#include <set>
#include <string>
#include <string_view>

namespace kestrune::explain {
namespace {

// A font of fixed widths: 7 units a byte of ASCII, 14 a character beyond it.
metrics fixed_metrics() {
    // Width is summed byte by byte: 7 for an ASCII byte, 14 for the lead byte of a multi-byte
    // character and 0 for each continuation byte. For example, "a中" measures 7 + 14 = 21.
    return {[](std::string_view text) {
                double width = 0;
                for (const char c : text)
                    width +=
                        (static_cast<unsigned char>(c) < 0x80) ? 7 : ((c & 0xc0) == 0xc0 ? 14 : 0);
                return width;
            },
            16};
}

// On a parse failure the failure is recorded and an empty diagram is returned, so the caller's
// checks still run.
diagram drawn(std::string_view pattern) {
    const auto parsed = syntax::parse(pattern);
    EXPECT_TRUE(parsed) << pattern;
    return parsed ? lay_out(*parsed.tree, fixed_metrics()) : diagram{};
}

// Indexed by the integer value of box_style, so these names must keep that enum's order.
constexpr std::string_view style_names[] = {"terminal",   "text",      "character", "set",
                                            "assertion",  "reference", "other",     "group",
                                            "lookaround", "loop"};

// The boxes in drawing order, a line each: depth, style and label (a set's items after "|").
std::string summary(const diagram& d) {
    std::string out;
    for (const box& b : d.boxes) {
        out += std::string(2 * b.depth, ' ') + std::string(style_names[static_cast<int>(b.style)]);
        if (!b.label.empty()) out += " " + b.label;
        for (const std::string& item : b.items) out += " |" + item;
        out += "\n";
    }
    return out;
}

struct layout_row {
    std::string_view pattern;
    std::string_view boxes;  ///< without the start and end marks
};

// One row per kind of drawing.
const layout_row layout_rows[] = {
    {"abc|d", "text abc\ntext d\n"},
    {"(?<year>\\d{4})-", "group 组 1「year」\n  loop 4 次\n    character 数字\ntext -\n"},
    {"a+?b*+c?(?:x|y){2,5}",
     "loop 至少 1 次，懒惰\n  text a\nloop 任意次，占有\n  text b\nloop 可选\n  text c\n"
     "loop 2–5 次\n  group 非捕获组\n    text x\n    text y\n"},
    {"(?<=a)(?!b)^\\b$",
     "lookaround 后顾：前面是\n  text a\nlookaround 否定前瞻：后面不是\n  text b\n"
     "assertion 行首\nassertion 单词边界\nassertion 行尾\n"},
    {"(a)\\1(?1)(?R)",
     "group 组 1\n  text a\nreference 引用 组 1\nreference 递归 组 1\n"
     "reference 递归 整个表达式\n"},
    {"[^a-z\\d_]\\w.", "set 非以下任一 |a-z |\\d |_\ncharacter 单词字符\ncharacter 任一字符\n"},
    {"(a)?(?(1)b|c)",
     "loop 可选\n  group 组 1\n    text a\ngroup 条件分组\n"
     "  other 条件：组 1 已匹配\n  text b\n  text c\n"},
};

// Every drawing is framed by a start terminal box and an end terminal box, which the rows leave
// out.
TEST(DiagramLayout, BoxesOfEachKind) {
    for (const layout_row& row : layout_rows) {
        const diagram d = drawn(row.pattern);
        EXPECT_EQ(summary(d), "terminal\n" + std::string(row.boxes) + "terminal\n") << row.pattern;
    }
}

// Boxes nest or stand apart, inside the drawing; each node is drawn once; every rail stays in
// the drawing.
TEST(DiagramLayout, GeometryHolds) {
    std::vector<std::string_view> patterns;
    for (const layout_row& row : layout_rows) patterns.push_back(row.pattern);
    // A pattern that mixes nested groups, a lazy loop, a lookahead, a set and an atomic group,
    // beyond what the table covers.
    patterns.push_back("((a|bb|ccc)+?(?:d(?=e))*){3}|[xyz]{2,}(?>f|g)h");
    for (const std::string_view pattern : patterns) {
        const diagram d = drawn(pattern);
        const rect whole{0, 0, d.width, d.height};
        // Terminal boxes are left out of the drawn-once check, so only content boxes must carry
        // distinct node ids.
        std::set<std::uint32_t> nodes;
        for (std::size_t i = 0; i < d.boxes.size(); ++i) {
            const box& a = d.boxes[i];
            EXPECT_TRUE(whole.contains(a.place)) << pattern << " box " << i;
            EXPECT_GT(a.place.width, 0) << pattern << " box " << i;
            if (a.style != box_style::terminal) {
                EXPECT_TRUE(nodes.insert(a.node).second)
                    << pattern << " node drawn twice " << a.node;
            }
            for (std::size_t j = i + 1; j < d.boxes.size(); ++j) {
                const box& b = d.boxes[j];
                // Only overlapping pairs are checked. Since j always comes after i, an overlap is
                // accepted only when the earlier box contains the later, deeper one.
                if (!a.place.overlaps(b.place)) continue;
                // Overlapping boxes are a frame and its content, drawn frame first.
                EXPECT_TRUE(a.place.contains(b.place) && b.depth > a.depth)
                    << pattern << " boxes " << i << " and " << j << " overlap";
            }
        }
        for (const rail& r : d.rails)
            for (const point& p : r.points)
                EXPECT_TRUE(p.x >= 0 && p.x <= d.width && p.y >= 0 && p.y <= d.height) << pattern;
        // A note is checked as 16 units tall, the same 16 passed in fixed_metrics, and it must end
        // at or above the drawing's bottom.
        for (const note& n : d.notes)
            EXPECT_TRUE(n.at.x >= 0 && n.at.y >= 0 && n.at.y + 16 <= d.height) << pattern;
    }
}

TEST(DiagramLayout, SizesGrowWithContent) {
    EXPECT_LT(drawn("ab").width, drawn("abcdef").width);
    EXPECT_LT(drawn("a").height, drawn("a|b").height);
    EXPECT_LT(drawn("[a]").height, drawn("[abc]").height);
    EXPECT_LT(drawn("(a)").width, drawn("(?<long_name_here>a)").width);
    // The loop's count goes under its rail, below the content.
    const diagram looped = drawn("x+");
    ASSERT_EQ(looped.notes.size(), 1u);
    EXPECT_GT(looped.notes.front().at.y, looped.boxes[2].place.bottom());
}

TEST(DiagramLayout, BoxAtFindsTheInnermost) {
    // For "(a)" the boxes are start, group, letter and end. A point just inside the letter also
    // lies in the group, and box_at must pick the letter, the deeper box.
    const diagram d = drawn("(a)");
    const box& letter = d.boxes[2];
    ASSERT_EQ(letter.label, "a");
    const auto found = d.box_at({letter.place.x + 1, letter.place.y + 1});
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, 2u);
    // A point just inside the group's corner falls outside the letter, so the group itself is
    // found.
    const auto frame = d.box_at({d.boxes[1].place.x + 1, d.boxes[1].place.y + 1});
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, 1u);
    // A point off the drawing finds no box.
    EXPECT_FALSE(d.box_at({-5, -5}));
}

}  // namespace
}  // namespace kestrune::explain
