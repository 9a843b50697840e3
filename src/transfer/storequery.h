// CStoreQuery: what the importers need from a store: one GetFromStore answered as a document, with
// the store's Result value and its message, or the reason there is none. The importers own no
// connection; the front end hands them an implementation (CSessionStoreQuery over the window's
// store session, or a test's). Implementations are used on one thread.
#pragma once

#include <string>

#include "common/status.h"
#include "witsml/responsedocument.h"
#include "witsml/soapenvelope.h"

// One answer to a GetFromStore.
struct CQueryAnswer {
  // Result 2 is "partial success: more data available"; other positive values are plain success.
  static constexpr long kResultPartial = 2;

  CResponseDocument document;
  long nResult = 1;          // 1 when the store's Result could not be read
  std::string strMessage;    // SuppMsgOut, often empty

  bool IsPartial() const { return nResult == kResultPartial; }
};

class CStoreQuery {
 public:
  virtual ~CStoreQuery();
  // Sends one GetFromStore for strObjectType ("trajectory", "log"...) with the unescaped query
  // document strQueryXml. Fails when the request did not reach the store or was not answered, when
  // the store answered a negative Result (its SuppMsgOut is the reason) or when the answer is not
  // a document.
  virtual CResult<CQueryAnswer> GetFromStore(const std::string& strObjectType, const std::string& strQueryXml,
                                             EReturnElements eReturn) = 0;
};
