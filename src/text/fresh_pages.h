// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and pages fault as written
#endif
#endif

namespace kestrune::text {

/// Faults the fresh pages of [range, range + bytes) in at once, where the system can: faulting
/// tens of megabytes in one page at a time costs more than the work written into them. Elsewhere
/// the pages fault in as they are written.
inline void fault_in(void* range, std::size_t bytes) {
#if defined(__linux__)
    madvise(range, bytes, MADV_POPULATE_WRITE);
#else
    (void)range;
    (void)bytes;
#endif
}

}  // namespace kestrune::text
