// SPDX-FileCopyrightText: 2026 Kestrune
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run pipeline lives in its own library now (kestrune_search_run); this path stays for
// callers that include it by its old name.
#include <search/run/search_request.h>
