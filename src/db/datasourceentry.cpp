/*
 * Pure string rules over entries in the format that the data source listing builds. DataSourceName
 * is the one cutting rule that both ServerTypeOf and NamedSource rely on, so a change to it
 * changes how both match names.
 */
#include "db/datasourceentry.h"

#include "common/textutil.h"

bool CDataSourceEntry::IsOffered(std::string_view strEntry) {
  return FindNoCase(strEntry, "LITHOVAR") != std::string_view::npos;
}

std::optional<std::string> CDataSourceEntry::DataSourceName(std::string_view strEntry) {
  size_t nParen = strEntry.find('(');
  if (nParen == std::string_view::npos) return std::nullopt;
  std::string_view strName = strEntry.substr(0, nParen);
  // For example, "Geo (SQLite3)" gives "Geo", and "(x)" gives an empty name.
  if (!strName.empty()) strName.remove_suffix(1);
  return std::string(strName);
}

std::string CDataSourceEntry::ServerType(std::string_view strEntry) {
  std::string strUpper = ToUpperAscii(strEntry);
  // SYBASE is tested first, so an entry that contains both words counts as SYBASE.
  if (strUpper.find(kSybase) != std::string::npos) return kSybase;
  if (strUpper.find(kOracle) != std::string::npos) return kOracle;
  return kJet;
}

std::optional<std::string> CDataSourceEntry::NamedSource(std::string_view strText,
                                                         const std::vector<std::string>& arrEntries) {
  // An exact name wins over a pasted whole entry. The second pass returns that entry's name, which
  // is nullopt when the entry has no "(".
  for (const std::string& strEntry : arrEntries)
    if (DataSourceName(strEntry) == strText) return std::string(strText);
  for (const std::string& strEntry : arrEntries)
    if (strEntry == strText) return DataSourceName(strEntry);
  return std::nullopt;
}
