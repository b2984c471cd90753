#pragma once

#include <cstddef>

// The first occurrence of `needle` (n bytes, n >= 1) in [begin, end), or nullptr. Uses
// AVX2 where the processor has it: the name scan is bound by this search.
const char* findSubstring(const char* begin, const char* end, const char* needle, size_t n);
