// CSoapReply: what a store's SOAP answer says, read by element local names so that any prefix a
// SOAP stack chooses ("ns1:Result", "XMLout") is understood: the result document (the text of
// XMLout or CapabilitiesOut, handed back in the caller's buffer), the Result code, SuppMsgOut and
// a SOAP fault's text. Plain value holding copies of the short texts; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CSoapReply {
 public:
  // Reads a reply. Never fails: a text that is not XML gives IsXml() false and nothing else.
  // The text's own declaration decides its encoding (UTF-8 when it names none); every text
  // handed out is UTF-8. Entities other than the five predefined ones and character references
  // are never expanded, and nothing outside the text is ever loaded.
  static CSoapReply Parse(std::string_view strReply);
  // The same, parsing strBuffer in place so a large answer is neither copied nor allocated
  // again. When the reply has a result document (the text of the first XMLout element, else of
  // the first CapabilitiesOut element, CDATA and character references resolved),
  // *pHasResultDocument is set and strBuffer holds that document afterwards; otherwise
  // strBuffer's content is unspecified.
  static CSoapReply ParseInPlace(std::string& strBuffer, bool* pHasResultDocument);

  bool IsXml() const { return m_bXml; }
  // The text of the first element whose local name is exactly "Result" (case matters).
  const std::optional<std::string>& ResultText() const { return m_strResultText; }
  // ResultText read as a whole decimal integer (CNumberRules::StoreInteger); nullopt when it is
  // not one (a version list).
  std::optional<long> ResultCode() const;
  const std::string& SuppMsgOut() const { return m_strSuppMsgOut; }
  // The faultstring of a SOAP fault (empty when none or when the fault has no text).
  bool IsFault() const { return m_bFault; }
  const std::string& FaultText() const { return m_strFaultText; }

 private:
  bool m_bXml = false;
  bool m_bFault = false;
  std::optional<std::string> m_strResultText;
  std::string m_strSuppMsgOut;
  std::string m_strFaultText;
};
