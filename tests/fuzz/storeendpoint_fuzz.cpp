// A Server field as an operator may type it (or a selection file may carry it): it is refused or
// read into a host, port and path that cannot change the request line or the connection target.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzcheck.h"
#include "witsml/storeendpoint.h"

namespace {

bool HasNoControlOrBlank(const std::string& strText) {
  for (char c : strText)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strServer(reinterpret_cast<const char*>(pData), nSize);
  CResult<CStoreEndpoint> endpoint = CStoreEndpoint::Parse(strServer);
  if (!endpoint.IsOk()) {
    FUZZ_CHECK(!endpoint.Status().Message().empty());
    return 0;
  }
  const CStoreEndpoint& e = endpoint.Value();
  FUZZ_CHECK(!e.m_strHost.empty());
  FUZZ_CHECK(e.m_nPort >= 1 && e.m_nPort <= 65535);
  FUZZ_CHECK(HasNoControlOrBlank(e.m_strHost));
  FUZZ_CHECK(e.m_strHost.find_first_of("@/?#[]") == std::string::npos);
  FUZZ_CHECK(HasNoControlOrBlank(e.m_strPath));
  FUZZ_CHECK(e.m_strPath.empty() || e.m_strPath.front() == '/');
  std::string strPath = e.RequestPath("/store");
  FUZZ_CHECK(!strPath.empty() && strPath.front() == '/');
  // The parts, written back as a URL, read the same.
  bool bV6 = e.m_strHost.find(':') != std::string::npos;
  std::string strUrl = "https://" + (bV6 ? "[" + e.m_strHost + "]" : e.m_strHost) + ":" + std::to_string(e.m_nPort) + e.m_strPath;
  CResult<CStoreEndpoint> again = CStoreEndpoint::Parse(strUrl);
  FUZZ_CHECK(again.IsOk());
  FUZZ_CHECK(again.Value().m_strHost == e.m_strHost && again.Value().m_nPort == e.m_nPort &&
             again.Value().m_strPath == e.m_strPath);
  return 0;
}
