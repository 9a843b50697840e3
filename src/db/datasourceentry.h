// CDataSourceEntry: the rules for one entry of the data source list, "<name> (<driver
// description>)": whether the Connect Database dialog offers it, the data source name in it, the
// database server type it implies, and which data source an operator's text names. Shared by the
// dialog and quorvel-cli. Plain functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDataSourceEntry {
 public:
  static constexpr char kSybase[] = "SYBASE";
  static constexpr char kOracle[] = "ORACLE";
  static constexpr char kJet[] = "MICROSOFT JET";

  // Offered when the name or the description contains "LITHOVAR" in any case.
  static bool IsOffered(std::string_view strEntry);
  // The text in front of the first "(" less its last character (the blank of " ("); nullopt
  // when the entry has no "(".
  static std::optional<std::string> DataSourceName(std::string_view strEntry);
  // "SYBASE" when the entry contains it in any case, else "ORACLE" when that occurs, else
  // "MICROSOFT JET": name and description together decide.
  static std::string ServerType(std::string_view strEntry);
  // The listed data source that strText names: strText itself when an entry has that name, else
  // the name of the entry that strText is whole (what the list prints, pasted: "Lithovar Demo
  // (SQLite3)"); nullopt when it names no listed source.
  static std::optional<std::string> NamedSource(std::string_view strText, const std::vector<std::string>& arrEntries);
};
