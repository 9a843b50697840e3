// RunInChild: runs a piece of a test in a forked child and hands back what the piece returned
// (its exit code). An alarm ends a piece that hangs (a guard against a test that would never end,
// not a measurement): kChildKilled. With bAsNobody the child first becomes the unprivileged user
// nobody, with a home folder of its own (HOME set, the XDG folders unset), as another user of the
// machine would run; kNotNobody when it could not (the caller needs root: see CanRunAsNobody).
#pragma once

#include <sys/types.h>

#include <functional>

inline constexpr int kChildKilled = 200;
inline constexpr int kNotNobody = 201;

bool CanRunAsNobody();
uid_t NobodyUid();
gid_t NobodyGid();
int RunInChild(const std::function<int()>& piece, bool bAsNobody = false, unsigned nLimitSeconds = 60);
