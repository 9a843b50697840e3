// CWellObj: one well of the store as the well list answer describes it. Plain record; owned by
// the list that holds it (the store session's well list).
#pragma once

#include <string>

class CWellObj {
 public:
  void Clear() { *this = CWellObj(); }

  std::string uid;
  std::string name;
  std::string country;
  std::string state;
  std::string timeZone;
  std::string operator_;  // the store's "operator" element (a reserved word in C++)
  std::string numAPI;
  std::string statusWell;
  std::string dTimSpud;
  std::string dTimPa;
  std::string wellLocation;
};
