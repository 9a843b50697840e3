#include "transfer/selectionfile.h"

#include <filesystem>

#include "common/fileio.h"
#include "common/profile.h"
#include "witsml/datatreenode.h"

namespace {

constexpr char kNothingToSave[] = "There is nothing to save: the first wellbore is not ticked.";

// The companion application saves what follows "uid:" in an item's text up to the next blank, so
// a uid holding a blank comes back cut there; it still names its item when no uid is the whole
// saved text.
std::string UpToBlank(const std::string& strUid) { return strUid.substr(0, strUid.find(' ')); }

// The items of kind eKind under parent whose uid is strSaved (nothing for ""); see UpToBlank.
std::vector<CDataTreeNode*> ItemsWithUid(CDataTreeNode& parent, EDataKind eKind, const std::string& strSaved) {
  std::vector<CDataTreeNode*> arrExact, arrCut;
  if (strSaved.empty()) return arrExact;
  for (CDataTreeNode& item : parent.arrChildren) {
    if (item.eKind != eKind) continue;
    if (item.strUid == strSaved) arrExact.push_back(&item);
    else if (UpToBlank(item.strUid) == strSaved) arrCut.push_back(&item);
  }
  return arrExact.empty() ? arrCut : arrExact;
}

// A curve entry as saved ("GR--"); one without the dashes is taken as a bare mnemonic.
std::string CurveEntryKey(const std::string& strSaved) {
  return strSaved.ends_with("--") ? strSaved : strSaved + "--";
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
    for (const CDataTreeNode& curve : item.arrChildren)
      if (curve.bTicked && !CurveKey(curve).empty()) file.m_arrCurves.push_back(CurveKey(curve));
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
  // Every save writes the wellbore: a file without one was never a selection file (another
  // program's settings, a picture), and applying its nothing would untick the wellbore alone.
  if (selection.m_strWellbore.empty())
    return CStatus::Error("Load Selection", strPath + " is not a selection file: it names no wellbore (key \"WB\" of "
                                                      "section [" + std::string(kSection) + "])");
  int nCurves = file.GetProfileInt(kSection, "LOGCNT", 0);
  for (int n = 1; n <= nCurves && n <= 100000; ++n)
    selection.m_arrCurves.push_back(file.GetProfileString(kSection, "CURVE" + std::to_string(n), ""));
  return selection;
}

std::string CSelectionFile::WithExtension(const std::string& strPath) {
  if (std::filesystem::path(strPath).has_extension()) return strPath;
  return strPath + ".wst";
}

std::string CSelectionFile::CurveKey(const CDataTreeNode& curve) {
  size_t nDashes = curve.strText.find("--");
  return nDashes == std::string::npos ? "" : curve.strText.substr(0, nDashes + 2);
}

std::vector<std::string> CSelectionFile::ApplyTo(CDataTreeNode& wellItem) const {
  std::vector<std::string> arrUnmatched;
  auto unmatched = [&](const std::string& strWhat) {
    arrUnmatched.push_back("The selection file's " + strWhat + " matches nothing the store lists; it is not followed.");
  };
  if (wellItem.arrChildren.empty()) {
    if (!m_strWellbore.empty()) unmatched("wellbore " + m_strWellbore + " (the well has no wellbore)");
    return arrUnmatched;
  }
  CDataTreeNode& wellbore = wellItem.arrChildren.front();
  wellbore.bTicked = false;
  if (m_strWellbore.empty()) return arrUnmatched;
  if (wellbore.strUid != m_strWellbore && UpToBlank(wellbore.strUid) != m_strWellbore) {
    unmatched("wellbore " + m_strWellbore + " (the first wellbore is " + wellbore.strUid + ")");
    return arrUnmatched;
  }
  wellbore.bTicked = true;
  std::vector<CDataTreeNode*> arrRigs = ItemsWithUid(wellbore, EDataKind::Rig, m_strRig);
  std::vector<CDataTreeNode*> arrTrajectories = ItemsWithUid(wellbore, EDataKind::Trajectory, m_strTrajectory);
  std::vector<CDataTreeNode*> arrLogs = ItemsWithUid(wellbore, EDataKind::Log, m_strLog);
  for (CDataTreeNode& item : wellbore.arrChildren) item.bTicked = false;
  for (CDataTreeNode* pItem : arrRigs) pItem->bTicked = true;
  for (CDataTreeNode* pItem : arrTrajectories) pItem->bTicked = true;
  if (!m_strRig.empty() && arrRigs.empty()) unmatched("rig " + m_strRig);
  if (!m_strTrajectory.empty() && arrTrajectories.empty()) unmatched("trajectory " + m_strTrajectory);
  if (!m_strLog.empty() && arrLogs.empty()) unmatched("log " + m_strLog);
  for (CDataTreeNode* pLog : arrLogs) {
    pLog->bTicked = true;
    for (CDataTreeNode& curve : pLog->arrChildren) curve.bTicked = false;
  }
  for (const std::string& strCurve : m_arrCurves) {
    if (strCurve.empty()) continue;
    bool bFound = false;
    for (CDataTreeNode* pLog : arrLogs)
      for (CDataTreeNode& curve : pLog->arrChildren)
        if (CurveKey(curve) == CurveEntryKey(strCurve)) curve.bTicked = bFound = true;
    if (!bFound && !arrLogs.empty()) unmatched("curve " + strCurve + " of log " + m_strLog);
  }
  return arrUnmatched;
}
