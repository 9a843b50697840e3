// CBenchStoreSession: a benchmark's session to a SOAP test store on loopback (the test store, or
// the ETP test peer's SOAP side): the store stack trusting the store's CA, with generous time
// limits and its transport log in the folder handed over, logged in as the demo user with the wells
// listed, and the session's store query the passes use; and the selection of a log frozen the way
// the window freezes it. Problem says why it cannot be used. Owns the stack and the query; the
// frozen selections point at its well list, so they live no longer than it. One thread.
#pragma once

#include <memory>
#include <string>

#include "common/status.h"
#include "transfer/updateobject.h"

class CSessionStoreQuery;
class CStoreQuery;
class CStoreStack;
class CWellObj;

class CBenchStoreSession {
 public:
  // strServer as typed into the Server field ("localhost:PORT").
  CBenchStoreSession(const std::string& strServer, const std::string& strCaFile, const std::string& strDir);
  ~CBenchStoreSession();
  CBenchStoreSession(const CBenchStoreSession&) = delete;
  CBenchStoreSession& operator=(const CBenchStoreSession&) = delete;

  // Why the session cannot be used; "" when it can.
  const std::string& Problem() const { return m_strProblem; }
  CStoreStack& Stack() { return *m_pStack; }
  CStoreQuery& Query();
  // The listed well, or nullptr.
  const CWellObj* Well(const std::string& strUid) const;

  // The wellbore and every curve of log strLog but its index curve DEPT ticked; fails unless the
  // selection is usable and names nCurves curves.
  CResult<CUpdateObject> Frozen(const std::string& strWell, const std::string& strWellbore, const std::string& strLog,
                                size_t nCurves);

 private:
  std::unique_ptr<CStoreStack> m_pStack;
  std::unique_ptr<CSessionStoreQuery> m_pQuery;
  std::string m_strProblem;
};
