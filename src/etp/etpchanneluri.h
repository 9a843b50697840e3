// CEtpChannelUri: the URI a store knows a log curve by,
// eml://witsml14/well(uidWell)/wellbore(uidWellbore)/log(uid)/logCurveInfo(mnemonic). The uids
// and the mnemonic come from the store's own documents or the selection file, so the characters
// that would end a part early or start another ("(", ")", "/", "%", "?", "#", "\" and control
// characters) are percent-escaped; everything else stays as written, blanks included, because
// stores match mnemonics like "Bit Dist" as the log writes them. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

class CEtpChannelUri {
 public:
  static std::string Of(std::string_view strUidWell, std::string_view strUidWellbore, std::string_view strUidLog,
                        std::string_view strMnemonic);
  // One part escaped as above.
  static std::string EscapePart(std::string_view strPart);
};
