// CMyClient: the program's own DDE service and client instance ("QUORVEL"). It offers the
// System topic alone, and the library's status reports have no visible effect. Held by value
// by its owner for the life of the process; one thread.
#pragma once

#include "dde/ddeserver.h"

class CMyClient : public CDDEServer {
 public:
  void ReportStatus(const char* pszFormat, ...) override __attribute__((format(printf, 2, 3)));
};
