/*
 * Builds the message query for one wellbore, sends it with returnElements=requested, and flattens
 * the answer into one text line per child element of each message; JoinText turns those lines into
 * CRLF-ended text.
 */
#include "transfer/storemessages.h"

#include "transfer/storequery.h"
#include "witsml/responsedocument.h"

std::string CStoreMessages::BuildQuery(const std::string& strWellUid, const std::string& strWellboreUid) {
  // The empty uid attribute asks the store for every message's uid rather than selecting by one.
  return "<messages><message uid='' uidWell='" + strWellUid + "' uidWellbore='" + strWellboreUid +
         "'><md/><messageText/><dTim/><activityCode/><mdBit/></message></messages>";
}

std::vector<std::string> CStoreMessages::FormatLines(const CResponseDocument& document) {
  std::vector<std::string> arrLines;
  CResult<CNodeList> messages = document.SelectNodes("//messages/message");
  // A failed node selection gives no lines, the same as an answer that holds no messages.
  if (!messages.IsOk()) return arrLines;
  for (const pugi::xml_node& message : messages.Value()) {
    for (pugi::xml_node child = message.first_child(); child; child = child.next_sibling()) {
      // Text, comment and other non-element children produce no line.
      if (child.type() != pugi::node_element) continue;
      arrLines.push_back(std::string(child.name()) + "--" + GetAttributeText(child) + "--" + GetNodeText(child));
    }
  }
  return arrLines;
}

std::string CStoreMessages::JoinText(const std::vector<std::string>& arrLines) {
  std::string strText;
  for (const std::string& strLine : arrLines) strText += strLine + "\r\n";
  return strText;
}

CResult<std::vector<std::string>> CStoreMessages::Load(CStoreQuery& store, const std::string& strWellUid,
                                                       const std::string& strWellboreUid) {
  CResult<CQueryAnswer> answer =
      store.GetFromStore("message", BuildQuery(strWellUid, strWellboreUid), EReturnElements::Requested);
  if (!answer.IsOk()) return answer.Status();
  // The answer's Result and message are not looked at; only the document is formatted.
  return FormatLines(answer.Value().document);
}
