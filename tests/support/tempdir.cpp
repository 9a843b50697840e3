/*
 * Makes a unique folder under the system temp folder with mkdtemp, deletes it and its contents on
 * destruction, and reads or writes whole files as raw bytes.
 */
#include "tempdir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

CTempDir::CTempDir() {
  std::string strTemplate = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so the template must be a writable buffer
  // holding the full path.
  if (::mkdtemp(strTemplate.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = strTemplate;
}

CTempDir::~CTempDir() {
  // The error_code overload keeps remove_all from throwing inside a destructor; a failed removal
  // is silently dropped.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string ReadWholeFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteWholeFile(const std::string& strPath, const std::string& strText) {
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out << strText;
}
