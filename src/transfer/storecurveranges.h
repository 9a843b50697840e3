// CStoreCurveRanges: the index range the store's log header gives for each of its curves, in
// metres, for setting beside what the database holds (quorvel-cli check): a stored curve that ends
// short of the store's, or reaches past it, is worth a look. One header request. Plain functions
// and values; borrows the store query for the call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"

class CStoreQuery;

// One curve's range by the store's header; the bounds are in metres, and absent when the store
// gives none or gives them in a unit that is no length (strProblem then says which).
struct CStoreCurveRange {
  std::string strMnemonic;
  std::optional<double> dMin;
  std::optional<double> dMax;
  std::string strProblem;
};

class CStoreCurveRanges {
 public:
  // The curves of log strLogUid of the store well and wellbore, in the store's order (the index
  // curve included). Fails when the store is not reached or has no such log.
  static CResult<std::vector<CStoreCurveRange>> Read(CStoreQuery& store, const std::string& strWellUid,
                                                     const std::string& strWellboreUid, const std::string& strLogUid);
};
