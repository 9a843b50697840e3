// CLogStreamPlan: how a front end streams a followed well's log: the endpoint and batch settings
// of the settings file (or a job's own endpoint), the store's login and CA bundle for the upgrade
// request, and the bearer token the front end found (CEtpTokenSource). Plain value; any thread.
#pragma once

#include <string>

#include "common/status.h"
#include "etp/websocketsettings.h"
#include "transfer/logstreamsettings.h"

class CProfile;
struct CStoreSettings;

struct CLogStreamPlan {
  CWebSocketSettings socket;
  CLogStreamSettings settings;

  bool Enabled() const { return settings.Enabled(); }

  // The plan for the store of storeSettings logged in as strUserID/strPassword (HTTP Basic, unless
  // a bearer token is given). strEndpoint, when not empty, takes the place of the settings file's
  // "ETP Endpoint". token is what the front end's token source gave: a refused token file fails
  // the plan with its reason (the log is then polled), never a session without the token.
  static CResult<CLogStreamPlan> Make(const CProfile& profile, const CStoreSettings& storeSettings,
                                      const std::string& strUserID, const std::string& strPassword,
                                      const CResult<std::string>& token, const std::string& strEndpoint = "");
};
