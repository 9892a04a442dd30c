#pragma once

#include <cstddef>

// Maps in the pages of [p, p + bytes) for writing before they are used: one call instead of a
// page fault for every page of a large table that is about to be filled. Memory whose pages
// are already there, or a system that cannot, is left as it is; the contents never change.
void platformPrefaultForWrite(void* p, std::size_t bytes);
