/*
 * Keeps a followed well's marks and lag and writes them to the settings file. Every value passes
 * through Kept, so a non-finite one becomes -1. Every value written passes through Text, so the
 * file and the window see one form. LoadTrajectoryMarks must come before NoteOperatorChoice, which
 * may overwrite the trajectory marks it loaded. Each Save method moves the mark in memory first,
 * then writes it through Save into the section named by the well uid.
 */
#include "transfer/followprogress.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/numberrules.h"
#include "common/profile.h"
#include "common/textutil.h"
#include "transfer/wellsettings.h"

// Kept(NaN) and Kept(infinity) both give -1.
double CFollowProgress::Kept(double dValue) { return std::isfinite(dValue) ? dValue : kNothingFetched; }

std::string CFollowProgress::Text(double dValue) {
  std::optional<std::string> strTwoDecimals = CNumberRules::FixedText(dValue, 2);
  // A value FixedText cannot render is written as the default log-mark text.
  if (!strTwoDecimals) return CWellSettings::kMaxLogDefault;
  // Two decimals only when they read back as the same number: 1234.5 gives "1234.50", while
  // 3535.02001953125 falls to to_chars' shortest round-trip text.
  if (CNumberRules::StoreNumber(*strTwoDecimals) == dValue) return *strTwoDecimals;
  char szBuffer[64];
  std::to_chars_result result = std::to_chars(szBuffer, szBuffer + sizeof szBuffer, dValue);
  return result.ec == std::errc() ? std::string(szBuffer, result.ptr) : *strTwoDecimals;
}

void CFollowProgress::Reset(const std::string& strWellUid, double dLogMark, double dTrajectoryMark) {
  m_strWellUid = strWellUid;
  m_bLogMarkChosen = m_bTrajectoryMarkChosen = false;
  m_dLogMark = Kept(dLogMark);
  m_dTrajectoryMark = Kept(dTrajectoryMark);
  m_trajectoryMarks.clear();
  m_gaps = CNewGapFinder();
}

CStatus CFollowProgress::SectionStatus(const char* pszContext) const {
  if (CProfile::IsValidSectionName(m_strWellUid)) return CStatus::Ok();
  return CStatus::Error(pszContext, "the well uid \"" + m_strWellUid + "\" cannot name a settings section");
}

CStatus CFollowProgress::LoadTrajectoryMarks(const CProfile& profile, const std::vector<std::string>& arrTrajectoryUids) {
  m_trajectoryMarks.clear();
  if (CStatus status = SectionStatus("trajectory mark"); !status.IsOk()) return status;
  for (const std::string& strEntry : arrTrajectoryUids) {
    // Keys are looked up by the trimmed uid; a missing key reads the trajectory default, and
    // duplicate uids land on one entry.
    std::string strUid(TrimWhitespace(strEntry));
    std::string strText = profile.GetProfileString(m_strWellUid, TrajectoryKey(strUid), CWellSettings::kMaxTrajDefault);
    m_trajectoryMarks[strUid] = Kept(CNumberRules::SettingNumber(strText, true));
  }
  return CStatus::Ok();
}

void CFollowProgress::NoteOperatorChoice(const CProfile& profile) {
  m_bLogMarkChosen = m_bTrajectoryMarkChosen = false;
  // An unusable section or unreadable settings leave both flags false and the marks untouched.
  if (!SectionStatus("").IsOk()) return;
  CResult<CWellSettings> saved = CWellSettings::Read(profile, m_strWellUid);
  if (!saved.IsOk()) return;
  // Compared as the window's fields show them: a field shows fewer digits than an exact mark has,
  // and an untouched field must not count as a choice. An untouched one goes on from the exact
  // saved mark.
  auto chosen = [](double dSaved, double& dMark) {
    // Equal field texts count as untouched, and the mark takes the exact saved value, so a rounded
    // display never moves it.
    if (CNumberRules::FieldText(dSaved) != CNumberRules::FieldText(dMark)) return true;
    dMark = Kept(dSaved);
    return false;
  };
  m_bLogMarkChosen = chosen(saved.Value().m_dMaxLog, m_dLogMark);
  m_bTrajectoryMarkChosen = chosen(saved.Value().m_dMaxTraj, m_dTrajectoryMark);
  // The operator's trajectory mark stands for every trajectory, so a reset reaches them all.
  if (m_bTrajectoryMarkChosen)
    for (auto& [strUid, dMark] : m_trajectoryMarks) dMark = m_dTrajectoryMark;
}

double CFollowProgress::TrajectoryMarkOf(const std::string& strTrajectoryUid) const {
  auto it = m_trajectoryMarks.find(strTrajectoryUid);
  return it == m_trajectoryMarks.end() ? kNothingFetched : it->second;
}

CStatus CFollowProgress::SaveLogMark(CProfile& profile, double dLast) {
  // Moved before the write, so a failed save still leaves the new mark for this run.
  m_dLogMark = Kept(dLast);
  return Save(profile, CWellSettings::kMaxLogKey, m_dLogMark);
}

CStatus CFollowProgress::SaveTrajectoryMark(CProfile& profile, const std::string& strTrajectoryUid, double dLast) {
  m_trajectoryMarks[strTrajectoryUid] = Kept(dLast);
  return Save(profile, TrajectoryKey(strTrajectoryUid), m_trajectoryMarks[strTrajectoryUid]);
}

CStatus CFollowProgress::SaveWellTrajectoryMark(CProfile& profile) {
  // A maximum over the current value and each trajectory's mark, so the well's mark never moves
  // back.
  for (const auto& [strUid, dMark] : m_trajectoryMarks) m_dTrajectoryMark = std::max(m_dTrajectoryMark, dMark);
  return Save(profile, CWellSettings::kMaxTrajKey, m_dTrajectoryMark);
}

CStatus CFollowProgress::SaveLag(CProfile& profile) const { return Save(profile, CWellSettings::kBhaKey, m_dLag); }

CStatus CFollowProgress::Save(CProfile& profile, const std::string& strKey, double dValue) const {
  return CWellSettings::Write(profile, m_strWellUid, strKey, Text(dValue));
}
