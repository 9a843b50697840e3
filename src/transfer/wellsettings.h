// CWellSettings: the update settings one store well keeps in the settings file, in the section
// named by the well's uid: the log mark "maxLog", the trajectory mark "maxTraj" and the data lag
// depth "BHA". A uid that cannot name a section (empty, a line break, "]") is refused before the
// file is read or written, so a hostile uid can never add or split sections. Plain value; any
// thread. The profile it reads and writes belongs to the caller and is used as CProfile says, one
// thread at a time: the window reads and saves marks on its UI thread, a pass on the thread that
// runs it, and a streamed log saves its log mark on the stream's thread through a profile of its
// own.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

class CProfile;

class CWellSettings {
 public:
  static constexpr char kMaxLogKey[] = "maxLog";
  static constexpr char kMaxTrajKey[] = "maxTraj";
  static constexpr char kBhaKey[] = "BHA";
  static constexpr char kMaxLogDefault[] = "-1.00";
  static constexpr char kMaxTrajDefault[] = "-1.00";
  static constexpr char kBhaDefault[] = "20.00";

  double m_dMaxLog = -1.0;
  double m_dMaxTraj = -1.0;
  double m_dLag = 20.0;  // the data lag depth, kept as "BHA"

  // The three keys of the well's section, missing ones at their defaults. Commas are removed from
  // the two marks before parsing (CNumberRules::SettingNumber); a value that is present but holds
  // no number reads as 0. Fails, without touching the file, when strUid cannot name a section.
  static CResult<CWellSettings> Read(const CProfile& profile, const std::string& strUid);
  // Writes one key of the well's section. Fails like CProfile::WriteProfileString, and without
  // touching the file when strUid cannot name a section.
  static CStatus Write(CProfile& profile, const std::string& strUid, std::string_view strKey,
                       std::string_view strValue);

 private:
  static CStatus CheckSection(const std::string& strUid);
};
