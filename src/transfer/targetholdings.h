// CTargetHoldings: what a target of the transfer already holds, read from the database itself, so
// that a pass never takes a progress mark for proof of what is stored: the depth range of a curve's
// samples (database well + curve) and the deepest station of a survey (database well +
// trajectory). A curve's range comes from the first and last sample of its DIGITS block, read without the rest of the block where the database can
// cut a binary value; elsewhere the block is read whole. Borrows the connection, which must
// outlive it. One thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/status.h"
#include "transfer/blockmemo.h"

class CDynaDatabase;

// What the database holds of a curve: whether its row exists (a pass made it), and its samples'
// range when it has any.
struct CCurveHolding {
  bool bRow = false;
  std::optional<CCurveExtent> extent;
};

class CTargetHoldings {
 public:
  explicit CTargetHoldings(CDynaDatabase& database) : m_database(database) {}

  // The curve's row and range. With a memo, the block's length is read first and a length the
  // memo knows gives the range noted then, without touching the block; what is read is noted.
  CResult<CCurveHolding> Curve(const std::string& strUWI, const std::string& strMnemonic, CBlockMemo* pMemo = nullptr);
  // The deepest measured depth stored for the survey; nullopt when it has no station.
  CResult<std::optional<double>> DeepestStation(const std::string& strUWI, const std::string& strSurveyID);

 private:
  CResult<CCurveHolding> CurveFromWholeBlock(const std::string& strUWI, const std::string& strMnemonic);

  CDynaDatabase& m_database;
};
