#include "transfer/followprogress.h"

#include <algorithm>
#include <cmath>

#include "common/numberrules.h"
#include "common/profile.h"
#include "common/textutil.h"
#include "transfer/wellsettings.h"

double CFollowProgress::Rounded(double dValue) { return CNumberRules::SettingNumber(Text(dValue), false); }

std::string CFollowProgress::Text(double dValue) {
  return CNumberRules::FixedText(dValue, 2).value_or(CWellSettings::kMaxLogDefault);
}

void CFollowProgress::Reset(const std::string& strWellUid, double dLogMark, double dTrajectoryMark) {
  m_strWellUid = strWellUid;
  m_dLogMark = Rounded(dLogMark);
  m_dTrajectoryMark = Rounded(dTrajectoryMark);
  m_trajectoryMarks.clear();
}

CStatus CFollowProgress::SectionStatus(const char* pszContext) const {
  if (CProfile::IsValidSectionName(m_strWellUid)) return CStatus::Ok();
  return CStatus::Error(pszContext, "the well uid \"" + m_strWellUid + "\" cannot name a settings section");
}

CStatus CFollowProgress::LoadTrajectoryMarks(const CProfile& profile, const std::vector<std::string>& arrTrajectoryUids) {
  m_trajectoryMarks.clear();
  if (CStatus status = SectionStatus("trajectory mark"); !status.IsOk()) return status;
  for (const std::string& strEntry : arrTrajectoryUids) {
    std::string strUid(TrimWhitespace(strEntry));
    std::string strText = profile.GetProfileString(m_strWellUid, TrajectoryKey(strUid), CWellSettings::kMaxTrajDefault);
    m_trajectoryMarks[strUid] = Rounded(CNumberRules::SettingNumber(strText, true));
  }
  return CStatus::Ok();
}

double CFollowProgress::TrajectoryMarkOf(const std::string& strTrajectoryUid) const {
  auto it = m_trajectoryMarks.find(strTrajectoryUid);
  return it == m_trajectoryMarks.end() ? kNothingFetched : it->second;
}

CStatus CFollowProgress::SaveLogMark(CProfile& profile, double dLast) {
  m_dLogMark = Rounded(dLast);
  return Save(profile, CWellSettings::kMaxLogKey, m_dLogMark);
}

CStatus CFollowProgress::SaveTrajectoryMark(CProfile& profile, const std::string& strTrajectoryUid, double dLast) {
  m_trajectoryMarks[strTrajectoryUid] = Rounded(dLast);
  return Save(profile, TrajectoryKey(strTrajectoryUid), m_trajectoryMarks[strTrajectoryUid]);
}

CStatus CFollowProgress::SaveWellTrajectoryMark(CProfile& profile) {
  for (const auto& [strUid, dMark] : m_trajectoryMarks) m_dTrajectoryMark = std::max(m_dTrajectoryMark, dMark);
  return Save(profile, CWellSettings::kMaxTrajKey, m_dTrajectoryMark);
}

CStatus CFollowProgress::SaveLag(CProfile& profile) const { return Save(profile, CWellSettings::kBhaKey, m_dLag); }

CStatus CFollowProgress::Save(CProfile& profile, const std::string& strKey, double dValue) const {
  return CWellSettings::Write(profile, m_strWellUid, strKey, Text(dValue));
}
