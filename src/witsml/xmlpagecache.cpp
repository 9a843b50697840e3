/*
 * Keeps freed parser pages behind one mutex: Allocate hands back a pooled block for an exact page
 * request, and Deallocate recognises page blocks by their usable size and pools them up to the
 * cap; everything else goes to malloc and free.
 */
#include "witsml/xmlpagecache.h"

#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include <pugixml.hpp>

namespace {

std::mutex g_mutex;
std::vector<void*>& Pages() {
  static std::vector<void*>* pPages = new std::vector<void*>();  // outlives every document
  return *pPages;
}

// Whether a block was allocated for a page request: malloc rounds a request up a little.
bool IsPageBlock(void* pBlock) {
  size_t nUsable = malloc_usable_size(pBlock);
  // A block requested a few bytes over kPageBytes also qualifies; handing it out for a page
  // request is still correct, as it holds at least kPageBytes.
  return nUsable >= CXmlPageCache::kPageBytes && nUsable < CXmlPageCache::kPageBytes + 64;
}

}  // namespace

void CXmlPageCache::Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    Pages().reserve(kMaxCachedBytes / kPageBytes);
    pugi::set_memory_management_functions(&CXmlPageCache::Allocate, &CXmlPageCache::Deallocate);
  });
}

void* CXmlPageCache::Allocate(size_t nBytes) {
  if (nBytes == kPageBytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Pages().empty()) {
      void* pBlock = Pages().back();
      Pages().pop_back();
      return pBlock;
    }
  }
  return std::malloc(nBytes);
}

void CXmlPageCache::Deallocate(void* pBlock) {
  if (pBlock == nullptr) return;
  if (IsPageBlock(pBlock)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The cap is counted in blocks: 64 MiB / 32 KiB = 2048 pooled pages, the same count Install
    // reserves.
    if (Pages().size() < kMaxCachedBytes / kPageBytes) {
      Pages().push_back(pBlock);
      return;
    }
  }
  std::free(pBlock);
}
