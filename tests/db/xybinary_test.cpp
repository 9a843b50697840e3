// CXYBinary: the 16-byte little-endian sample layout, the searches, the tolerant sorted insert,
// and the batch merge that must leave exactly what one InsertSorted per sample leaves.
#include "db/xybinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Builds a block by Add in the given order, with y set to ten times x, so a test can check y by
// its x (4 gives 40); Add keeps the order it is given, so callers pass ascending x wherever a
// search depends on it.
CXYBinary Block(std::initializer_list<double> arrX) {
  CXYBinary block;
  for (double dX : arrX) EXPECT_TRUE(block.Add(dX, dX * 10));
  return block;
}

// Reads every x back by index in stored order, the form in which the ordering tests compare whole
// blocks.
std::vector<double> Xs(const CXYBinary& block) {
  std::vector<double> arrX;
  for (int i = 0; i < block.GetCount(); ++i) arrX.push_back(block.GetX(i));
  return arrX;
}

// One Add on a new block fills its first sixteen bytes with x and then y, each as eight
// little-endian bytes, and GetLength counts exactly that one sample with no header before it.
TEST(XYBinaryTest, SamplesAreLittleEndianDoublePairsWithoutHeader) {
  CXYBinary block;
  ASSERT_TRUE(block.Add(1.5, -2.25));
  const unsigned char arrExpected[16] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0x02, 0xC0};
  ASSERT_EQ(block.GetLength(), 16u);
  EXPECT_EQ(std::memcmp(block.GetData(), arrExpected, 16), 0);
}

// A new block already has sixteen bytes allocated, yet GetCount is zero, so the count follows the
// length in use rather than the allocation; Find on no samples returns -1.
TEST(XYBinaryTest, NewBlockHoldsSixteenZeroBytesAndNoSample) {
  CXYBinary block;
  EXPECT_TRUE(block.HasHandle());
  EXPECT_EQ(block.GetAllocated(), 16u);
  EXPECT_EQ(block.GetCount(), 0);
  EXPECT_EQ(block.Find(1.0, "<=", true), -1);
}

// The first sample uses the initial sixteen bytes; the second finds no room and grows the block by
// m_nGrowBy, 4096 bytes, to 4112.
TEST(XYBinaryTest, AddGrowsTheBlockByGrowByBytes) {
  CXYBinary block;
  ASSERT_TRUE(block.Add(1, 1));
  EXPECT_EQ(block.GetAllocated(), 16u) << "the first sample fits the initial block";
  ASSERT_TRUE(block.Add(2, 2));
  EXPECT_EQ(block.GetAllocated(), 16u + 4096u);
  block.m_nGrowBy = 0;  // still room for one more sample
  // Three hundred more samples run past the 257 samples that 4112 bytes hold, so Add has to make
  // room even with m_nGrowBy at zero; the last x is 3 + 299 = 302.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(block.Add(3 + i, 0));
  EXPECT_EQ(block.GetCount(), 302);
  EXPECT_EQ(block.GetX(301), 302.0);
}

// An index below zero, or at or past GetCount, reads 0.0 for both x and y instead of reading
// outside the samples.
TEST(XYBinaryTest, OutOfRangeIndexReadsZero) {
  CXYBinary block = Block({4.0});
  for (int nIndex : {-1, 1, 1000}) {
    EXPECT_EQ(block.GetX(nIndex), 0.0) << nIndex;
    EXPECT_EQ(block.GetY(nIndex), 0.0) << nIndex;
  }
  EXPECT_EQ(block.GetY(0), 40.0);
}

struct CFindCase {
  const char* szName;
  double dKey;
  const char* szOp;
  int nExpected;
};

// With x values 1, 3 and 7, "<=" picks the last index at or below the key and ">=" the first at or
// above it, so key 5 gives 1 and 2; "<" and ">" skip an equal x; "=" accepts an x within the
// tolerance (1e-11 away matches, 1e-10 does not); an unknown operator finds nothing.
TEST(XYBinaryTest, FindFollowsEachOperator) {
  CXYBinary block = Block({1, 3, 7});
  const CFindCase arrCases[] = {
      {"LastAtMostBetween", 5, "<=", 1},
      {"FirstAtLeastBetween", 5, ">=", 2},
      {"EqualMissing", 5, "=", -1},
      {"GreaterPastEnd", 8, ">", -1},
      {"EqualPresent", 3, "=", 1},
      {"LessOfPresent", 3, "<", 0},
      {"GreaterOfPresent", 3, ">", 2},
      {"GreaterOfLast", 7, ">", -1},
      {"LessBeforeFirst", 0, "<", -1},
      {"AtLeastBeforeFirst", 0, ">=", 0},
      {"AtMostPastEnd", 9, "<=", 2},
      {"EqualWithinTolerance", 3 + 1e-11, "=", 1},
      {"EqualOutsideTolerance", 3 + 1e-10, "=", -1},
      {"UnknownOperator", 3, "!", -1},
  };
  for (const CFindCase& c : arrCases) {
    EXPECT_EQ(block.Find(c.dKey, c.szOp, true), c.nExpected) << c.szName;
  }
  // The last argument false searches y, which Block set to 10, 30 and 70: 30 is at index 1, and
  // the last y at most 50 is also at index 1.
  EXPECT_EQ(block.Find(30, "=", false), 1) << "by y";
  EXPECT_EQ(block.Find(50, "<=", false), 1) << "by y";
}

// An x within the tolerance of a stored one replaces that sample in place, x included, so the
// count stays at three; 1e-10 apart, the new x is inserted as a fourth sample.
TEST(XYBinaryTest, InsertSortedOverwritesAnXWithinTolerance) {
  CXYBinary block = Block({1, 2, 3});
  ASSERT_TRUE(block.InsertSorted(2 + 1e-11, -5));
  ASSERT_EQ(block.GetCount(), 3);
  EXPECT_EQ(block.GetX(1), 2 + 1e-11) << "x is overwritten too";
  EXPECT_EQ(block.GetY(1), -5);
  ASSERT_TRUE(block.InsertSorted(2 + 1e-10, 6));
  EXPECT_EQ(block.GetCount(), 4) << "1e-10 apart is a new sample";
}

struct CInsertCase {
  const char* szName;
  double dX;
  std::vector<double> arrExpected;
};

TEST(XYBinaryTest, InsertSortedKeepsAscendingOrder) {
  const CInsertCase arrCases[] = {
      {"BeforeFirst", 0.5, {0.5, 1, 2, 3}},
      {"Between", 2.5, {1, 2, 2.5, 3}},
      {"AfterLast", 9, {1, 2, 3, 9}},
  };
  for (const CInsertCase& c : arrCases) {
    // Each case starts from a fresh block of 1, 2 and 3 so that the cases do not stack.
    CXYBinary block = Block({1, 2, 3});
    ASSERT_TRUE(block.InsertSorted(c.dX, 0)) << c.szName;
    EXPECT_EQ(Xs(block), c.arrExpected) << c.szName;
    // After InsertSorted the allocation equals the length, unlike after the second Add, which
    // leaves m_nGrowBy spare bytes.
    EXPECT_EQ(block.GetAllocated(), block.GetLength()) << c.szName << ": exact-size block";
  }
  // A new block, with its zero count, takes the first inserted sample as its only one.
  CXYBinary empty;
  ASSERT_TRUE(empty.InsertSorted(4, 1));
  EXPECT_EQ(Xs(empty), std::vector<double>{4});
}

// After Free the block has no handle and no length; Replace then fails, while InsertSorted and Add
// allocate a block again and store samples as they would on a new one.
TEST(XYBinaryTest, FreedBlockTakesSamplesLikeANullColumn) {
  CXYBinary block = Block({1, 2});
  block.Free();
  EXPECT_FALSE(block.HasHandle());
  EXPECT_EQ(block.GetLength(), 0u);
  EXPECT_FALSE(block.Replace(1, 1));
  ASSERT_TRUE(block.InsertSorted(5, 1));
  ASSERT_TRUE(block.InsertSorted(4, 1));
  EXPECT_TRUE(block.HasHandle());
  EXPECT_EQ(Xs(block), (std::vector<double>{4, 5}));
  block.Free();
  ASSERT_TRUE(block.Add(7, 0));
  EXPECT_EQ(Xs(block), std::vector<double>{7});
}

// 24 bytes are one and a half samples, so AdoptData refuses them and keeps the old sample; 16
// bytes, zeroed by make_unique, are accepted as one sample with x equal to 0.
TEST(XYBinaryTest, AdoptDataRefusesPartialSamples) {
  CXYBinary block = Block({1});
  EXPECT_FALSE(block.AdoptData(std::make_unique<unsigned char[]>(24), 24));
  EXPECT_EQ(Xs(block), std::vector<double>{1}) << "unchanged";
  EXPECT_TRUE(block.AdoptData(std::make_unique<unsigned char[]>(16), 16));
  EXPECT_EQ(Xs(block), std::vector<double>{0});
}

// ---- Batch merge against the sample-by-sample insert ----------------------------------------

enum class EStored { Sorted, NoHandle, Unsorted };
enum class EBatch { AppendBeyondEnd, OverlapLagWindow, NearTolerance, Duplicates, Descending, Random };

struct CMergeCase {
  const char* szName;
  EStored eStored;
  int nStored;
  EBatch eBatch;
  int nBatch;
};

// Draws from the same generator as MakeBatch and before it, so one seed fixes both the stored
// samples and the batch. Sorted blocks get x 1000, 1000.1, ... in index order; Unsorted ones get
// random x between 900 and 1100 in Add order; NoHandle returns a freed block.
CXYBinary MakeStored(const CMergeCase& c, std::mt19937_64& random) {
  CXYBinary block;
  if (c.eStored == EStored::NoHandle) {
    block.Free();
    return block;
  }
  std::uniform_real_distribution<double> value(-100, 100);
  for (int i = 0; i < c.nStored; ++i) {
    double dX = c.eStored == EStored::Sorted ? 1000 + i * 0.1 : value(random) + 1000;
    EXPECT_TRUE(block.Add(dX, value(random)));
  }
  return block;
}

std::vector<CXYSample> MakeBatch(const CMergeCase& c, std::mt19937_64& random) {
  std::uniform_real_distribution<double> value(-100, 100);
  std::uniform_int_distribution<int> step(0, c.nStored + 20);
  // x values a fraction of the tolerance apart, so many are equal to several others at once.
  std::uniform_int_distribution<int> fine(0, 40);
  std::vector<CXYSample> arrBatch;
  for (int i = 0; i < c.nBatch; ++i) {
    double dX = 0;
    switch (c.eBatch) {
      // Continues the stored spacing past the last index, so every batch sample is appended; with
      // 500 stored, x starts at 1050.0.
      case EBatch::AppendBeyondEnd: dX = 1000 + (c.nStored + i) * 0.1; break;
      // Starts nBatch/2 indices before the end: with 500 stored and 200 in the batch that is
      // indices 400 to 599, so the first 100 reproduce stored x exactly with the same expression
      // and replace them, and the rest are appended.
      case EBatch::OverlapLagWindow: dX = 1000 + (c.nStored - c.nBatch / 2 + i) * 0.1; break;
      // Four base x values (1000.0 to 1000.3) plus offsets in steps of 0.3 tolerance, up to 12
      // tolerances; offsets 0 and 0.9 are equal, as are 0.9 and 1.2, but 0 and 1.2 are not, so
      // which sample a new x overwrites depends on insertion order.
      case EBatch::NearTolerance: dX = 1000 + step(random) % 4 * 0.1 + fine(random) * 0.3 * CXYBinary::kTolerance; break;
      // Seven x values, 1000.0 to 1000.6, repeated many times, so later batch samples must
      // overwrite earlier ones in batch order.
      case EBatch::Duplicates: dX = 1000 + step(random) % 7 * 0.1; break;
      // Runs downward from index nStored + 5: it starts beyond the last stored x and then steps
      // back over stored ones.
      case EBatch::Descending: dX = 1000 + (c.nStored + 5 - i) * 0.1; break;
      case EBatch::Random: dX = 1000 + value(random); break;
    }
    arrBatch.push_back({dX, value(random)});
  }
  return arrBatch;
}

TEST(XYBinaryMergeTest, BatchMergeIsByteIdenticalToInsertSortedPerSample) {
  // In ReplacementsOnly the 100 stored x cover all seven Duplicates values, so every batch sample
  // replaces a stored one and the length does not change.
  const CMergeCase arrCases[] = {
      {"AppendToSorted", EStored::Sorted, 500, EBatch::AppendBeyondEnd, 200},
      {"RefetchedLagWindow", EStored::Sorted, 500, EBatch::OverlapLagWindow, 200},
      {"EqualWithinToleranceChains", EStored::Sorted, 8, EBatch::NearTolerance, 400},
      {"DuplicatesInsideBatch", EStored::Sorted, 50, EBatch::Duplicates, 300},
      {"DescendingBatchInsideBlock", EStored::Sorted, 300, EBatch::Descending, 300},
      {"RandomIntoSorted", EStored::Sorted, 300, EBatch::Random, 300},
      {"IntoNullColumn", EStored::NoHandle, 0, EBatch::Random, 200},
      {"NearToleranceIntoNullColumn", EStored::NoHandle, 0, EBatch::NearTolerance, 300},
      {"IntoUnsortedBlock", EStored::Unsorted, 300, EBatch::Random, 300},
      {"ReplacementsOnly", EStored::Sorted, 100, EBatch::Duplicates, 50},
  };
  for (const CMergeCase& c : arrCases) {
    for (unsigned nSeed = 1; nSeed <= 5; ++nSeed) {
      SCOPED_TRACE(std::string(c.szName) + " seed " + std::to_string(nSeed));
      std::mt19937_64 random(nSeed);
      // expected is built first and copied into merged before any insert, so both start from the
      // same bytes, with the same handle state.
      CXYBinary expected = MakeStored(c, random);
      std::vector<CXYSample> arrBatch = MakeBatch(c, random);
      CXYBinary merged;
      ASSERT_TRUE(merged.CopyFrom(expected));
      // The reference result is one InsertSorted per batch sample, in batch order.
      for (const CXYSample& sample : arrBatch) ASSERT_TRUE(expected.InsertSorted(sample.m_dX, sample.m_dY));

      ASSERT_TRUE(merged.MergeSorted(arrBatch));
      ASSERT_EQ(merged.GetLength(), expected.GetLength());
      EXPECT_EQ(merged.HasHandle(), expected.HasHandle());
      // Length, handle and every byte must agree, so the merge has to reproduce which x overwrote
      // which sample, not only the set of values.
      EXPECT_EQ(std::memcmp(merged.GetData(), expected.GetData(), expected.GetLength()), 0);
    }
  }
}

// An empty batch on a freed block succeeds and allocates nothing.
TEST(XYBinaryMergeTest, EmptyBatchChangesNothing) {
  CXYBinary block;
  block.Free();
  ASSERT_TRUE(block.MergeSorted({}));
  EXPECT_FALSE(block.HasHandle());
}

}  // namespace
