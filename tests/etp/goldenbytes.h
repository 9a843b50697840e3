// The golden bytes of the codec's tests: the table that tools/etp/goldenbytes.py writes with
// Debian's python3-avro from the schema file. Under CTest it is the file the fixture wrote (named
// by QUORVEL_ETP_GOLDEN_FILE); a test program run by hand runs the script itself, once, by
// /usr/bin/python3 (the interpreter that sees Debian's packages).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the named case; fails the running test (and gives no bytes) when the script did
// not run or has no such case.
std::vector<uint8_t> GoldenBytes(const std::string& strName);
// "0a 41 ..." parsed; the hostile cases of the tests are written this way.
std::vector<uint8_t> HexBytes(const std::string& strHex);
