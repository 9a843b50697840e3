#include "transfer/selectionrules.h"

#include <utility>

#include "common/texts.h"
#include "common/textutil.h"
#include "transfer/updateobject.h"
#include "witsml/datatreenode.h"
#include "witsml/wellobj.h"

namespace {

void TakeWellboreChild(const CDataTreeNode& item, CUpdateObject& update) {
  switch (item.eKind) {
    case EDataKind::Rig:
      if (item.bTicked) update.m_strRigUid = item.strUid;
      break;
    case EDataKind::Trajectory:
      if (item.bTicked) update.m_arrTrajectoryUids.push_back(item.strUid);
      break;
    case EDataKind::Log:
      // A log's ticked curves count even when the log itself is not ticked; the check below
      // catches a curve without a ticked log.
      if (item.bTicked) update.m_strLogUid = item.strUid;
      for (const CDataTreeNode& curve : item.arrChildren)
        if (curve.bTicked && curve.eKind == EDataKind::Curve)
          update.m_arrCurves.push_back(CCurveSelection{curve.strMnemonic, curve.strUid});
      break;
    default: break;
  }
}

}  // namespace

std::string CSelectionRules::WhyNotFollowable(const CWellObj& well) {
  // The listing, the passes, the marks and the well lock all go by the uid; a blank one would ask
  // the store for the data of every well.
  return TrimWhitespace(well.uid).empty() ? kText::kWellCannotBeFollowed : "";
}

CSelectionCheck CSelectionRules::CheckSelection(const CDataTreeNode* pWellItem, const CWellObj* pWell,
                                                double dMaxLogFetched, double dMaxSurveyFetched,
                                                CUpdateObject& update) {
  CSelectionCheck check;
  if (pWell == nullptr) return check;
  if (std::string strWhy = WhyNotFollowable(*pWell); !strWhy.empty()) {
    check.arrMessages.push_back(std::move(strWhy));
    return check;
  }
  update.Clear();
  update.m_pWell = pWell;
  update.m_progress.Reset(pWell->uid, dMaxLogFetched, dMaxSurveyFetched);

  // Only the first wellbore is looked at; the passes follow one wellbore.
  if (pWellItem != nullptr && !pWellItem->arrChildren.empty()) {
    const CDataTreeNode& wellbore = pWellItem->arrChildren.front();
    if (wellbore.bTicked && wellbore.eKind == EDataKind::Wellbore) update.m_strWellboreUid = wellbore.strUid;
    for (const CDataTreeNode& item : wellbore.arrChildren) TakeWellboreChild(item, update);
  }

  check.bUsable = true;
  if (update.m_strWellboreUid.empty()) {
    check.arrMessages.push_back(kText::kWellboreRequired);
    check.bUsable = false;
  }
  if (update.m_strLogUid.empty() && !update.m_arrCurves.empty()) {
    check.arrMessages.push_back(kText::kLogParentRequired);
    check.bUsable = false;
  }
  return check;
}
