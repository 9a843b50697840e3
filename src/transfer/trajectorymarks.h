// CTrajectoryMarks: the depth mark of each trajectory, kept in the settings section of the store
// well beside the well's own "maxTraj": key "maxTraj:" + the trajectory uid, two decimals, -1.00
// when missing. Each trajectory follows its own mark, so a deeper trajectory never hides the new
// stations of a shallower one. A missing key (a well followed by an older version, or a new
// trajectory) starts that trajectory over: its stored stations are replaced by the store's.
// Stateless; the profile belongs to the caller. UI thread only.
#pragma once

#include <string>

#include "common/status.h"
#include "db/numbertext.h"

class CProfile;

class CTrajectoryMarks {
 public:
  static constexpr char kKeyPrefix[] = "maxTraj:";

  static std::string KeyOf(const std::string& strTrajectoryUid) { return kKeyPrefix + strTrajectoryUid; }
  // The mark, two decimals. Fails when the well uid cannot name a section.
  static CResult<CNumberText> Read(const CProfile& profile, const std::string& strWellUid,
                                   const std::string& strTrajectoryUid);
  // Fails when the well uid cannot name a section, when the trajectory uid cannot be part of a key
  // ("=" or a line break) or when the file cannot be written.
  static CStatus Write(CProfile& profile, const std::string& strWellUid, const std::string& strTrajectoryUid,
                       const CNumberText& mark);
};
