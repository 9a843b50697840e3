#include "transfer/selectionfile.h"

#include <filesystem>

#include "common/fileio.h"
#include "common/profile.h"
#include "witsml/datatreenode.h"

namespace {

constexpr char kNothingToSave[] = "There is nothing to save: the first wellbore is not ticked.";

bool Matches(const std::string& strValue, const std::string& strText) {
  return !strValue.empty() && strText.find(strValue) != std::string::npos;
}

}  // namespace

CSelectionFile CSelectionFile::FromTree(const CDataTreeNode& wellItem) {
  CSelectionFile file;
  if (wellItem.arrChildren.empty()) return file;
  const CDataTreeNode& wellbore = wellItem.arrChildren.front();
  if (!wellbore.bTicked) return file;
  file.m_strWellbore = wellbore.strUid;
  for (const CDataTreeNode& item : wellbore.arrChildren) {
    if (!item.bTicked) continue;
    if (item.eKind == EDataKind::Rig) file.m_strRig = item.strUid;
    if (item.eKind == EDataKind::Trajectory) file.m_strTrajectory = item.strUid;
    if (item.eKind != EDataKind::Log) continue;
    file.m_strLog = item.strUid;
    for (const CDataTreeNode& curve : item.arrChildren) {
      size_t nDashes = curve.strText.find("--");
      if (curve.bTicked && nDashes != std::string::npos) file.m_arrCurves.push_back(curve.strText.substr(0, nDashes + 2));
    }
  }
  return file;
}

CStatus CSelectionFile::Save(const std::string& strPath) const {
  if (m_strWellbore.empty()) return CStatus::Error("Save Selection", kNothingToSave);
  CProfile file(strPath);
  CStatus status = file.WriteProfileString(kSection, "WB", m_strWellbore);
  if (status.IsOk() && !m_strRig.empty()) status = file.WriteProfileString(kSection, "RIG", m_strRig);
  if (status.IsOk() && !m_strTrajectory.empty()) status = file.WriteProfileString(kSection, "TRAJ", m_strTrajectory);
  if (status.IsOk() && !m_strLog.empty()) {
    status = file.WriteProfileString(kSection, "LOG", m_strLog);
    if (status.IsOk()) status = file.WriteProfileString(kSection, "LOGCNT", std::to_string(m_arrCurves.size()));
    for (size_t i = 0; status.IsOk() && i < m_arrCurves.size(); ++i)
      status = file.WriteProfileString(kSection, "CURVE" + std::to_string(i + 1), m_arrCurves[i]);
  }
  return status;
}

CResult<CSelectionFile> CSelectionFile::Load(const std::string& strPath) {
  // A regular file of a bounded size only: a pipe or a device in its place would hang or exhaust
  // the program (the settings-file service then reads it the same way).
  if (CResult<std::string> text = ReadRegularFile(strPath, false); !text.IsOk())
    return CStatus::Error("Load Selection",
                          "The selection file cannot be read: " + strPath + " (" + text.Status().Message() + ")");
  CProfile file(strPath);
  CSelectionFile selection;
  selection.m_strWellbore = file.GetProfileString(kSection, "WB", "");
  selection.m_strRig = file.GetProfileString(kSection, "RIG", "");
  selection.m_strTrajectory = file.GetProfileString(kSection, "TRAJ", "");
  selection.m_strLog = file.GetProfileString(kSection, "LOG", "");
  int nCurves = file.GetProfileInt(kSection, "LOGCNT", 0);
  for (int n = 1; n <= nCurves && n <= 100000; ++n)
    selection.m_arrCurves.push_back(file.GetProfileString(kSection, "CURVE" + std::to_string(n), ""));
  return selection;
}

std::string CSelectionFile::WithExtension(const std::string& strPath) {
  if (std::filesystem::path(strPath).has_extension()) return strPath;
  return strPath + ".wst";
}

void CSelectionFile::ApplyTo(CDataTreeNode& wellItem) const {
  if (wellItem.arrChildren.empty()) return;
  CDataTreeNode& wellbore = wellItem.arrChildren.front();
  wellbore.bTicked = false;
  if (!Matches(m_strWellbore, wellbore.strText)) return;
  wellbore.bTicked = true;
  for (CDataTreeNode& item : wellbore.arrChildren) {
    item.bTicked = Matches(m_strRig, item.strText) || Matches(m_strTrajectory, item.strText);
    if (!Matches(m_strLog, item.strText)) continue;
    item.bTicked = true;
    for (CDataTreeNode& curve : item.arrChildren) {
      curve.bTicked = false;
      for (const std::string& strCurve : m_arrCurves)
        if (!strCurve.empty() && curve.strText.starts_with(strCurve)) curve.bTicked = true;
    }
  }
}
