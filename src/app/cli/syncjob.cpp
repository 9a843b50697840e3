/*
 * Turns a job file into follow options: the path must name a regular file, five Job keys are read,
 * a relative selection is anchored at the job file's folder, and the options' own Problem check
 * decides acceptance.
 */
#include "syncjob.h"

#include <sys/stat.h>

#include "common/profile.h"

CResult<CFollowOptions> LoadSyncJob(const std::string& strPath) {
  struct stat st {};
  if (::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return CStatus::Error("job " + strPath, "no such file");
  CProfile job(strPath);
  constexpr char kSection[] = "Job";
  CFollowOptions follow;
  follow.strWell = job.GetProfileString(kSection, "well", "");
  follow.strUWI = job.GetProfileString(kSection, "uwi", "");
  follow.strDSN = job.GetProfileString(kSection, "dsn", "");
  follow.strSelection = job.GetProfileString(kSection, "selection", "");
  follow.strEtpEndpoint = job.GetProfileString(kSection, "etp endpoint", "");
  if (follow.strSelection.empty()) return CStatus::Error("job " + strPath, "no selection file (selection=FILE.wst)");
  // E.g. sel.wst in /jobs/a.ini becomes /jobs/sel.wst; a job path without a slash leaves it as
  // given.
  if (follow.strSelection.front() != '/') {
    size_t nSlash = strPath.rfind('/');
    if (nSlash != std::string::npos) follow.strSelection = strPath.substr(0, nSlash + 1) + follow.strSelection;
  }
  if (std::string strProblem = follow.Problem(); !strProblem.empty())
    return CStatus::Error("job " + strPath, strProblem);
  return follow;
}
