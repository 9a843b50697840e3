// CDatabaseConnector: how the program opens the geology database, whoever asks (the Connect
// Database dialog, quorvel-cli): the data source's server type decides the defaults of the
// dynaset flag (on for "MICROSOFT JET") and of the cursor library (on for "ORACLE"), which the
// "General" keys "Dynaset" and "CursorLib" override (only the exact lower-case "y" switches an
// option on), and every attempt waits kLoginTimeout seconds at most. The password is used for the
// one attempt and overwritten. Stateless; the connection it opens belongs to the caller.
#pragma once

#include <memory>
#include <string>

#include "common/status.h"

class CDynaDatabase;
class CProfile;

class CDatabaseConnector {
 public:
  static constexpr int kLoginTimeout = 30;
  static constexpr char kSection[] = "General";

  enum class EOutcome { Connected, Refused, Failed };
  struct COpened {
    EOutcome eOutcome = EOutcome::Failed;
    std::unique_ptr<CDynaDatabase> pDatabase;  // set when Connected
    CStatus status;                            // the driver's reason when Failed
  };

  // Opens data source strDSN of server type strServerType as strUserId. Refused: the driver
  // ended the attempt without an error; Failed: it said why (bad login, unknown data source,
  // unreachable server). strPassword is cleared whatever happens.
  static COpened Connect(const CProfile& profile, const std::string& strDSN, const std::string& strServerType,
                         const std::string& strUserId, std::string& strPassword);

  // The server type of a data source by name: the type its entry in the data source list
  // implies, or the one the name alone implies when it is not listed.
  static std::string ServerTypeOf(const std::string& strDSN);
};
