/*
 * Reads and writes one well's settings in a profile section named by the well's uid, refusing a
 * uid that cannot name a section before the profile is touched. Read parses its three numeric keys
 * leniently, so a bad entry reads as zero rather than failing.
 */
#include "witsml/import/wellsettings.h"

#include <charconv>

#include "common/profile.h"

CStatus CWellSettings::CheckSection(const std::string& strUid) {
  if (CProfile::IsValidSectionName(strUid)) return CStatus::Ok();
  return CStatus::Error("well settings", "the well uid \"" + strUid + "\" cannot name a settings section");
}

CResult<CWellSettings> CWellSettings::Read(const CProfile& profile, const std::string& strUid) {
  CStatus status = CheckSection(strUid);
  if (!status.IsOk()) return status;
  CWellSettings settings;
  // Commas are dropped for kMaxLogKey and kMaxTrajKey but not for kBhaKey, where parsing stops at
  // the first comma.
  settings.m_dMaxLog = ParseSetting(profile.GetProfileString(strUid, kMaxLogKey, kMaxLogDefault), true);
  settings.m_dMaxTraj = ParseSetting(profile.GetProfileString(strUid, kMaxTrajKey, kMaxTrajDefault), true);
  settings.m_dBHA = ParseSetting(profile.GetProfileString(strUid, kBhaKey, kBhaDefault), false);
  return settings;
}

CStatus CWellSettings::Write(CProfile& profile, const std::string& strUid, std::string_view strKey,
                             std::string_view strValue) {
  CStatus status = CheckSection(strUid);
  if (!status.IsOk()) return status;
  return profile.WriteProfileString(strUid, strKey, strValue);
}

double CWellSettings::ParseSetting(std::string_view strText, bool bRemoveCommas) {
  std::string strNumber;
  for (char c : strText)
    if (!(bRemoveCommas && c == ',')) strNumber += c;
  const char* pBegin = strNumber.data();
  const char* pEnd = pBegin + strNumber.size();
  while (pBegin != pEnd && (*pBegin == ' ' || *pBegin == '\t')) ++pBegin;
  // from_chars takes no "+" sign; the settings file may hold one.
  if (pBegin != pEnd && *pBegin == '+') {
    // "+-5" gives 0.0, while "+5" reads as 5.
    if (pBegin + 1 != pEnd && pBegin[1] == '-') return 0.0;
    ++pBegin;
  }
  double dValue = 0.0;
  std::from_chars_result result = std::from_chars(pBegin, pEnd, dValue);
  // Only a numeric prefix is needed: "1,500 ft" with commas removed reads as 1500. Empty or
  // non-numeric text gives 0.0.
  return result.ec == std::errc() ? dValue : 0.0;
}
