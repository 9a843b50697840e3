/*
 * Fills the WebSocket settings from the store's SOAP settings; the one stall limit bounds both
 * waiting for data and sending.
 */
#include "etp/websocketsettings.h"

#include "witsml/storesettings.h"

CWebSocketSettings CWebSocketSettings::FromStore(const CStoreSettings& store) {
  CWebSocketSettings settings;
  settings.strCaBundle = store.strCaBundle;
  settings.nConnectTimeoutSeconds = store.nConnectTimeoutSeconds;
  settings.nIdleTimeoutSeconds = store.nStallTimeoutSeconds;
  settings.nSendTimeoutSeconds = store.nStallTimeoutSeconds;
  return settings;
}
