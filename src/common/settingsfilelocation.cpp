#include "common/settingsfilelocation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool MayWrite(const std::string& strPath) {
  return ::faccessat(AT_FDCWD, strPath.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string FolderOf(const std::string& strPath) {
  size_t nSlash = strPath.find_last_of('/');
  if (nSlash == std::string::npos) return ".";
  if (nSlash == 0) return "/";
  return strPath.substr(0, nSlash);
}

// Whether the file beside the program can be kept: this user may write it where it is, or the
// folder takes it new. A file there that only the folder's owner may change would silently keep
// nothing of this user's.
bool BesideProgramIsUsable(const std::string& strPath) {
  struct stat st {};
  if (::stat(strPath.c_str(), &st) == 0) return MayWrite(strPath) || MayWrite(FolderOf(strPath));
  std::string strFolder = FolderOf(strPath);
  return MayWrite(strFolder) && ::faccessat(AT_FDCWD, strFolder.c_str(), X_OK, AT_EACCESS) == 0;
}

// $XDG_CONFIG_HOME when it is an absolute path (the only kind the convention allows), else
// $HOME/.config; empty when neither is known.
std::string ConfigHome() {
  const char* pszXdg = std::getenv("XDG_CONFIG_HOME");
  if (pszXdg != nullptr && pszXdg[0] == '/') return pszXdg;
  const char* pszHome = std::getenv("HOME");
  if (pszHome != nullptr && pszHome[0] == '/') return std::string(pszHome) + "/.config";
  return {};
}

void MakeFolders(const std::string& strFolder) {
  for (size_t nSlash = strFolder.find('/', 1); ; nSlash = strFolder.find('/', nSlash + 1)) {
    std::string strPart = strFolder.substr(0, nSlash);
    if (::mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (nSlash == std::string::npos) return;
  }
}

}  // namespace

CSettingsFileLocation CSettingsFileLocation::Choose(const std::string& strGiven, const std::string& strBesideProgram) {
  if (!strGiven.empty()) return {strGiven, ESource::Given};
  const char* pszEnvironment = std::getenv(kEnvironmentName);
  if (pszEnvironment != nullptr && pszEnvironment[0] != '\0') return {pszEnvironment, ESource::Environment};
  if (BesideProgramIsUsable(strBesideProgram)) return {strBesideProgram, ESource::BesideProgram};
  std::string strConfigHome = ConfigHome();
  // Without any home there is nowhere better: the write beside the program reports its failure.
  if (strConfigHome.empty()) return {strBesideProgram, ESource::BesideProgram};
  std::string strFolder = strConfigHome + "/quorvel";
  MakeFolders(strFolder);
  return {strFolder + "/" + kFileName, ESource::ConfigFolder};
}
