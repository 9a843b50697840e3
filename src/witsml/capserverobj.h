// CCapServerObj: the store's capabilities as its GetCap answer states them. Plain record, held by
// value by the store session.
#pragma once

#include <string>
#include <vector>

class CCapServerObj {
 public:
  void Clear() { *this = CCapServerObj(); }

  std::string name;
  std::string email;
  std::string phone;
  std::string description;
  std::string vendor;
  std::string version;
  std::string schemaVersion;
  std::vector<std::string> dataObjects;  // document order
};
