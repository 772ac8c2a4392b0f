// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
// A worker reads snapshots while the window's thread types, pastes, undoes and adopts: run
// under ThreadSanitizer too. Each snapshot must keep the text it had when it was taken.
#include <document/text_document.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestrune::document {
namespace {

TEST(Threads, AWorkerReadsSnapshotsWhileTheDocumentIsEdited) {
    text_document doc;
    doc.assign(text_snapshot::from_text(std::string(200000, 'x') + "\n中文\n"));

    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::pair<text_snapshot, std::string>> handed;  // a snapshot and its text
    std::shared_ptr<const std::string> written;                   // what the worker wrote out
    std::uint64_t written_version = 0;
    bool done = false;
    int mismatches = 0;

    std::jthread worker([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return handed || done; });
            if (!handed) return;
            auto [snapshot, expected] = std::move(*handed);
            handed.reset();
            lock.unlock();
            // Read it while the other thread goes on editing.
            const auto text = snapshot.contiguous();
            std::size_t lines = 0;
            snapshot.for_each_piece(0, snapshot.size(), [&](std::string_view bytes) {
                for (char c : bytes) lines += c == '\n';
                return true;
            });
            const bool same = *text == expected && lines + 1 == snapshot.line_count() &&
                              snapshot.utf16_offset(snapshot.size()) == snapshot.utf16_size();
            lock.lock();
            mismatches += same ? 0 : 1;
            written = text;
            written_version = snapshot.version();
        }
    });

    std::size_t caret = 1000;
    for (int i = 0; i < 600; ++i) {
        if (i % 50 == 49) {
            doc.undo();
            caret = 1000;
        } else if (i % 10 == 9) {  // a paste elsewhere, then typing goes on at a new place
            doc.replace((static_cast<std::size_t>(i) * 7919) % (doc.size() + 1), i % 3, "b");
            // In the middle, then at the end.
            caret = i % 20 == 9 ? doc.snapshot().line_start(1) + 1 : doc.size();
        } else {  // typing, key after key
            const char* key = i % 2 ? "键" : "a\n";
            doc.replace(caret, 0, key, true);
            caret += std::char_traits<char>::length(key);
        }
        const std::lock_guard lock(mutex);
        if (written) doc.adopt(std::exchange(written, nullptr), written_version);
        if (!handed) handed.emplace(doc.snapshot(), doc.snapshot().text());
        wake.notify_one();
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_one();
    worker.join();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kestrune::document
