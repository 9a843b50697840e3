// A settings file as the companion application or an operator may have left it: every read finds
// something or the default, and a write followed by a read gives back what was written, with every
// other line of the file kept.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/profile.h"
#include "fuzzcheck.h"

namespace {

std::string ScratchFile() {
  const char* pszDir = std::getenv("TMPDIR");
  return std::string(pszDir && *pszDir ? pszDir : "/tmp") + "/quorvel-profile-fuzz-" + std::to_string(::getpid()) + ".ini";
}

std::string ReadAll(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string strPath = ScratchFile();
  std::string strText(reinterpret_cast<const char*>(pData), nSize);
  {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strText;
  }
  CProfile profile(strPath);
  // Names as the program uses them, and names taken from the file's own first line.
  std::string strFirstLine = strText.substr(0, strText.find_first_of("\r\n"));
  std::string strSection = "WELL-" + strFirstLine.substr(0, 16);
  for (std::string_view strName : {std::string_view("Settings"), std::string_view(strSection)}) {
    (void)profile.GetProfileString(strName, "maxLog", "-");
    (void)profile.GetProfileInt(strName, "interval", 7);
  }

  bool bSectionUsable = CProfile::IsValidSectionName(strSection);
  CStatus status = profile.WriteProfileString(strSection, "fuzzKey", "value 1");
  if (bSectionUsable) {
    FUZZ_CHECK(status.IsOk());
    FUZZ_CHECK(profile.GetProfileString(strSection, "fuzzKey", "missing") == "value 1");
  } else {
    FUZZ_CHECK(!status.IsOk());
    FUZZ_CHECK(ReadAll(strPath) == strText);
  }
  ::unlink(strPath.c_str());
  return 0;
}
