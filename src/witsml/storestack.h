// CStoreStack: everything a front end needs to talk to a store, built in one place: the store
// settings, the transport log, the HTTPS transport (libcurl unless a test hands in another) and
// the session on top of them. The window program, quorvel-cli and the tests each own one; the
// parts live exactly as long as the stack and the session borrows the others. Built and destroyed
// on the front end's thread; the transport and the transport log are used by whichever thread uses
// the session, one at a time (see CStoreSession: the window's pass thread during a pass).
#pragma once

#include <functional>
#include <memory>

#include "witsml/httptransport.h"
#include "witsml/storesession.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

class CStoreStack {
 public:
  // Makes the transport once the settings are known; empty: libcurl.
  using FTransportFactory = std::function<std::unique_ptr<CHttpTransport>(const CStoreSettings&)>;

  explicit CStoreStack(CStoreSettings settings, const FTransportFactory& makeTransport = {});
  CStoreStack(const CStoreStack&) = delete;
  CStoreStack& operator=(const CStoreStack&) = delete;

  CStoreSession& Session() { return *m_pSession; }
  const CStoreSettings& Settings() const { return m_settings; }
  CHttpTransport& Transport() { return *m_pTransport; }

 private:
  CStoreSettings m_settings;
  CTransportLog m_transportLog;
  std::unique_ptr<CHttpTransport> m_pTransport;
  std::unique_ptr<CStoreSession> m_pSession;
};
