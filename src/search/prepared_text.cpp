// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#include "prepared_text.h"

#include <text/fresh_pages.h>
#include <text/text_positions.h>
#include <text/utf8_steps.h>

#include <algorithm>
#include <new>

#include "layers/ascii_bytes/ascii_bytes.h"
#include "pattern.h"

namespace kestrune::search {

namespace {

// Room for `count` code points, its pages faulted in at once where the system can: one by one
// they cost ten times the decoding here.
std::unique_ptr<UChar32[], detail::utf32_release> allocate(std::size_t count) {
    // At least one code point's room is always taken, so an empty text still maps a nonzero length
    // (mmap refuses a length of zero) and the deleter records a real size.
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(UChar32);
#if defined(__linux__)
    // An anonymous private mapping comes back page-aligned and zero-filled; fault_in then takes
    // its pages in before the decoding loop writes into them.
    void* range = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (range == MAP_FAILED) throw std::bad_alloc();
    text::fault_in(range, bytes);
    // The byte count travels in the deleter, so utf32_release later unmaps exactly the length
    // mapped here.
    return {static_cast<UChar32*>(range), {bytes}};
#else
    return {new UChar32[bytes / sizeof(UChar32)], {bytes}};
#endif
}

}  // namespace

void detail::utf32_release::operator()(UChar32* points) const {
#if defined(__linux__)
    // Must pair with allocate(): munmap of the recorded byte count on Linux, delete[] of the array
    // elsewhere.
    munmap(points, bytes);
#else
    delete[] points;
#endif
}

utf32_copy::utf32_copy(std::string_view text) : m_text(text) {
    const std::size_t size = text.size();
    std::size_t points = 0;
    // In well-formed UTF-8, each byte that is not a continuation byte starts one code point, so
    // this counts code points: "aé" is three bytes, two of them leading, so two code points.
    for (std::size_t i = 0; i < size; ++i) points += !text::is_utf8_continuation(text[i]);
    m_points = allocate(points);
    m_size = points;
    // One kept offset per stride code points, plus room for the closing entry pushed after the
    // loop.
    m_byte_at.reserve(points / stride + 2);
    UChar32* out = m_points.get();
    std::size_t at = 0;
    std::size_t count = 0;
    while (at < size) {
        // m_byte_at[k] is the byte offset of code point k * stride; with stride 64, code point 130
        // is found by walking from m_byte_at[2], the offset of code point 128.
        if (count % stride == 0) m_byte_at.push_back(static_cast<std::int32_t>(at));
        out[count++] = text::decode_utf8(text.data() + at);
        at += text::utf8_length(text[at]);
    }
    // When the count ends on a stride boundary, the text's size becomes one more entry, so asking
    // for the end index finds one: 128 code points keep offsets for 0 and 64, then the size for
    // index 128.
    if (count % stride == 0) m_byte_at.push_back(static_cast<std::int32_t>(size));
}

std::int32_t utf32_copy::byte_offset(std::size_t index) const {
    // A fresh walker for each call, so a single lookup walks at most stride code points from the
    // nearest kept offset.
    return offsets(*this).of(index);
}

std::int32_t utf32_copy::offsets::of(std::size_t index) {
    // Asking behind the last answer, or more than a stride ahead, restarts at the kept offset at
    // or before `index`; a short step forward walks on from the last answer instead.
    if (index < m_index || index - m_index > stride) {  // behind, or far ahead
        // For example, index 200 with stride 64 restarts at code point 192 and then walks 8 code
        // points.
        m_index = index - index % stride;
        m_byte = m_copy->m_byte_at[index / stride];
    }
    // Each step adds the length of the UTF-8 sequence led by the current byte, so the walk always
    // stays on character starts.
    for (; m_index < index; ++m_index)
        m_byte += static_cast<std::int32_t>(text::utf8_length(m_copy->m_text[m_byte]));
    return m_byte;
}

std::size_t utf32_copy::memory_bytes() const {
    // The vector's capacity, not its size, since its reserved room is memory held as well.
    return m_size * sizeof(UChar32) + m_byte_at.capacity() * sizeof(std::int32_t);
}

// Every later check, and the UTF-32 copy, see only the text up to its first NUL.
prepared_text::prepared_text(std::string_view text) : m_subject(until_nul(text)) {}

prepared_text::prepared_text(std::string_view text, bool well_formed) : prepared_text(text) {
    // A well-formed text cut at its first NUL is still well-formed: a NUL is a whole character.
    if (well_formed) m_utf8 = true;
}

bool prepared_text::is_utf8() const {
    // The mutable optional caches the answer, so the whole-text check runs at most once per
    // prepared_text.
    if (!m_utf8) m_utf8 = text::is_valid_utf8(m_subject);
    return *m_utf8;
}

bool prepared_text::is_ascii() const {
    if (!m_ascii) m_ascii = detail::is_ascii(m_subject);
    return *m_ascii;
}

const utf32_copy* prepared_text::utf32() const {
    // Emplacing an empty pointer first records that a copy was tried, so a text that is too large
    // or not well-formed is not looked at again on later calls.
    if (!m_utf32) {
        m_utf32.emplace();
        if (m_subject.size() <= utf32_limit && is_utf8())
            *m_utf32 = std::make_unique<const utf32_copy>(m_subject);
    }
    return m_utf32->get();
}

}  // namespace kestrune::search
