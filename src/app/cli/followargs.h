// The options that name one followed well on quorvel-cli's command line (pass and sync): the
// store well, the database well and data source, and what to tick, by a selection file or one
// option per item. Plain functions over CCliArgs; the program's one thread.
#pragma once

#include <initializer_list>

#include "cliargs.h"
#include "transfer/followoptions.h"

// The table entries of the follow options, for a command's CCliArgs table.
#define QUORVEL_FOLLOW_OPTION_SPECS                                                                        \
  {"--well", ECliOption::Value}, {"--uwi", ECliOption::Value}, {"--dsn", ECliOption::Value},               \
      {"--selection", ECliOption::Value}, {"--wellbore", ECliOption::Value}, {"--rig", ECliOption::Value}, \
      {"--log", ECliOption::Value}, {"--trajectory", ECliOption::Repeated}, {"--curve", ECliOption::Repeated}

// Whether any follow option was given.
bool HasFollowOptions(const CCliArgs& args);
// The follow options given (unchecked: CFollowOptions::Problem says what is missing).
CFollowOptions FollowOptionsOf(const CCliArgs& args);
