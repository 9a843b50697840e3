#include "transfer/updateobject.h"

void CUpdateObject::Clear() {
  m_pWell = nullptr;
  m_strWellboreUid.clear();
  m_strRigUid.clear();
  m_arrTrajectoryUids.clear();
  m_arrCurves.clear();
  m_strLogUid.clear();
  (void)m_maxLog.Init(0.0, 2);
  (void)m_maxTraj.Init(-1.0, 2);
}
