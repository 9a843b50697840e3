// CXmlPageCache: keeps the XML parser's freed memory pages for the next document. The parser
// allocates a document's nodes in pages of one size and frees them all when the document goes;
// the C library hands such memory back to the system, and mapping it in again costs more than
// parsing (a 50 MB log answer needs about 55 MB of nodes). Up to kMaxCachedBytes of pages are kept.
// Process-wide; any thread (one lock).
#pragma once

#include <cstddef>

class CXmlPageCache {
 public:
  // The parser's page request: its page size in the library build we use. Other sizes pass
  // straight to the C library.
  static constexpr size_t kPageBytes = 32768;
  static constexpr size_t kMaxCachedBytes = 64u * 1024 * 1024;

  // Routes the parser's allocations through the cache; later calls do nothing. Safe at any
  // time: every block, cached or not, comes from malloc, so blocks allocated before the call
  // are freed correctly after it.
  static void Install();

  static void* Allocate(size_t nBytes);
  static void Deallocate(void* pBlock);
};
