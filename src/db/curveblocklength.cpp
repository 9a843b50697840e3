/*
 * Asks the database for length(DIGITS) of one curve row, without fetching the block, and accepts
 * only whole samples.
 */
#include "db/curveblocklength.h"

#include "common/numberrules.h"
#include "db/dynadatabase.h"
#include "db/odbcstatement.h"
#include "db/sqlparam.h"
#include "db/xybinary.h"

CResult<std::optional<size_t>> ReadCurveBlockLength(CDynaDatabase& database, const std::string& strUWI,
                                                    const std::string& strID) {
  CODBCStatement statement(database);
  CStatus status = statement.Allocate();
  if (status.IsOk())
    status = statement.Execute("SELECT length(DIGITS) FROM LV_DIGITAL_CURVE WHERE UWI = ? AND ID = ?",
                               {CSqlParam::Text(strUWI), CSqlParam::Text(strID)});
  if (!status.IsOk()) return status;
  CResult<bool> row = statement.Fetch(SQL_FETCH_NEXT, 0);
  if (!row.IsOk()) return row.Status();
  // A missing row gives nullopt, kept apart from a NULL block, which counts as 0 bytes.
  if (!row.Value()) return std::optional<size_t>();
  std::string strText;
  bool bNull = true;
  if (status = statement.GetText(1, strText, bNull); !status.IsOk()) return status;
  // An unparsable length becomes -1 and fails like a ragged one: 48 bytes passes as three samples,
  // 40 fails.
  long nBytes = bNull ? 0 : CNumberRules::StoreInteger(strText).value_or(-1);
  if (nBytes < 0 || nBytes % static_cast<long>(CXYBinary::kSampleSize) != 0)
    return CStatus::Error("DIGITS", "the block length \"" + strText + "\" is not whole 16-byte samples");
  return std::optional<size_t>(static_cast<size_t>(nBytes));
}
