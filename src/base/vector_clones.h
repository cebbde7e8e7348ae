// Marks a hot loop to be built twice, for 256-bit vector units and for any x86-64, chosen when the program starts.
// Clang before 17 leaves out functions that only a cloned one calls, and clones no templates: there the loop is built
// once, for the plain target.
#pragma once

#if defined(__clang__) && __clang_major__ < 17
#define DSO_VECTOR_CLONES
#else
#define DSO_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#endif
