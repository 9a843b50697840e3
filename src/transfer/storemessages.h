// CStoreMessages: the store's message objects of one wellbore as the Messages window shows them:
// the query-by-example document, and one text line per child element of every message
// ("name--attributes--text"). The query leaves md empty: in query-by-example a value is a
// selection criterion, and the window wants every message of the wellbore, not those at one depth.
// Stateless; borrows the store query it is handed for one call. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"

class CResponseDocument;
class CStoreQuery;

class CStoreMessages {
 public:
  // The query document for the messages of wellbore strWellboreUid of well strWellUid; the uids
  // are placed between single quotes as they stand (the store compares them, nothing else reads
  // them), so the caller hands over uids the store itself gave.
  static std::string BuildQuery(const std::string& strWellUid, const std::string& strWellboreUid);
  // One line per child element of each message in document order: node name, "--", the child's
  // attribute summary, "--", its text. Nothing for a document without messages.
  static std::vector<std::string> FormatLines(const CResponseDocument& document);
  // The lines as the window's text: each ended by a carriage return and a line feed.
  static std::string JoinText(const std::vector<std::string>& arrLines);
  // Asks the store (returnElements=requested) and formats the answer. Fails with the store's or
  // the transport's reason when there is no usable answer.
  static CResult<std::vector<std::string>> Load(CStoreQuery& store, const std::string& strWellUid,
                                                const std::string& strWellboreUid);
};
