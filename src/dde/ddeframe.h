// CDdeFrame: one message of the local messaging transport and its wire form. A frame travels as a
// 32-bit little-endian payload length followed by the payload; every payload has the same
// fields so a reader needs no table per kind. Plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"

enum class EDdeFrameKind : uint8_t {
  Connect = 1,        // client -> service: open a conversation on strTopic
  ConnectAnswer = 2,  // service -> client: nResult 1 accepted, 0 refused
  WildConnect = 3,    // client -> service: which topics do you offer (strService/strTopic may be empty)
  WildAnswer = 4,     // service -> client: strData holds the raw answer, empty when refused
  Transaction = 5,    // client -> service: nType on strItem in nFormat with strData
  Reply = 6,          // service -> client: answer to transaction nId
  AdviseData = 7,     // service -> client: new data of an advise loop on strItem
};

class CDdeFrame {
 public:
  // Names are string-handle texts, which never exceed this.
  static constexpr size_t kMaxNameBytes = 255;
  // Data of one transaction; a larger frame is refused and closes its conversation.
  static constexpr size_t kMaxDataBytes = 1 << 20;
  static constexpr size_t kMaxPayloadBytes = 1 + 4 * 4 + 8 + 3 * (2 + kMaxNameBytes) + 4 + kMaxDataBytes;
  static constexpr size_t kLengthBytes = 4;

  EDdeFrameKind eKind = EDdeFrameKind::Transaction;
  uint32_t nId = 0;
  uint32_t nType = 0;
  uint32_t nFormat = 0;
  uint32_t nResult = 0;
  uint64_t nToken = 0;  // Connect: the instance token of the client (for ST_ISSELF)
  std::string strService;
  std::string strTopic;
  std::string strItem;
  std::string strData;

  // The frame with its length prefix. Fails when a name or the data exceeds its limit.
  CResult<std::string> Encode() const;
  // Reads one payload (without its length prefix). Fails on an unknown kind, a name or data
  // over its limit, a field running past the end or bytes left over.
  static CResult<CDdeFrame> Decode(std::string_view strPayload);
  // Length announced by a 4-byte prefix.
  static uint32_t ReadLength(const char* pPrefix);
};
