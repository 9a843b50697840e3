#include "db/datasourceentry.h"

#include "common/textutil.h"

bool CDataSourceEntry::IsOffered(std::string_view strEntry) {
  return FindNoCase(strEntry, "LITHOVAR") != std::string_view::npos;
}

std::optional<std::string> CDataSourceEntry::DataSourceName(std::string_view strEntry) {
  size_t nParen = strEntry.find('(');
  if (nParen == std::string_view::npos) return std::nullopt;
  std::string_view strName = strEntry.substr(0, nParen);
  if (!strName.empty()) strName.remove_suffix(1);
  return std::string(strName);
}

std::string CDataSourceEntry::ServerType(std::string_view strEntry) {
  std::string strUpper = ToUpperAscii(strEntry);
  if (strUpper.find(kSybase) != std::string::npos) return kSybase;
  if (strUpper.find(kOracle) != std::string::npos) return kOracle;
  return kJet;
}
