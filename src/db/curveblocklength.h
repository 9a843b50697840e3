// ReadCurveBlockLength: how many bytes a curve's DIGITS block holds, asked of the database without
// reading the block (length() of a binary value comes from the row on both databases we use), for
// the writer that appends to the block and for the pass that wants to know whether a block
// changed. Plain function; the caller's connection and thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/status.h"

class CDynaDatabase;

// The length of the block of curve strID of well strUWI (0 for NULL); nullopt when the row is
// missing. Fails when the database says no, or gives a length that is not whole 16-byte samples.
CResult<std::optional<size_t>> ReadCurveBlockLength(CDynaDatabase& database, const std::string& strUWI,
                                                    const std::string& strID);
