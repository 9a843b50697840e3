#include "transfer/logdataanswer.h"

#include <limits>

#include "common/numberrules.h"
#include "common/textutil.h"

std::optional<std::string_view> GetCsvField(std::string_view strRow, int nField) {
  if (nField < 0) return std::nullopt;
  size_t nStart = 0;
  for (int n = 0; n < nField; ++n) {
    size_t nComma = strRow.find(',', nStart);
    if (nComma == std::string_view::npos) return std::nullopt;
    nStart = nComma + 1;
  }
  size_t nEnd = strRow.find(',', nStart);
  return strRow.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart);
}

namespace {

std::vector<std::string> SplitList(std::string_view strList) {
  std::vector<std::string> arrItems;
  for (int n = 0;; ++n) {
    std::optional<std::string_view> strItem = GetCsvField(strList, n);
    if (!strItem) break;
    arrItems.emplace_back(TrimWhitespace(*strItem));
  }
  return arrItems;
}

// A columnIndex text as a column number from 0; nullopt for one that names no column a row can
// have (below 1, or beyond what an int counts: a store may send anything there).
std::optional<int> ColumnOf(std::string_view strText) {
  std::optional<double> d = CNumberRules::StoreNumber(strText);
  if (!d || *d < 1 || *d > static_cast<double>(std::numeric_limits<int>::max())) return std::nullopt;
  return static_cast<int>(*d) - 1;
}

std::optional<int> ColumnIndexOf(pugi::xml_node curve) {
  for (pugi::xml_node child : FindChildren(curve, "columnIndex"))
    if (std::optional<int> nColumn = ColumnOf(GetNodeText(child))) return nColumn;
  return std::nullopt;
}

// What the logData element holds: its column lists and its row texts.
struct CLogDataParts {
  bool bHaveMnemonics = false;
  std::vector<std::string> arrMnemonics;
  std::vector<std::string> arrUnits;
  std::vector<std::string> arrRowTexts;
};

CLogDataParts ReadLogDataParts(const CNodeList& arrChildren) {
  CLogDataParts parts;
  for (pugi::xml_node child : arrChildren) {
    std::string_view strName = LocalName(child.name());
    if (EqualsNoCase(strName, "mnemonicList")) {
      parts.arrMnemonics = SplitList(GetNodeText(child));
      parts.bHaveMnemonics = true;
    } else if (EqualsNoCase(strName, "unitList")) {
      parts.arrUnits = SplitList(GetNodeText(child));
    } else if (EqualsNoCase(strName, "data")) {
      parts.arrRowTexts.push_back(GetNodeText(child));
    }
  }
  return parts;
}

// Where the index and each curve asked for sit in a row (-1: nowhere), and the index unit the
// answer form gives.
struct CColumnPlacement {
  CLogDataAnswer::EColumns eColumns = CLogDataAnswer::EColumns::ListOrder;
  int nIndexColumn = 0;
  std::vector<int> arrColumns;
  std::string strIndexUnit;
};

// Neither list nor numbers: the answer is taken to follow the order asked, index first.
CColumnPlacement PlaceInListOrder(size_t nCurves) {
  CColumnPlacement placement;
  placement.arrColumns.resize(nCurves);
  for (size_t k = 0; k < nCurves; ++k) placement.arrColumns[k] = static_cast<int>(k) + 1;
  return placement;
}

// mnemonicList: the index column is the index curve's mnemonic (else the first); each curve takes
// the first column of its mnemonic not taken yet, so a mnemonic listed twice serves two curves.
CColumnPlacement PlaceByMnemonicList(const CLogDataParts& parts, const std::string& strIndexCurve,
                                     const std::vector<CCurveRef>& arrCurves) {
  const std::vector<std::string>& arrMnemonics = parts.arrMnemonics;
  CColumnPlacement placement;
  placement.eColumns = CLogDataAnswer::EColumns::MnemonicList;
  placement.arrColumns.assign(arrCurves.size(), -1);
  if (!strIndexCurve.empty())
    for (size_t c = 0; c < arrMnemonics.size(); ++c)
      if (EqualsNoCase(arrMnemonics[c], strIndexCurve)) {
        placement.nIndexColumn = static_cast<int>(c);
        break;
      }
  const size_t nIndexColumn = static_cast<size_t>(placement.nIndexColumn);
  std::vector<bool> arrTaken(arrMnemonics.size(), false);
  if (nIndexColumn < arrTaken.size()) arrTaken[nIndexColumn] = true;
  for (size_t k = 0; k < arrCurves.size(); ++k)
    for (size_t c = 0; c < arrMnemonics.size(); ++c)
      if (!arrTaken[c] && EqualsNoCase(arrMnemonics[c], arrCurves[k].strMnemonic)) {
        placement.arrColumns[k] = static_cast<int>(c);
        arrTaken[c] = true;
        break;
      }
  if (nIndexColumn < parts.arrUnits.size()) placement.strIndexUnit = parts.arrUnits[nIndexColumn];
  return placement;
}

// The first logCurveInfo that names the curve, by uid or by mnemonic; an empty handle when none.
pugi::xml_node FindCurveInfo(const CNodeList& arrInfos, const CCurveRef& curve) {
  for (pugi::xml_node info : arrInfos) {
    std::string strUid = FindLastAttribute(info, "uid").value();
    if ((!curve.strUid.empty() && EqualsNoCase(strUid, curve.strUid)) ||
        EqualsNoCase(GetChildText(info, "mnemonic"), curve.strMnemonic))
      return info;
  }
  return {};
}

// columnIndex: each curve's logCurveInfo numbers its column; the index column is numbered by the
// indexCurve element (its last usable columnIndex attribute) or else by the index curve's own
// logCurveInfo. An answer that numbers nothing is read in list order, keeping the index unit.
CColumnPlacement PlaceByColumnIndex(pugi::xml_node log, const std::string& strIndexCurve,
                                    const std::vector<CCurveRef>& arrCurves) {
  CNodeList arrInfos = FindChildren(log, "logCurveInfo");
  CColumnPlacement placement;
  placement.arrColumns.assign(arrCurves.size(), -1);
  bool bAnyColumnIndex = false;
  for (size_t k = 0; k < arrCurves.size(); ++k)
    if (pugi::xml_node info = FindCurveInfo(arrInfos, arrCurves[k]))
      if (std::optional<int> nColumn = ColumnIndexOf(info)) {
        placement.arrColumns[k] = *nColumn;
        bAnyColumnIndex = true;
      }
  std::optional<int> nIndexFromCurve;
  for (pugi::xml_attribute attribute : FindAttributes(FindChild(log, "indexCurve"), "columnIndex"))
    if (std::optional<int> nColumn = ColumnOf(attribute.value())) nIndexFromCurve = nColumn;
  for (pugi::xml_node info : arrInfos)
    if (!strIndexCurve.empty() && EqualsNoCase(GetChildText(info, "mnemonic"), strIndexCurve)) {
      if (!nIndexFromCurve) nIndexFromCurve = ColumnIndexOf(info);
      placement.strIndexUnit = GetChildText(info, "unit");
    }
  if (!bAnyColumnIndex && !nIndexFromCurve) {
    std::string strIndexUnit = std::move(placement.strIndexUnit);
    placement = PlaceInListOrder(arrCurves.size());
    placement.strIndexUnit = std::move(strIndexUnit);
    return placement;
  }
  placement.eColumns = CLogDataAnswer::EColumns::ColumnIndex;
  placement.nIndexColumn = nIndexFromCurve.value_or(0);
  return placement;
}

// The uom of the answer's index range: the first non-blank one, start before end.
std::string RangeUnit(pugi::xml_node log) {
  for (const char* pszRange : {"startIndex", "endIndex"})
    for (pugi::xml_attribute attribute : FindAttributes(FindChild(log, pszRange), "uom"))
      if (std::string_view strUom = TrimWhitespace(attribute.value()); !strUom.empty()) return std::string(strUom);
  return {};
}

// One data row placed by its columns; nullopt when its index is not a number. Fields that hold
// something other than a number are counted in nSkippedValues.
std::optional<CLogRow> ReadRow(const std::string& strRow, const CColumnPlacement& placement, int& nSkippedValues) {
  std::optional<std::string_view> strIndex = GetCsvField(strRow, placement.nIndexColumn);
  std::optional<double> dIndex = strIndex ? CNumberRules::StoreNumber(*strIndex) : std::nullopt;
  if (!dIndex) return std::nullopt;
  CLogRow row;
  row.dIndex = *dIndex;
  row.strIndexText = std::string(TrimWhitespace(*strIndex));
  row.arrValues.resize(placement.arrColumns.size());
  for (size_t k = 0; k < placement.arrColumns.size(); ++k) {
    if (placement.arrColumns[k] < 0) continue;
    std::optional<std::string_view> strField = GetCsvField(strRow, placement.arrColumns[k]);
    if (!strField || TrimWhitespace(*strField).empty()) continue;
    row.arrValues[k] = CNumberRules::StoreNumber(*strField);
    if (!row.arrValues[k]) ++nSkippedValues;
  }
  return row;
}

}  // namespace

CResult<CLogDataAnswer> CLogDataAnswer::Read(const CResponseDocument& document, const std::vector<CCurveRef>& arrCurves) {
  CResult<CNodeList> children = document.SelectNodes("//logs/log/logData/*");
  if (!children.IsOk()) return children.Status();
  CResult<CNodeList> logs = document.SelectNodes("//logs/log");
  if (!logs.IsOk()) return logs.Status();
  pugi::xml_node log = logs.Value().empty() ? pugi::xml_node() : logs.Value().front();
  CLogDataParts parts = ReadLogDataParts(children.Value());

  std::string strIndexCurve = GetChildText(log, "indexCurve");
  CColumnPlacement placement = parts.bHaveMnemonics ? PlaceByMnemonicList(parts, strIndexCurve, arrCurves)
                                                    : PlaceByColumnIndex(log, strIndexCurve, arrCurves);
  CLogDataAnswer answer;
  answer.m_eColumns = placement.eColumns;
  answer.m_strIndexUnit = placement.strIndexUnit.empty() ? RangeUnit(log) : placement.strIndexUnit;
  answer.m_arrFound.resize(arrCurves.size());
  for (size_t k = 0; k < arrCurves.size(); ++k) answer.m_arrFound[k] = placement.arrColumns[k] >= 0;

  answer.m_arrRows.reserve(parts.arrRowTexts.size());
  for (const std::string& strRow : parts.arrRowTexts) {
    if (std::optional<CLogRow> row = ReadRow(strRow, placement, answer.m_nSkippedValues))
      answer.m_arrRows.push_back(std::move(*row));
    else
      ++answer.m_nSkippedRows;
  }
  return answer;
}
