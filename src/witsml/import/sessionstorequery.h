// CSessionStoreQuery: CStoreQuery over the window's store session: the query is escaped, wrapped
// and posted through the session, and the session's result text is loaded as the answer. When the
// session's transport is a CReplyTapTransport, the store's Result value and SuppMsgOut are read
// from the tapped reply, so negative Results fail with the store's reason and Result 2 is seen.
// Borrows the session and the tap, which must outlive it. UI thread only.
#pragma once

#include "witsml/import/storequery.h"

class CReplyTapTransport;
class CStoreSession;

class CSessionStoreQuery : public CStoreQuery {
 public:
  explicit CSessionStoreQuery(CStoreSession& session, const CReplyTapTransport* pTap = nullptr)
      : m_session(session), m_pTap(pTap) {}

  CResult<CStoreAnswer> GetFromStore(const std::string& strObjectType, const std::string& strQueryXml,
                                     EReturnElements eReturn) override;

 private:
  CStoreSession& m_session;
  const CReplyTapTransport* m_pTap;
};
