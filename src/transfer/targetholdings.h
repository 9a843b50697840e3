// CTargetHoldings: what a target of the transfer already holds, read from the database itself, so
// that a pass never takes a progress mark for proof of what is stored: the depth range of a curve's
// samples (database well + curve) and the deepest station of a survey (database well +
// trajectory). A curve's range comes from the first and last sample of its DIGITS block, read without the rest of the block where the database can
// cut a binary value; elsewhere the block is read whole. Borrows the connection, which must
// outlive it. One thread.
#pragma once

#include <optional>
#include <string>

#include "common/status.h"

class CDynaDatabase;

// The depths (metres) of a curve's first and last stored sample.
struct CCurveExtent {
  double dFirst = 0.0;
  double dLast = 0.0;
};

// What the database holds of a curve: whether its row exists (a pass made it), and its samples'
// range when it has any.
struct CCurveHolding {
  bool bRow = false;
  std::optional<CCurveExtent> extent;
};

class CTargetHoldings {
 public:
  explicit CTargetHoldings(CDynaDatabase& database) : m_database(database) {}

  CResult<CCurveHolding> Curve(const std::string& strUWI, const std::string& strMnemonic);
  // The deepest measured depth stored for the survey; nullopt when it has no station.
  CResult<std::optional<double>> DeepestStation(const std::string& strUWI, const std::string& strSurveyID);

 private:
  CResult<CCurveHolding> CurveFromWholeBlock(const std::string& strUWI, const std::string& strMnemonic);

  CDynaDatabase& m_database;
};
