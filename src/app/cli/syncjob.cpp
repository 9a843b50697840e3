#include "syncjob.h"

#include <sys/stat.h>

#include "common/profile.h"

CResult<CFollowSpec> LoadSyncJob(const std::string& strPath) {
  struct stat st {};
  if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return CStatus::Error("job " + strPath, "no such file");
  CProfile job(strPath);
  constexpr char kSection[] = "Job";
  CFollowSpec spec;
  spec.strWell = job.GetProfileString(kSection, "well", "");
  spec.strUWI = job.GetProfileString(kSection, "uwi", "");
  spec.strDSN = job.GetProfileString(kSection, "dsn", "");
  spec.strSelection = job.GetProfileString(kSection, "selection", "");
  if (spec.strSelection.empty()) return CStatus::Error("job " + strPath, "no selection file (selection=FILE.wst)");
  if (spec.strSelection.front() != '/') {
    size_t nSlash = strPath.rfind('/');
    if (nSlash != std::string::npos) spec.strSelection = strPath.substr(0, nSlash + 1) + spec.strSelection;
  }
  if (std::string strProblem = spec.Problem(); !strProblem.empty())
    return CStatus::Error("job " + strPath, strProblem);
  return spec;
}
