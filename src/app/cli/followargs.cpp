/*
 * Copies the follow options of a parsed command line into a CFollowOptions, one field per option,
 * without checking them.
 */
#include "followargs.h"

bool HasFollowOptions(const CCliArgs& args) {
  // The same names as QUORVEL_FOLLOW_OPTION_SPECS; an option added there but not here would not
  // count when given alone.
  for (const char* pszName : {"--well", "--uwi", "--dsn", "--selection", "--wellbore", "--rig", "--log",
                              "--trajectory", "--curve"})
    if (args.Has(pszName)) return true;
  return false;
}

CFollowOptions FollowOptionsOf(const CCliArgs& args) {
  CFollowOptions follow;
  follow.strWell = args.Value("--well");
  follow.strUWI = args.Value("--uwi");
  follow.strDSN = args.Value("--dsn");
  follow.strSelection = args.Value("--selection");
  follow.strWellbore = args.Value("--wellbore");
  follow.strRig = args.Value("--rig");
  follow.strLog = args.Value("--log");
  follow.arrTrajectories = args.Values("--trajectory");
  follow.arrCurves = args.Values("--curve");
  return follow;
}
