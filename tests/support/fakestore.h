// CFakeStore: the store stack of the tests that script the network: the stack every front end
// builds, with a CFakeHttpTransport in place of libcurl. The test owns it; the session, the
// transport and the settings live as long as it does. One thread.
#pragma once

#include <memory>

#include "fakehttptransport.h"
#include "witsml/storestack.h"

class CFakeStore {
 public:
  // A store at a fixed server, its transport log in strLogPath (the settings' default when empty).
  explicit CFakeStore(const std::string& strServer = "store.test.example", const std::string& strLogPath = "")
      : m_stack(MakeSettings(strLogPath), [this](const CStoreSettings&) {
          auto pTransport = std::make_unique<CFakeHttpTransport>();
          m_pTransport = pTransport.get();
          return pTransport;
        }) {
    (void)m_stack.Session().SetServer(strServer);
  }

  CStoreSession& Session() { return m_stack.Session(); }
  CFakeHttpTransport& Transport() { return *m_pTransport; }
  CStoreStack& Stack() { return m_stack; }

 private:
  static CStoreSettings MakeSettings(const std::string& strLogPath) {
    CStoreSettings settings;
    if (!strLogPath.empty()) settings.strTransportLogPath = strLogPath;
    return settings;
  }

  CFakeHttpTransport* m_pTransport = nullptr;  // owned by m_stack
  CStoreStack m_stack;
};
