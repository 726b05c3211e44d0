// Exhaustive tables are checked whole in the plain build and as a sample in
// the sanitizer build (QUILLORA_TABLE_STRIDE, set by tests/CMakeLists.txt):
// there each value costs ten times as much, and what the sanitizers add
// (memory faults, undefined behaviour) shows on the same code paths in a
// sample. The plain build still checks every value.
#pragma once

#include <cstdint>

namespace quillora {

#ifdef QUILLORA_TABLE_STRIDE
inline constexpr std::int64_t table_stride = QUILLORA_TABLE_STRIDE;
#else
inline constexpr std::int64_t table_stride = 1;
#endif

// Whether entry i of a table of entries 0..last is checked: every
// table_stride-th, and always the first and the last, the range's ends.
constexpr bool in_table_sample(std::int64_t i, std::int64_t last) { return i % table_stride == 0 || i == last; }

}  // namespace quillora
