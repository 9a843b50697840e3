/*
 * Converts frames to and from their wire form: a length prefix, then kind (1 byte), id, type,
 * format and result (4 each), token (8), three names each after a 2-byte length, and data after a
 * 4-byte length, all little-endian. Encode checks limits and builds the payload before the prefix,
 * which needs its size. Decode reads the same order through a sticky reader and checks the kind
 * last. ReadLength serves the connection before a whole frame has arrived.
 */
#include "dde/ddeframe.h"

namespace {

// Least significant byte first; bits beyond nBytes are dropped, e.g. 0x0102 with 2 bytes gives 02
// 01.
void PutInt(std::string& strOut, uint64_t nValue, int nBytes) {
  for (int i = 0; i < nBytes; ++i) strOut.push_back(static_cast<char>((nValue >> (8 * i)) & 0xFF));
}

// Walks a payload; any read past the end leaves it failed for good (sticky).
class CPayloadReader {
 public:
  explicit CPayloadReader(std::string_view strPayload) : m_strRest(strPayload) {}

  uint64_t Int(int nBytes) {
    // A failed read returns 0, and a 0 used as a length then fails the next Bytes call too,
    // because it checks m_bFailed.
    if (m_strRest.size() < static_cast<size_t>(nBytes)) return Fail();
    uint64_t nValue = 0;
    for (int i = 0; i < nBytes; ++i) nValue |= uint64_t(static_cast<unsigned char>(m_strRest[i])) << (8 * i);
    m_strRest.remove_prefix(nBytes);
    return nValue;
  }
  std::string Bytes(size_t nLength, size_t nLimit) {
    // The limit is checked before the remaining size, so an oversized name is refused even when
    // the frame carries it whole.
    if (m_bFailed || nLength > nLimit || m_strRest.size() < nLength) {
      Fail();
      return {};
    }
    std::string strValue(m_strRest.substr(0, nLength));
    m_strRest.remove_prefix(nLength);
    return strValue;
  }
  bool Failed() const { return m_bFailed; }
  bool AtEnd() const { return m_strRest.empty(); }

 private:
  uint64_t Fail() {
    m_bFailed = true;
    // Emptying the rest makes every later Int fail as well.
    m_strRest = {};
    return 0;
  }
  std::string_view m_strRest;
  bool m_bFailed = false;
};

}  // namespace

CResult<std::string> CDdeFrame::Encode() const {
  // Checked before any byte is built.
  for (const std::string* pName : {&strService, &strTopic, &strItem}) {
    if (pName->size() > kMaxNameBytes) return CStatus::Error("DDE frame", "name longer than 255 bytes");
  }
  if (strData.size() > kMaxDataBytes) return CStatus::Error("DDE frame", "data larger than 1 MiB");
  std::string strPayload;
  strPayload.reserve(64 + strData.size());
  PutInt(strPayload, static_cast<uint8_t>(eKind), 1);
  PutInt(strPayload, nId, 4);
  PutInt(strPayload, nType, 4);
  PutInt(strPayload, nFormat, 4);
  PutInt(strPayload, nResult, 4);
  PutInt(strPayload, nToken, 8);
  for (const std::string* pName : {&strService, &strTopic, &strItem}) {
    PutInt(strPayload, pName->size(), 2);
    strPayload += *pName;
  }
  PutInt(strPayload, strData.size(), 4);
  strPayload += strData;
  std::string strFrame;
  // The prefix counts the payload only, not its own 4 bytes.
  PutInt(strFrame, strPayload.size(), 4);
  return strFrame + strPayload;
}

CResult<CDdeFrame> CDdeFrame::Decode(std::string_view strPayload) {
  if (strPayload.size() > kMaxPayloadBytes) return CStatus::Error("DDE frame", "frame too large");
  CPayloadReader reader(strPayload);
  CDdeFrame frame;
  uint64_t nKind = reader.Int(1);
  frame.nId = static_cast<uint32_t>(reader.Int(4));
  frame.nType = static_cast<uint32_t>(reader.Int(4));
  frame.nFormat = static_cast<uint32_t>(reader.Int(4));
  frame.nResult = static_cast<uint32_t>(reader.Int(4));
  frame.nToken = reader.Int(8);
  // Each name's length is read just before its text.
  for (std::string* pName : {&frame.strService, &frame.strTopic, &frame.strItem}) {
    *pName = reader.Bytes(reader.Int(2), kMaxNameBytes);
  }
  frame.strData = reader.Bytes(reader.Int(4), kMaxDataBytes);
  if (reader.Failed()) return CStatus::Error("DDE frame", "truncated frame or field over its limit");
  // Leftover bytes are refused too, so a payload has exactly one reading.
  if (!reader.AtEnd()) return CStatus::Error("DDE frame", "bytes after the last field");
  // Checked after the fields, so a truncated frame reports truncation; 1 to 7 are the enumerators
  // of EDdeFrameKind.
  if (nKind < 1 || nKind > 7) return CStatus::Error("DDE frame", "unknown frame kind " + std::to_string(nKind));
  frame.eKind = static_cast<EDdeFrameKind>(nKind);
  return frame;
}

uint32_t CDdeFrame::ReadLength(const char* pPrefix) {
  uint32_t nLength = 0;
  // The same little-endian order as PutInt.
  for (int i = 0; i < 4; ++i) nLength |= uint32_t(static_cast<unsigned char>(pPrefix[i])) << (8 * i);
  return nLength;
}
