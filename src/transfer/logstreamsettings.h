// CLogStreamSettings: how a followed log is streamed instead of polled: the store's live-data
// endpoint (a wss:// URL; none: the log is polled by the update pass), how long rows gather before
// a batch is written, and how the waits between reconnects grow. Read from the settings file's
// "Store" section; the bearer token is never kept there in the clear and is filled in by the front
// end. Plain value; any thread.
#pragma once

#include <chrono>
#include <string>

class CProfile;

struct CLogStreamSettings {
  static constexpr char kSection[] = "Store";
  static constexpr char kEndpointKey[] = "ETP Endpoint";
  static constexpr char kBatchMsKey[] = "ETP Batch Ms";
  static constexpr char kMaxReconnectSecondsKey[] = "ETP Max Reconnect Seconds";

  std::string strEndpoint;     // a wss:// URL; empty: the log is polled
  std::string strBearerToken;  // filled by the front end, never from the settings file in the clear
  std::chrono::milliseconds batchTime{500};
  std::chrono::milliseconds firstReconnectWait{1000};  // the waits grow x2 ...
  std::chrono::milliseconds maxReconnectWait{60000};   // ... up to this

  bool Enabled() const { return !strEndpoint.empty(); }

  // The keys above; a value that is no positive number keeps the default.
  static CLogStreamSettings Load(const CProfile& profile);
};
