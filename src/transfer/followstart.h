// CFollowStart: what starting to follow a well does once its selection is frozen, the same in the
// window (Start) and in quorvel-cli (sync, pass): it claims the store well's lock, so that one
// process at a time follows a store well with one settings file; it completes the frozen
// selection's progress (each trajectory's own mark, the lag) and writes the lag ("BHA"); and it
// gives the line that records the start. CWellFollower runs it for both front ends. The timer
// is the caller's (the window's timer, sync's rounds). Borrows the settings file and the lock,
// which must outlive it. One thread.
#pragma once

#include <string>
#include <vector>

#include "transfer/welllock.h"

class CProfile;
class CUpdateObject;
class CWellObj;

class CFollowStart {
 public:
  enum class EClaim { Held, Busy, Failed };
  struct CClaimOutcome {
    EClaim eClaim = EClaim::Failed;
    std::string strMessage;  // why not, as the operator reads it ("" when held)
  };

  CFollowStart(CProfile& profile, CWellLock& lock) : m_profile(profile), m_lock(lock) {}

  // Takes the lock of store well strWellUid for database well strUWI; Busy names who holds it.
  CClaimOutcome Claim(const std::string& strWellUid, const std::string& strUWI);
  // Completes update's progress (the trajectories' marks from the settings file, the lag dLag)
  // and writes "BHA". What could not be read or written comes back as lines; it never refuses: the passes
  // report the same failures where they matter.
  std::vector<std::string> Begin(CUpdateObject& update, double dLag);
  // The line a transfer log records the start with: "Started: well NAME (UID) into database well
  // UWI, every N min".
  static std::string StartedLine(const CWellObj& well, const std::string& strUWI, const std::string& strEvery);

 private:
  CProfile& m_profile;
  CWellLock& m_lock;
};
