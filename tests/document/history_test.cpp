// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// Undo, redo, typing merged into one step, and adopting a written-out text.
#include <document/text_document.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kestrune::document {
namespace {

// Three edits and then a walk back. The second edit replaces the six bytes of " world" at offset 5
// with a line break and two three-byte characters.
TEST(History, UndoAndRedoWalkEveryStepBothWays) {
    text_document doc;
    doc.replace(0, 0, "hello world");
    doc.replace(5, 6, "\n中文");
    doc.replace(0, 1, "H");
    ASSERT_EQ(doc.snapshot().text(), "Hello\n中文");

    // Undo hands back the change it made to the text. Reversing the "H" edit therefore reports one
    // byte removed and one added at offset 0.
    const auto undone = doc.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(doc.snapshot().text(), "hello\n中文");
    EXPECT_EQ(undone->change.offset, 0u);
    EXPECT_EQ(undone->change.removed, 1u);
    EXPECT_EQ(undone->change.added, 1u);
    const auto second = doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "hello world");
    // Reversing the second edit takes out the line break and puts back a text with no break, so
    // one line is removed and none are added.
    EXPECT_EQ(second->change.added_lines, 0u);
    EXPECT_EQ(second->change.removed_lines, 1u);
    EXPECT_EQ(second->selection_end, 11u);  // the restored " world" is selected
    doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "");
    EXPECT_FALSE(doc.can_undo());
    EXPECT_FALSE(doc.undo());

    // Two redos reapply the first two edits in order and stop short of the "H".
    doc.redo();
    doc.redo();
    EXPECT_EQ(doc.snapshot().text(), "hello\n中文");
    EXPECT_EQ(doc.snapshot().line_count(), 2u);
    // A new edit drops what could be redone.
    doc.replace(0, 0, ">");
    EXPECT_FALSE(doc.can_redo());
    EXPECT_EQ(doc.snapshot().text(), ">hello\n中文");
}

// Versions chain: each change's before is the previous change's after. An undo is a change of its
// own, so it moves the version past second.after instead of going back to an older number.
TEST(History, EveryChangeGetsANewVersionAndReportsWhereItWent) {
    text_document doc;
    const auto first = doc.replace(0, 0, "ab");
    const auto second = doc.replace(1, 0, "x\n");
    EXPECT_EQ(first.after, second.before);
    EXPECT_EQ(second.after, doc.version());
    EXPECT_EQ(second.added_lines, 1u);
    const auto undone = doc.undo();
    EXPECT_EQ(undone->change.before, second.after);
    EXPECT_GT(doc.version(), second.after);
}

// Keys typed at the end merge into one undo step, even across a line break, until close_step ends
// it. "d" and "e" then form a second step, and "!" at offset 0 forms a third.
TEST(History, TypingMergesIntoOneStepUntilTheStepIsClosed) {
    text_document doc;
    doc.replace(0, 0, "x ");
    for (const char* key : {"a", "b", "\n", "c"}) doc.replace(doc.size(), 0, key, true);
    doc.close_step();
    doc.replace(doc.size(), 0, "d", true);
    doc.replace(doc.size(), 0, "e", true);
    doc.replace(0, 0, "!", true);  // elsewhere: a step of its own
    ASSERT_EQ(doc.snapshot().text(), "!x ab\ncde");

    doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "x ab\ncde");
    doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "x ab\nc");
    // The merged step is "ab\nc": 4 bytes and one line break removed together.
    const auto typed = doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "x ");
    EXPECT_EQ(typed->change.removed, 4u);
    EXPECT_EQ(typed->change.removed_lines, 1u);
    doc.redo();
    EXPECT_EQ(doc.snapshot().text(), "x ab\nc");
}

// 3 << 20 is 3,145,728 bytes of 'p', plus one line break. They go in between "before " and
// "after", so the text has two lines.
TEST(History, ALargePasteUndoesToTheSameStateNotACopy) {
    text_document doc;
    doc.replace(0, 0, "before after");
    const text_snapshot kept = doc.snapshot();
    const auto paste = text_snapshot::from_text(std::string(3 << 20, 'p') + "\n");
    doc.replace(7, 0, paste);
    EXPECT_EQ(doc.size(), 12u + paste.size());
    EXPECT_EQ(doc.snapshot().line_count(), 2u);
    doc.undo();
    EXPECT_TRUE(doc.snapshot().text() == kept.text());
    // A string of more than a chunk goes in as pieces of its own.
    doc.replace(6, 1, std::string(200000, 'q'));
    // The 200,000 bytes replace the space at offset 6, so "after" now starts at 200006. Asking for
    // 10 bytes there yields only the 5 that remain.
    EXPECT_EQ(doc.snapshot().text(6, 3), "qqq");
    EXPECT_EQ(doc.snapshot().text(200006, 10), "after");
}

// Each snapshot is paired with its text when it is taken. All are checked only at the end, after
// typing, a paste, an undo and more typing have changed the document.
TEST(Snapshots, KeepTheirTextWhateverTheDocumentDoesAfterwards) {
    text_document doc;
    std::vector<std::pair<text_snapshot, std::string>> taken;
    const auto take = [&] { taken.emplace_back(doc.snapshot(), doc.snapshot().text()); };
    take();
    for (const char* key : {"a", "b", "\n", "中"}) {  // typing at the end, one step
        doc.replace(doc.size(), 0, key, true);
        take();
    }
    for (const char* key : {"x", "y"}) {  // typing in the middle
        doc.replace(1, 0, key, true);
        take();
    }
    // Replaces "ay": the second typed key went in at offset 1, in front of the first.
    doc.replace(0, 2, text_snapshot::from_text(std::string("pasted\n")));
    take();
    doc.undo();
    take();
    doc.replace(doc.size(), 0, "z", true);
    take();
    for (const auto& [snapshot, text] : taken) {
        EXPECT_EQ(snapshot.text(), text);
        EXPECT_EQ(snapshot.size(), text.size());
        EXPECT_EQ(snapshot.line_count(),
                  1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    }
}

// By default assign keeps the earlier text as a step that undo can return to. Passing false leaves
// nothing to undo.
TEST(History, AssignReplacesTheTextAndMayForgetTheHistory) {
    text_document doc;
    doc.replace(0, 0, "old");
    doc.assign(text_snapshot::from_text(std::string("new\ntext")));
    EXPECT_EQ(doc.snapshot().line_count(), 2u);
    doc.undo();
    EXPECT_EQ(doc.snapshot().text(), "old");
    doc.assign(text_snapshot::from_text(std::string("file")), false);
    EXPECT_FALSE(doc.can_undo());
    EXPECT_EQ(doc.snapshot().text(), "file");
}

TEST(Adopt, LaterSnapshotsReadFromTheWrittenOutTextUntilTheNextEdit) {
    text_document doc;
    doc.assign(text_snapshot::from_text(std::string(100000, 'a') + "\n" + std::string(50, 'b')));
    // After "typed\n" goes in at offset 10, the third line starts at 100000 + 1 + 6 = 100007.
    doc.replace(10, 0, "typed\n", true);
    const text_snapshot searched = doc.snapshot();
    const auto written = searched.contiguous();
    EXPECT_NE(searched.contiguous(), written);  // pieces of two buffers: written out each time
    // adopt takes the buffer written out for that version, so later snapshots return that very
    // pointer from contiguous(). utf16_size equals the byte count because every character is
    // ASCII.
    doc.adopt(written, searched.version());
    EXPECT_EQ(doc.snapshot().contiguous(), written);
    EXPECT_EQ(doc.snapshot().text(), *written);
    EXPECT_EQ(doc.snapshot().line_count(), 3u);
    EXPECT_EQ(doc.snapshot().line_start(2), 100007u);
    EXPECT_EQ(doc.snapshot().utf16_size(), written->size());

    // A text written out before the last edit is not taken.
    doc.replace(0, 0, "z");
    const auto stale = searched.contiguous();
    // The document has been edited since searched.version(), so this adopt leaves the document as
    // it was.
    doc.adopt(stale, searched.version());
    EXPECT_NE(doc.snapshot().contiguous(), stale);
    EXPECT_EQ(doc.snapshot().text(0, 2), "za");
    // Undo returns to the adopted state and reads the same bytes as the written-out buffer.
    doc.undo();
    EXPECT_EQ(doc.snapshot().text(), *written);
}

}  // namespace
}  // namespace kestrune::document
