// CBlockMemo: what the passes of a run last found in each curve block they looked at (database
// well + curve): the block's length in bytes and the range of its samples. Reading where a block
// ends costs the whole block on some databases (a compressed or overflowing value is read whole to
// cut a piece of it), while its length is known without reading it; so a block whose length is
// unchanged since it was last looked at is taken to hold what it held then, and an idle pass
// reads lengths only. Any change of length (another writer, a block put back) is read again.
// Kept for one run of a followed well, never saved. Plain value, owned by the followed well's
// progress. One thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

// The depths (metres) of a curve's first and last stored sample.
struct CCurveExtent {
  double dFirst = 0.0;
  double dLast = 0.0;
};

class CBlockMemo {
 public:
  // The range noted for the block when it had nBytes then; nullopt when none was noted or the
  // length changed since.
  std::optional<CCurveExtent> Find(const std::string& strUWI, const std::string& strID, size_t nBytes) const;
  void Note(const std::string& strUWI, const std::string& strID, size_t nBytes, const CCurveExtent& extent);
  void Forget(const std::string& strUWI, const std::string& strID) { m_blocks.erase({strUWI, strID}); }

 private:
  struct CSeen {
    size_t nBytes = 0;
    CCurveExtent extent;
  };
  std::map<std::pair<std::string, std::string>, CSeen> m_blocks;
};
