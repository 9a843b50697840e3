// CLogDirection: which way a log grows, as its header's "direction" says: an increasing log gets
// new rows at larger indexes, a decreasing one (logged while pulling out, an upward pass) at
// smaller ones. The log import reads every "further", "behind" and "from where" through it, so an
// upward log is followed and paged in its own direction: a data request starts at the larger index
// and ends at the smaller, the mark is the smallest index written, and a curve's block is held from
// its first (shallowest) sample. Plain value. Any thread.
#pragma once

#include <string>
#include <string_view>

class CLogDirection {
 public:
  // The header's direction text; anything but "decreasing" (any case, blanks around) is the
  // standard's default, increasing.
  static CLogDirection FromText(std::string_view strDirection);
  static CLogDirection Increasing() { return CLogDirection(false); }
  static CLogDirection Decreasing() { return CLogDirection(true); }

  bool IsDecreasing() const { return m_bDecreasing; }
  // Whether index dA lies further along the log's growth than dB.
  bool Beyond(double dA, double dB) const { return m_bDecreasing ? dA < dB : dA > dB; }
  // The one of the two that lies further along.
  double Furthest(double dA, double dB) const { return Beyond(dA, dB) ? dA : dB; }
  // The start index of a data request from dFrom (the mark, or where the curves' blocks end) moved
  // back against the growth by dLag: a whole number at or behind that point, so no row between it
  // and dFrom is left out. An increasing log's start never goes below 0 (depths); a start at or
  // below 0 of an increasing log is taken as it is ("-1": everything).
  std::string StartBehind(double dFrom, double dLag) const;
  // The smallest step past dIndex along the growth: a start index that leaves out the row at dIndex
  // itself, for a store whose capped answers bring only the row asked from.
  std::string JustPast(double dIndex) const;

 private:
  explicit CLogDirection(bool bDecreasing) : m_bDecreasing(bDecreasing) {}

  bool m_bDecreasing = false;
};
