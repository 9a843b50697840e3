/*
 * Builds the parts in declaration order, so the log, the transport and the session read m_settings
 * only after the moved-in settings are stored there.
 */
#include "witsml/storestack.h"

#include "witsml/curltransport.h"

CStoreStack::CStoreStack(CStoreSettings settings, const FTransportFactory& makeTransport)
    : m_settings(std::move(settings)),
      m_transportLog(m_settings.strTransportLogPath),
      m_pTransport(makeTransport ? makeTransport(m_settings) : std::make_unique<CCurlTransport>(m_settings)),
      m_pSession(std::make_unique<CStoreSession>(*m_pTransport, m_settings, m_transportLog)) {}
