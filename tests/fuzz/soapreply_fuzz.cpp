// A store's reply bytes as any peer may send them: the encoding is found and converted, then the
// SOAP answer is read both ways (copied and in place) and both readings must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzcheck.h"
#include "witsml/replytext.h"
#include "witsml/soapreply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strInput(reinterpret_cast<const char*>(pData), nSize);
  // The first line stands for the Content-Type header, the rest for the body.
  size_t nBreak = strInput.find('\n');
  std::string_view strContentType = nBreak == std::string_view::npos ? std::string_view() : strInput.substr(0, nBreak);
  std::string strText(nBreak == std::string_view::npos ? strInput : strInput.substr(nBreak + 1));

  (void)CReplyText::XmlCharsetOf(strContentType);
  (void)CReplyText::EncodingOf(strText, strContentType);
  std::string strBefore = strText;
  CStatus status = CReplyText::ToUtf8(strText, strContentType);
  if (!status.IsOk()) FUZZ_CHECK(strText == strBefore);

  CSoapReply reply = CSoapReply::Parse(strText);
  std::string strBuffer = strText;
  bool bHasDocument = false;
  CSoapReply inPlace = CSoapReply::ParseInPlace(strBuffer, &bHasDocument);
  FUZZ_CHECK(reply.IsXml() == inPlace.IsXml());
  FUZZ_CHECK(reply.IsFault() == inPlace.IsFault());
  FUZZ_CHECK(reply.ResultText() == inPlace.ResultText());
  FUZZ_CHECK(reply.SuppMsgOut() == inPlace.SuppMsgOut());
  FUZZ_CHECK(reply.FaultText() == inPlace.FaultText());
  (void)reply.ResultCode();
  return 0;
}
