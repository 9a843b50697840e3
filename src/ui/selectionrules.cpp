#include "ui/selectionrules.h"

#include "common/messageservice.h"
#include "common/texts.h"
#include "ui/updateobject.h"
#include "witsml/datatreelister.h"
#include "witsml/datatreenode.h"
#include "witsml/wellobj.h"

namespace {

// One m_arrCurves entry: the mnemonic (the text before the first "--"), a blank, the uid.
std::string CurveEntry(const std::string& strCurveText) {
  size_t nDashes = strCurveText.find("--");
  std::string strMnemonic = nDashes == std::string::npos ? std::string() : strCurveText.substr(0, nDashes);
  return strMnemonic + " " + ExtractUid(strCurveText);
}

void TakeWellboreChild(const CDataTreeNode& item, CUpdateObject& update) {
  if (item.bTicked && item.strText.find("rig--") != std::string::npos) update.m_strRigUid = ExtractUid(item.strText);
  if (item.bTicked && item.strText.find("trajectory--") != std::string::npos)
    update.m_arrTrajectoryUids.push_back(ExtractUid(item.strText));
  // A log's ticked curves count even when the log itself is not ticked; the check below
  // catches a curve without a ticked log.
  if (item.strText.find("log--") != std::string::npos) {
    if (item.bTicked) update.m_strLogUid = ExtractUid(item.strText);
    for (const CDataTreeNode& curve : item.arrChildren)
      if (curve.bTicked) update.m_arrCurves.push_back(CurveEntry(curve.strText));
  }
}

}  // namespace

bool CSelectionRules::CheckSelection(const CDataTreeNode* pWellItem, const CWellObj* pWell, double dMaxLogFetched,
                                     double dMaxSurveyFetched, CUpdateObject& update, CMessageService& messages) {
  if (pWell == nullptr || pWell->name.empty() || pWell->numAPI.empty()) return false;
  update.Clear();
  update.m_pWell = pWell;
  (void)update.m_maxLog.Init(dMaxLogFetched, 2);
  (void)update.m_maxTraj.Init(dMaxSurveyFetched, 2);

  // Only the first wellbore is looked at; the passes follow one wellbore.
  if (pWellItem != nullptr && !pWellItem->arrChildren.empty()) {
    const CDataTreeNode& wellbore = pWellItem->arrChildren.front();
    if (wellbore.bTicked) update.m_strWellboreUid = ExtractUid(wellbore.strText);
    for (const CDataTreeNode& item : wellbore.arrChildren) TakeWellboreChild(item, update);
  }

  bool bUsable = true;
  if (update.m_strWellboreUid.empty()) {
    messages.Show(CMessage::App(kText::kWellboreRequired, EMessageIcon::Warning));
    bUsable = false;
  }
  if (update.m_strLogUid.empty() && !update.m_arrCurves.empty()) {
    messages.Show(CMessage::App(kText::kLogParentRequired, EMessageIcon::Warning));
    bUsable = false;
  }
  return bUsable;
}
