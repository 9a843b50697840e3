// CStoreSession: the conversation with one WITSML store as the main window and quorvel-cli hold
// it: the connection fields (server, user ID, password; the server read as an address once, when
// it is set), the transport state that outlives one request (the request path), the last
// request's result text, and what Connect learned (version, capabilities, wells). Requests are
// synchronous. It shows nothing: every operation returns how it ended, and the front end tells
// the operator. Owned by its front end (see CStoreStack); it borrows the transport, the settings
// and the transport log, which must outlive it. Not thread-safe: one thread at a time, one request
// at a time. quorvel-cli uses it on its main thread. The window uses it on its UI thread and hands
// it to its pass thread for a pass (through CSessionStoreQuery); until the pass has ended the UI
// thread does not touch it: requests are refused, and what is typed into the connection fields
// meanwhile is handed to the session after the pass.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
#include "witsml/capserverobj.h"
#include "witsml/responsedocument.h"
#include "witsml/storeanswer.h"
#include "witsml/wellobj.h"

class CHttpTransport;
class CTransportLog;
struct CStoreSettings;

// How far Connect got.
enum class EConnectResult {
  VersionMissing,      // no version in the answer; nothing else changed
  VersionUnsupported,  // a version this program does not speak; nothing else changed
  WellsListed,         // capabilities and wells were replaced (possibly by empty ones)
};

// The outcome of Connect's first step, the version check.
enum class EVersionCheck { Missing, Unsupported, Accepted };

// How Connect (or one of its steps) ended: the result, and for each request that brought no
// usable answer, why.
struct CConnectOutcome {
  EConnectResult eResult = EConnectResult::VersionMissing;
  // The GetVersion request's answer; its Explain() says why no version was found, when it can.
  CStoreAnswer versionAnswer;
  // Whether the capabilities and the well list could be read, and if not why (Connect goes on
  // past either), and the answers of those requests that failed or were refused.
  CStatus capabilities;
  CStatus wells;
  std::vector<CStoreAnswer> arrFailedAnswers;
};

// One line of the well tree: the top-level text and its five child texts, in tree order.
struct CWellTreeEntry {
  std::string strText;                     // "Name: " + name
  std::vector<std::string> arrChildTexts;  // "UID: ", "API: ", "Location: ", "Status: ", "Operator: "
  size_t nWellIndex = 0;                   // index into Wells()
};

class CStoreSession {
 public:
  CStoreSession(CHttpTransport& transport, const CStoreSettings& settings, CTransportLog& transportLog);
  ~CStoreSession();

  // The Server field: kept as typed and read as an address once. Fails, with the reason, when
  // it is not a store address; requests then fail with that reason until another is set. The
  // server starts as the settings' default.
  CStatus SetServer(const std::string& strServer);
  void SetCredentials(const std::string& strUserID, const std::string& strPassword);
  const std::string& Server() const;
  const std::string& UserID() const;
  // The store login's password, for the live-data endpoint's upgrade request, which logs in as the
  // SOAP requests do. Never written to any log.
  const std::string& Password() const;

  // Sends one operation element (WMLS_GetVersion, WMLS_GetCap or a GetFromStore wrapper). When
  // the store answered with status 200 the result text is then in Response(); after any failure
  // Response() is empty, so no earlier answer is ever read as the answer to this request.
  CStoreAnswer PostToStore(const std::string& strRequest);
  const std::string& Response() const;
  const std::string& ObjectPath() const;
  // How the last request ended.
  const CStoreAnswer& LastAnswer() const;

  // Parses Response() (an empty document when it is not XML).
  CResponseDocument LoadResponseDocument() const;

  // GetVersion, version check, GetCap, wells. On VersionMissing and VersionUnsupported the
  // previous capabilities, wells and tree stay as they were.
  CConnectOutcome Connect();
  // Connect's steps, for front ends that want one of them alone. CheckVersion empties Version()
  // and fills it from the answer; pAnswer receives how the request ended.
  // ReadStoreCapabilities replaces Capabilities() (empty after a failure, which it returns).
  // ListWells replaces Wells(); it fails when the request failed, the store refused it, or the
  // answer is not a result document (a store without wells answers an empty "wells" element).
  EVersionCheck CheckVersion(CStoreAnswer* pAnswer = nullptr);
  CStatus ReadStoreCapabilities();
  CStatus ListWells();
  const std::string& Version() const;
  const CCapServerObj& Capabilities() const;
  const std::vector<CWellObj>& Wells() const;
  // The well tree's entries sorted as the tree shows them (by top-level text).
  std::vector<CWellTreeEntry> WellTree() const;

  // Whether a version list names a data schema this program reads (1.3.1.1 or 1.4.1.1).
  static bool IsSupportedVersion(const std::string& strVersion);

 private:
  struct CImpl;
  std::unique_ptr<CImpl> m_pImpl;
};
