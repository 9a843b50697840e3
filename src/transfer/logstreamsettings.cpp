#include "transfer/logstreamsettings.h"

#include "common/profile.h"

namespace {

// A positive number from the settings file, else the default (a missing key, text, 0 or less).
int PositiveOr(const CProfile& profile, const char* pszKey, int nDefault) {
  int nValue = profile.GetProfileInt(CLogStreamSettings::kSection, pszKey, nDefault);
  return nValue > 0 ? nValue : nDefault;
}

}  // namespace

CLogStreamSettings CLogStreamSettings::Load(const CProfile& profile) {
  CLogStreamSettings settings;
  settings.strEndpoint = profile.GetProfileString(kSection, kEndpointKey, "");
  settings.batchTime = std::chrono::milliseconds(PositiveOr(profile, kBatchMsKey, int(settings.batchTime.count())));
  settings.maxReconnectWait = std::chrono::seconds(
      PositiveOr(profile, kMaxReconnectSecondsKey, int(settings.maxReconnectWait.count() / 1000)));
  return settings;
}
