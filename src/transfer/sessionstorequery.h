// CSessionStoreQuery: CStoreQuery over a store session (the window's, quorvel-cli's): the query is
// escaped, wrapped and posted through the session, and the session's result text is loaded as the
// answer, with the store's Result value and SuppMsgOut, so a negative Result fails with the
// store's reason and Result 2 is seen. Borrows the session, which must outlive it. One thread at a
// time, as the session: quorvel-cli's main thread; the window makes one on its UI thread for a
// pass, which then uses it on the pass thread (or for the Messages window, on the UI thread).
#pragma once

#include "transfer/storequery.h"

class CStoreSession;

class CSessionStoreQuery : public CStoreQuery {
 public:
  explicit CSessionStoreQuery(CStoreSession& session) : m_session(session) {}

  CResult<CQueryAnswer> GetFromStore(const std::string& strObjectType, const std::string& strQueryXml,
                                     EReturnElements eReturn) override;

 private:
  CStoreSession& m_session;
};
