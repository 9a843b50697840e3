// CStoreSession: the conversation with one WITSML store as the main window (and quorvel-cli)
// holds it: the operator's connection fields, the transport state that outlives one request
// (the request path), the last request's result text, and what Connect learned (version,
// capabilities, wells). Requests are synchronous. Owned by its front end; it borrows the
// transport, the settings and the message service, which must outlive it. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "witsml/capserverobj.h"
#include "witsml/responsedocument.h"
#include "witsml/wellobj.h"

class CHttpTransport;
class CMessageService;
class CTransportLog;
struct CStoreSettings;

// How far Connect got.
enum class EConnectResult {
  VersionMissing,      // "Cannot find WITSML Version" was shown; nothing else changed
  VersionUnsupported,  // "Unsupported WITSML version: ..." was shown; nothing else changed
  WellsListed,         // capabilities and wells were replaced (possibly by empty ones)
};

// The outcome of Connect's first step, the version check.
enum class EVersionCheck { Missing, Unsupported, Accepted };

// One line of the well tree: the top-level text and its five child texts, in tree order.
struct CWellTreeEntry {
  std::string strText;                     // "Name: " + name
  std::vector<std::string> arrChildTexts;  // "UID: ", "API: ", "Location: ", "Status: ", "Operator: "
  size_t nWellIndex = 0;                   // index into Wells()
};

class CStoreSession {
 public:
  CStoreSession(CHttpTransport& transport, const CStoreSettings& settings,
                CMessageService& messages, CTransportLog& transportLog);
  ~CStoreSession();

  // The operator's fields; read by every request. The server starts as the settings' default.
  std::string m_strServer;
  std::string m_strUserID;
  std::string m_strPassword;

  // Sends one operation element (WMLS_GetVersion, WMLS_GetCap or a GetFromStore wrapper) and
  // returns true when the store answered with status 200. The result text is then in
  // Response(); after any failure Response() is empty, so no earlier answer is ever read as the
  // answer to this request. HTTP errors are shown through the message service ("HTTP file
  // error"); failures below HTTP are written to the transport log only.
  bool PostToStore(const std::string& strRequest);
  const std::string& Response() const;
  const std::string& ObjectPath() const;

  // Parses Response() (an empty document when it is not XML).
  CResponseDocument LoadResponseDocument() const;

  // GetVersion, version check, GetCap, wells. See EConnectResult. On VersionMissing and
  // VersionUnsupported the previous capabilities, wells and tree stay as they were.
  EConnectResult Connect();
  // Connect's steps, for front ends that want one of them alone. CheckVersion empties Version()
  // and shows "Cannot find WITSML Version" or "Unsupported WITSML version: " + the version when it
  // does not accept the store. ReadStoreCapabilities replaces Capabilities() (empty when the
  // answer is not a document). ListWells replaces Wells() (empty when the answer is not a
  // document or has no "wells" element).
  EVersionCheck CheckVersion();
  void ReadStoreCapabilities();
  void ListWells();
  const std::string& Version() const;
  const CCapServerObj& Capabilities() const;
  const std::vector<CWellObj>& Wells() const;
  // The well tree's entries sorted as the tree shows them (by top-level text).
  std::vector<CWellTreeEntry> WellTree() const;

 private:
  struct CImpl;
  std::unique_ptr<CImpl> m_pImpl;
};
