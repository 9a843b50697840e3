#include "witsml/storesettings.h"

#include "common/privatefolder.h"
#include "common/profile.h"

namespace {

constexpr char kSection[] = "Store";

// A number of the settings file; missing, zero or negative values keep the default.
long PositiveOr(const CProfile& profile, const char* pszKey, long nDefault) {
  int nValue = profile.GetProfileInt(kSection, pszKey, static_cast<int>(nDefault));
  return nValue > 0 ? nValue : nDefault;
}

}  // namespace

CStoreSettings CStoreSettings::Load(const CProfile& profile) {
  CStoreSettings settings;
  settings.strDefaultServer = profile.GetProfileString(kSection, "Default Server", kDefaultServer);
  settings.strProviderDomain = profile.GetProfileString(kSection, "Provider Domain", kDefaultProviderDomain);
  settings.strCaBundle = profile.GetProfileString(kSection, "CA Bundle", "");
  settings.nConnectTimeoutSeconds = PositiveOr(profile, "Connect Timeout", settings.nConnectTimeoutSeconds);
  settings.nStallTimeoutSeconds = PositiveOr(profile, "Stall Timeout", settings.nStallTimeoutSeconds);
  settings.nRequestTimeoutSeconds = PositiveOr(profile, "Request Timeout", settings.nRequestTimeoutSeconds);
  constexpr long long kMegabyte = 1024LL * 1024;
  settings.nMaxReplyBytes =
      PositiveOr(profile, "Max Reply MB", static_cast<long>(settings.nMaxReplyBytes / kMegabyte)) * kMegabyte;
  // Only an explicit "n" switches compression off; the switch is for a store that mangles it.
  settings.bCompressReplies = profile.GetProfileString(kSection, "Compress Replies", "y") != "n";
  return settings;
}

std::string CStoreSettings::DefaultTransportLogPath() {
  std::string strFolder = CPrivateFolder::StatePath();
  return strFolder.empty() ? "" : strFolder + "/witlog.txt";
}
