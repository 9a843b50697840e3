// CLogDataAnswer: the data rows of one log data answer, each value placed by the answer's own
// column list: 1.4.1.1 answers name their columns in mnemonicList (and their units in unitList),
// in an order of the store's choosing; 1.3.1.1 answers give each logCurveInfo a columnIndex and
// the indexCurve its own. Only an answer with neither is read in the order the curves were asked
// for. Nothing is invented: an empty field, or a column a row does not reach, gives no value; a
// row whose index is not a number (a list of mnemonics or units sent as a row) is skipped and
// counted. Plain value; the document it was read from may go away afterwards. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "transfer/importselection.h"
#include "witsml/responsedocument.h"

// Field n (from 0) of a comma-separated row: no quoting, no trimming; "" for an empty field;
// nullopt when the row has fewer than n + 1 fields (or n is negative).
std::optional<std::string_view> GetCsvField(std::string_view strRow, int nField);

struct CLogRow {
  double dIndex = 0.0;                       // in the store's unit
  std::string strIndexText;                  // as received, trimmed
  std::vector<std::optional<double>> arrValues;  // one per curve asked for, in that order
};

class CLogDataAnswer {
 public:
  enum class EColumns { MnemonicList, ColumnIndex, ListOrder };

  // Reads the rows of answer document for arrCurves (in the order of the data query). Fails only
  // when the document cannot be searched.
  static CResult<CLogDataAnswer> Read(const CResponseDocument& document, const std::vector<CCurveRef>& arrCurves);

  EColumns Columns() const { return m_eColumns; }
  // The index unit the answer gives (unitList, the index curve's unit, or the uom of the answer's
  // index range), "" when it gives none.
  const std::string& IndexUnit() const { return m_strIndexUnit; }
  const std::vector<CLogRow>& Rows() const { return m_arrRows; }
  // Rows skipped because their index is not a number.
  int SkippedRows() const { return m_nSkippedRows; }
  // Fields that held text other than a number (a date in a depth log): no value.
  int SkippedValues() const { return m_nSkippedValues; }
  // For each curve asked for: whether the answer has a column for it.
  const std::vector<bool>& CurveFound() const { return m_arrFound; }

 private:
  EColumns m_eColumns = EColumns::ListOrder;
  std::string m_strIndexUnit;
  std::vector<CLogRow> m_arrRows;
  std::vector<bool> m_arrFound;
  int m_nSkippedRows = 0;
  int m_nSkippedValues = 0;
};
