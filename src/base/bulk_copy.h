// Copies of sample buffers of a megabyte and more.
#pragma once

#include <cstddef>

// Copies `count` bytes, as memmove does. A block larger than the caches keep for one task, apart from where it goes, is
// copied a vector at a time with stores that go straight to memory, without first reading what they replace: the C
// library's copy moves such blocks with the processor's string instruction, which takes twice as long on some
// processors.
void CopyPastTheCaches(void* to, const void* from, std::size_t count);
