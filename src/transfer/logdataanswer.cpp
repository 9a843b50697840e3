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
  for (pugi::xml_node child : curve.children())
    if (EqualsNoCase(LocalName(child.name()), "columnIndex"))
      if (std::optional<int> nColumn = ColumnOf(GetNodeText(child))) return nColumn;
  return std::nullopt;
}

std::string ChildText(pugi::xml_node node, std::string_view strName) {
  for (pugi::xml_node child : node.children())
    if (EqualsNoCase(LocalName(child.name()), strName)) return std::string(TrimWhitespace(GetNodeText(child)));
  return {};
}

pugi::xml_node Child(pugi::xml_node node, std::string_view strName) {
  for (pugi::xml_node child : node.children())
    if (EqualsNoCase(LocalName(child.name()), strName)) return child;
  return {};
}

}  // namespace

CResult<CLogDataAnswer> CLogDataAnswer::Read(const CResponseDocument& document, const std::vector<CCurveRef>& arrCurves) {
  CLogDataAnswer answer;
  CResult<CNodeList> children = document.SelectNodes("//logs/log/logData/*");
  if (!children.IsOk()) return children.Status();
  CResult<CNodeList> logs = document.SelectNodes("//logs/log");
  if (!logs.IsOk()) return logs.Status();
  pugi::xml_node log = logs.Value().empty() ? pugi::xml_node() : logs.Value().front();

  std::vector<std::string> arrMnemonics;
  std::vector<std::string> arrUnits;
  bool bHaveMnemonics = false;
  std::vector<std::string> arrRowTexts;
  for (pugi::xml_node child : children.Value()) {
    std::string_view strName = LocalName(child.name());
    if (EqualsNoCase(strName, "mnemonicList")) {
      arrMnemonics = SplitList(GetNodeText(child));
      bHaveMnemonics = true;
    } else if (EqualsNoCase(strName, "unitList")) {
      arrUnits = SplitList(GetNodeText(child));
    } else if (EqualsNoCase(strName, "data")) {
      arrRowTexts.push_back(GetNodeText(child));
    }
  }

  // Where the index and each curve sit in a row.
  std::string strIndexCurve = log ? ChildText(log, "indexCurve") : std::string();
  int nIndexColumn = 0;
  std::vector<int> arrColumns(arrCurves.size(), -1);
  if (bHaveMnemonics) {
    answer.m_eColumns = EColumns::MnemonicList;
    if (!strIndexCurve.empty())
      for (size_t c = 0; c < arrMnemonics.size(); ++c)
        if (EqualsNoCase(arrMnemonics[c], strIndexCurve)) {
          nIndexColumn = static_cast<int>(c);
          break;
        }
    std::vector<bool> arrTaken(arrMnemonics.size(), false);
    if (nIndexColumn < static_cast<int>(arrTaken.size())) arrTaken[static_cast<size_t>(nIndexColumn)] = true;
    for (size_t k = 0; k < arrCurves.size(); ++k)
      for (size_t c = 0; c < arrMnemonics.size(); ++c)
        if (!arrTaken[c] && EqualsNoCase(arrMnemonics[c], arrCurves[k].strMnemonic)) {
          arrColumns[k] = static_cast<int>(c);
          arrTaken[c] = true;
          break;
        }
    if (static_cast<size_t>(nIndexColumn) < arrUnits.size()) answer.m_strIndexUnit = arrUnits[static_cast<size_t>(nIndexColumn)];
  } else {
    bool bAnyColumnIndex = false;
    std::vector<pugi::xml_node> arrInfos;
    if (log)
      for (pugi::xml_node child : log.children())
        if (EqualsNoCase(LocalName(child.name()), "logCurveInfo")) arrInfos.push_back(child);
    for (size_t k = 0; k < arrCurves.size(); ++k) {
      for (pugi::xml_node info : arrInfos) {
        std::string strUid;
        for (pugi::xml_attribute attribute : info.attributes())
          if (EqualsNoCase(attribute.name(), "uid")) strUid = attribute.value();
        bool bSame = (!arrCurves[k].strUid.empty() && EqualsNoCase(strUid, arrCurves[k].strUid)) ||
                     EqualsNoCase(ChildText(info, "mnemonic"), arrCurves[k].strMnemonic);
        if (!bSame) continue;
        if (std::optional<int> nColumn = ColumnIndexOf(info)) {
          arrColumns[k] = *nColumn;
          bAnyColumnIndex = true;
        }
        break;
      }
    }
    pugi::xml_node indexCurve = log ? Child(log, "indexCurve") : pugi::xml_node();
    std::optional<int> nIndexFromCurve;
    if (indexCurve)
      for (pugi::xml_attribute attribute : indexCurve.attributes())
        if (EqualsNoCase(attribute.name(), "columnIndex"))
          if (std::optional<int> nColumn = ColumnOf(attribute.value())) nIndexFromCurve = nColumn;
    for (pugi::xml_node info : arrInfos)
      if (!strIndexCurve.empty() && EqualsNoCase(ChildText(info, "mnemonic"), strIndexCurve)) {
        if (!nIndexFromCurve) nIndexFromCurve = ColumnIndexOf(info);
        answer.m_strIndexUnit = ChildText(info, "unit");
      }
    if (bAnyColumnIndex || nIndexFromCurve) {
      answer.m_eColumns = EColumns::ColumnIndex;
      nIndexColumn = nIndexFromCurve.value_or(0);
    } else {
      // Neither list nor numbers: the answer is taken to follow the order asked, index first.
      for (size_t k = 0; k < arrCurves.size(); ++k) arrColumns[k] = static_cast<int>(k) + 1;
    }
  }
  if (answer.m_strIndexUnit.empty() && log)
    for (const char* pszRange : {"startIndex", "endIndex"})
      if (pugi::xml_node range = Child(log, pszRange))
        for (pugi::xml_attribute attribute : range.attributes())
          if (EqualsNoCase(attribute.name(), "uom") && answer.m_strIndexUnit.empty())
            answer.m_strIndexUnit = std::string(TrimWhitespace(attribute.value()));

  answer.m_arrFound.resize(arrCurves.size());
  for (size_t k = 0; k < arrCurves.size(); ++k) answer.m_arrFound[k] = arrColumns[k] >= 0;

  answer.m_arrRows.reserve(arrRowTexts.size());
  for (const std::string& strRow : arrRowTexts) {
    std::optional<std::string_view> strIndex = GetCsvField(strRow, nIndexColumn);
    std::optional<double> dIndex = strIndex ? CNumberRules::StoreNumber(*strIndex) : std::nullopt;
    if (!dIndex) {
      ++answer.m_nSkippedRows;
      continue;
    }
    CLogRow row;
    row.dIndex = *dIndex;
    row.strIndexText = std::string(TrimWhitespace(*strIndex));
    row.arrValues.resize(arrCurves.size());
    for (size_t k = 0; k < arrCurves.size(); ++k) {
      if (arrColumns[k] < 0) continue;
      std::optional<std::string_view> strField = GetCsvField(strRow, arrColumns[k]);
      if (!strField || TrimWhitespace(*strField).empty()) continue;
      row.arrValues[k] = CNumberRules::StoreNumber(*strField);
      if (!row.arrValues[k]) ++answer.m_nSkippedValues;
    }
    answer.m_arrRows.push_back(std::move(row));
  }
  return answer;
}
