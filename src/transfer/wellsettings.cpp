/*
 * Reads the three settings of a store well from the section named by its uid and writes single
 * keys back, each call first checking through CheckSection that the uid can name a section, so a
 * refused uid returns an error before the profile is used.
 */
#include "transfer/wellsettings.h"

#include "common/numberrules.h"
#include "common/profile.h"

CStatus CWellSettings::CheckSection(const std::string& strUid) {
  if (CProfile::IsValidSectionName(strUid)) return CStatus::Ok();
  return CStatus::Error("well settings", "the well uid \"" + strUid + "\" cannot name a settings section");
}

CResult<CWellSettings> CWellSettings::Read(const CProfile& profile, const std::string& strUid) {
  CStatus status = CheckSection(strUid);
  if (!status.IsOk()) return status;
  CWellSettings settings;
  // True for the two marks and false for the lag: only the marks have their commas removed before
  // parsing.
  settings.m_dMaxLog = CNumberRules::SettingNumber(profile.GetProfileString(strUid, kMaxLogKey, kMaxLogDefault), true);
  settings.m_dMaxTraj = CNumberRules::SettingNumber(profile.GetProfileString(strUid, kMaxTrajKey, kMaxTrajDefault), true);
  settings.m_dLag = CNumberRules::SettingNumber(profile.GetProfileString(strUid, kBhaKey, kBhaDefault), false);
  return settings;
}

CStatus CWellSettings::Write(CProfile& profile, const std::string& strUid, std::string_view strKey,
                             std::string_view strValue) {
  CStatus status = CheckSection(strUid);
  if (!status.IsOk()) return status;
  return profile.WriteProfileString(strUid, strKey, strValue);
}
