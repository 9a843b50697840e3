/*
 * Reads and writes one trajectory's depth mark as text under key KeyOf(uid) in the well's settings
 * section, parsed by CNumberRules::SettingNumber into a two-decimal CNumberText.
 */
#include "transfer/trajectorymarks.h"

#include "common/numberrules.h"
#include "common/profile.h"
#include "transfer/wellsettings.h"

CResult<CNumberText> CTrajectoryMarks::Read(const CProfile& profile, const std::string& strWellUid,
                                            const std::string& strTrajectoryUid) {
  // The well uid is checked before reading, so a uid that cannot name a section fails here instead
  // of reading some other section.
  if (!CProfile::IsValidSectionName(strWellUid))
    return CStatus::Error("trajectory mark", "the well uid \"" + strWellUid + "\" cannot name a settings section");
  std::string strText =
      profile.GetProfileString(strWellUid, KeyOf(strTrajectoryUid), CWellSettings::kMaxTrajDefault);
  CNumberText mark;
  (void)mark.Init(CNumberRules::SettingNumber(strText, true), 2);
  return mark;
}

CStatus CTrajectoryMarks::Write(CProfile& profile, const std::string& strWellUid,
                                const std::string& strTrajectoryUid, const CNumberText& mark) {
  return CWellSettings::Write(profile, strWellUid, KeyOf(strTrajectoryUid), mark.GetText());
}
