/*
 * Adds the build's certificate folder to a store's arguments only when that folder holds ca.pem.
 */
#include "testcertificates.h"

#include <filesystem>

std::vector<std::string> TestCertificateArgs() {
  const std::string strFolder = QUORVEL_TEST_CERT_DIR;
  std::error_code error;
  if (!std::filesystem::exists(strFolder + "/ca.pem", error)) return {};
  return {"--cert-dir", strFolder};
}
