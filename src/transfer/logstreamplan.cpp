#include "transfer/logstreamplan.h"

#include "witsml/storesettings.h"

CResult<CLogStreamPlan> CLogStreamPlan::Make(const CProfile& profile, const CStoreSettings& storeSettings,
                                             const std::string& strUserID, const std::string& strPassword,
                                             const CResult<std::string>& token, const std::string& strEndpoint) {
  CLogStreamPlan plan;
  plan.settings = CLogStreamSettings::Load(profile);
  if (!strEndpoint.empty()) plan.settings.strEndpoint = strEndpoint;
  if (!plan.Enabled()) return plan;
  if (!token.IsOk()) return token.Status();
  plan.socket = CWebSocketSettings::FromStore(storeSettings);
  plan.settings.strBearerToken = token.Value();
  plan.socket.strBearerToken = token.Value();
  // The bearer token replaces the login; without one the store's user and password log in, as the
  // SOAP requests do.
  if (token.Value().empty()) {
    plan.socket.strUserID = strUserID;
    plan.socket.strPassword = strPassword;
  }
  return plan;
}
