/*
 * Builds a benchmark's store session and freezes log selections. The constructor configures a
 * store stack from the CA file and the folder, sets the server and login on its session, wraps
 * that session in a store query, and then connects; any result other than wells listed sets the
 * problem. Frozen finds the listed well, lists its data tree, ticks the wanted wellbore, the log
 * and the log's non-DEPT curves, and then lets the selection rules fill the update object.
 */
#include "benchstoresession.h"

#include "transfer/selectionrules.h"
#include "transfer/sessionstorequery.h"
#include "witsml/datatreelister.h"
#include "witsml/storestack.h"
#include "witsml/wellobj.h"

CBenchStoreSession::CBenchStoreSession(const std::string& strServer, const std::string& strCaFile,
                                       const std::string& strDir) {
  CStoreSettings settings;
  settings.strCaBundle = strCaFile;
  settings.nConnectTimeoutSeconds = 10;
  // A first pass of a long log waits on one big answer.
  settings.nStallTimeoutSeconds = 60;
  settings.strTransportLogPath = strDir + "/witlog.txt";
  m_pStack = std::make_unique<CStoreStack>(settings);
  (void)m_pStack->Session().SetServer(strServer);
  m_pStack->Session().SetCredentials("demo", "demo");
  // The query is built from the stack's session, and because m_pQuery is declared after m_pStack,
  // it is destroyed first.
  m_pQuery = std::make_unique<CSessionStoreQuery>(m_pStack->Session());
  if (m_pStack->Session().Connect().eResult != EConnectResult::WellsListed) m_strProblem = "the store listed no wells";
}

CBenchStoreSession::~CBenchStoreSession() = default;

CStoreQuery& CBenchStoreSession::Query() { return *m_pQuery; }

const CWellObj* CBenchStoreSession::Well(const std::string& strUid) const {
  for (const CWellObj& well : m_pStack->Session().Wells())
    if (well.uid == strUid) return &well;
  return nullptr;
}

CResult<CUpdateObject> CBenchStoreSession::Frozen(const std::string& strWell, const std::string& strWellbore,
                                                  const std::string& strLog, size_t nCurves) {
  const CWellObj* pWell = Well(strWell);
  if (pWell == nullptr) return CStatus::Error("bench selection", "the store did not list well " + strWell);
  CDataTreeLister lister(m_pStack->Session());
  CDataTreeNode tree = lister.ListWellData(*pWell);
  for (CDataTreeNode& wellbore : tree.arrChildren) {
    if (wellbore.strUid != strWellbore) continue;
    wellbore.bTicked = true;
    for (CDataTreeNode& item : wellbore.arrChildren) {
      if (item.eKind != EDataKind::Log || item.strUid != strLog) continue;
      item.bTicked = true;
      // DEPT stays unticked, so the selection names only the data curves, which is what the
      // nCurves comparison below expects.
      for (CDataTreeNode& curve : item.arrChildren) curve.bTicked = curve.strMnemonic != "DEPT";
    }
  }
  CUpdateObject update;
  CSelectionCheck check = CSelectionRules::CheckSelection(&tree, pWell, -1, -1, update);
  // The check also requires that the update names the requested log and exactly nCurves curves,
  // not just that the selection is usable.
  if (!check.bUsable || update.m_strLogUid != strLog || update.m_arrCurves.size() != nCurves)
    return CStatus::Error("bench selection", "the selection of log " + strLog + " is not usable");
  return update;
}
