// The messages of ETP 1.1's Core protocol (protocol 0) that open and close a session, as plain
// values (full names under Energistics.Protocol.Core; field conventions as in etpdatatypes.h).
// kProtocol and kMessageType are the header numbers the schema gives each message.
// ProtocolException and Acknowledge may come on any protocol: the header then names that protocol
// with their message type. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "etp/etpdatatypes.h"

// The client asks for a session with the protocols it wants, in its role in each.
struct CEtpRequestSession {
  static constexpr const char* kSchemaName = "Energistics.Protocol.Core.RequestSession";
  static constexpr int32_t kProtocol = 0;
  static constexpr int32_t kMessageType = 1;
  std::string strApplicationName;
  std::string strApplicationVersion;
  std::vector<CEtpSupportedProtocol> arrRequestedProtocols;
  std::vector<std::string> arrSupportedObjects;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.strApplicationName, self.strApplicationVersion, self.arrRequestedProtocols, self.arrSupportedObjects);
  }
  bool operator==(const CEtpRequestSession&) const = default;
};

// The server's yes: the protocols of the request it will speak.
struct CEtpOpenSession {
  static constexpr const char* kSchemaName = "Energistics.Protocol.Core.OpenSession";
  static constexpr int32_t kProtocol = 0;
  static constexpr int32_t kMessageType = 2;
  std::string strApplicationName;
  std::string strApplicationVersion;
  std::string strSessionId;
  std::vector<CEtpSupportedProtocol> arrSupportedProtocols;
  std::vector<std::string> arrSupportedObjects;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.strApplicationName, self.strApplicationVersion, self.strSessionId, self.arrSupportedProtocols,
       self.arrSupportedObjects);
  }
  bool operator==(const CEtpOpenSession&) const = default;
};

struct CEtpCloseSession {
  static constexpr const char* kSchemaName = "Energistics.Protocol.Core.CloseSession";
  static constexpr int32_t kProtocol = 0;
  static constexpr int32_t kMessageType = 5;
  std::optional<std::string> strReason;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.strReason);
  }
  bool operator==(const CEtpCloseSession&) const = default;
};

// A refusal of a request (its messageId in the header's correlationId) or of the session.
struct CEtpProtocolException {
  static constexpr const char* kSchemaName = "Energistics.Protocol.Core.ProtocolException";
  static constexpr int32_t kProtocol = 0;
  static constexpr int32_t kMessageType = 1000;
  int32_t nErrorCode = 0;
  std::string strErrorMessage;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nErrorCode, self.strErrorMessage);
  }
  bool operator==(const CEtpProtocolException&) const = default;
};

// An empty body: the receipt of the message named by the header's correlationId.
struct CEtpAcknowledge {
  static constexpr const char* kSchemaName = "Energistics.Protocol.Core.Acknowledge";
  static constexpr int32_t kProtocol = 0;
  static constexpr int32_t kMessageType = 1001;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf&, TFn&& fn) {
    fn();
  }
  bool operator==(const CEtpAcknowledge&) const = default;
};
