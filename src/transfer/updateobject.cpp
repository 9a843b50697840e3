/*
 * Clear resets every field and assigns a fresh default CFollowProgress for the marks.
 */
#include "transfer/updateobject.h"

void CUpdateObject::Clear() {
  m_pWell = nullptr;
  m_strWellboreUid.clear();
  m_strRigUid.clear();
  m_arrTrajectoryUids.clear();
  m_arrCurves.clear();
  m_strLogUid.clear();
  m_progress = CFollowProgress();
}
