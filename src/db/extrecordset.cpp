/*
 * Maps bound member variables onto the columns of one table through an ODBC statement. The Bind
 * calls record each member's column, kind and key flag in m_arrFields, and that order fixes both
 * the SELECT list and the 1-based column numbers used when reading. Open runs the SELECT and
 * fetches the first row, and FetchRow and ReadFields copy each row into the members and remember
 * its key values in m_arrRowKey. AddNew and Edit snapshot the members, Update writes what differs
 * from that snapshot, and UPDATE and DELETE find their row by the remembered key. Every move,
 * write and Close resets the edit mode and the BOF, EOF, deleted and have-row flags.
 */
#include "db/extrecordset.h"

#include <sqlext.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "db/dynadatabase.h"
#include "db/odbcstatement.h"

CExtRecordset::CExtRecordset() = default;

// Closing releases the statement only; the members the fields point to belong to the table class
// and are left as they are.
CExtRecordset::~CExtRecordset() { Close(); }

// ---- Binding ----------------------------------------------------------------------------------

void CExtRecordset::BindText(const char* szColumn, std::string* pMember, size_t nMaxLength, bool bKey) {
  // A field's position in m_arrFields is its place in the SELECT list and, plus one, its column
  // number when reading: binding ID then NAME selects "ID, NAME" and reads ID as column 1.
  m_arrFields.push_back({szColumn, EKind::Text, pMember, nMaxLength, bKey});
}

void CExtRecordset::BindNumber(const char* szColumn, CNumberText* pMember, int nDecimals, bool bKey) {
  // The decimals go onto the member at bind time, and ReadFields carries them across every fetched
  // value. kTextLength is the length the cursor-library binding in Open uses when this is the
  // first field.
  pMember->SetDecimals(nDecimals);
  m_arrFields.push_back({szColumn, EKind::Number, pMember, kTextLength, bKey});
}

void CExtRecordset::BindTimestamp(const char* szColumn, CDbTimestamp* pMember) {
  // Timestamp and long binary fields are never keys and carry no length.
  m_arrFields.push_back({szColumn, EKind::Timestamp, pMember, 0, false});
}

void CExtRecordset::BindLongBinary(const char* szColumn, CXYBinary* pMember) {
  m_arrFields.push_back({szColumn, EKind::LongBinary, pMember, 0, false});
}

// ---- Helpers ----------------------------------------------------------------------------------

std::string CExtRecordset::GetColumnCaption(const std::string&) const { return {}; }

// An empty table name given to Open falls back to the table class's default.
std::string CExtRecordset::TableName() const { return m_strTable.empty() ? GetDefaultSQL() : m_strTable; }

// Names the table and step, then any context the inner status had, and keeps its message: a failed
// fetch on table T with inner context "X" reads "T fetch: X".
CStatus CExtRecordset::Fail(std::string_view strStep, const CStatus& status) const {
  std::string strContext = TableName() + " " + std::string(strStep);
  if (!status.Context().empty()) strContext += ": " + status.Context();
  return CStatus::Error(strContext, status.Message());
}

// This is a linear search by address. The first field bound to that member wins, and an unbound
// address gives nullptr.
CExtRecordset::CField* CExtRecordset::FindField(const void* pMember) {
  for (CField& field : m_arrFields)
    if (field.m_pMember == pMember) return &field;
  return nullptr;
}

const CExtRecordset::CField* CExtRecordset::FindField(const void* pMember) const {
  for (const CField& field : m_arrFields)
    if (field.m_pMember == pMember) return &field;
  return nullptr;
}

// ---- Open and move ----------------------------------------------------------------------------

bool CExtRecordset::IsOpen() const { return m_pStatement != nullptr; }

CStatus CExtRecordset::Open(EOpenType eType, const std::string& strTable, unsigned /*nOptions*/) {
  m_strTable = strTable;
  if (m_pDatabase == nullptr || !m_pDatabase->IsOpen())
    return Fail("open", CStatus::Error("", "no open database connection"));
  if (IsOpen()) return Fail("open", CStatus::Error("", "the recordset is already open"));
  // The connection's dynaset flag overrides the requested type, and the result is what the cursor
  // setup below and GetOpenType see.
  m_eOpenType = m_pDatabase->IsDynaset() ? EOpenType::Dynaset : eType;

  // Drivers bring every selected column of a row across whether or not it is read, so a long
  // binary column that is not wanted is not selected: a NULL keeps the column positions.
  m_strSQL = "SELECT ";
  // With fields ID, NAME and a long binary DATA while m_bFetchLongBinary is off, this builds
  // "SELECT ID, NAME, NULL AS DATA FROM T", so DATA stays column 3 for ReadFields.
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    const CField& field = m_arrFields[i];
    bool bLeftOut = field.m_eKind == EKind::LongBinary && !m_bFetchLongBinary;
    m_strSQL += (i > 0 ? ", " : "") + (bLeftOut ? "NULL AS " + field.m_strName : field.m_strName);
  }
  m_strSQL += " FROM " + TableName();
  // Filter and sort are appended verbatim; the filter's parameters are bound at Execute, in order.
  if (!m_strFilter.empty()) m_strSQL += " WHERE " + m_strFilter;
  if (!m_strSort.empty()) m_strSQL += " ORDER BY " + m_strSort;

  // The statement stays local until it has executed and its column types are read, so a failure on
  // any step frees it and IsOpen stays false.
  auto pStatement = std::make_unique<CODBCStatement>(*m_pDatabase);
  CStatus status = pStatement->Allocate();
  if (status.IsOk())
    status = pStatement->SetCursor(m_eOpenType != EOpenType::ForwardOnly, m_eOpenType == EOpenType::Dynaset);
  // Through the cursor library, column 1 is bound as text of the first field's length before
  // execution. This requires the first bound field to be text or a number and fails otherwise.
  if (status.IsOk() && m_pDatabase->UsesCursorLibrary() && !m_arrFields.empty()) {
    const CField& first = m_arrFields.front();
    if (first.m_eKind == EKind::Text || first.m_eKind == EKind::Number)
      status = pStatement->BindTextColumn(1, first.m_nMaxLength);
    else
      status = CStatus::Error("", "the cursor library needs a text or number column first");
  }
  if (status.IsOk()) status = pStatement->Execute(m_strSQL, m_arrFilterParams);
  if (!status.IsOk()) return Fail("open", status);
  // The driver's column type sets m_bApproximate for number keys only. Every other field has the
  // flag cleared, so nothing from an earlier Open remains.
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    CField& field = m_arrFields[i];
    field.m_bApproximate = false;
    if (!field.m_bKey || field.m_eKind != EKind::Number) continue;
    CResult<SQLSMALLINT> type = pStatement->ColumnType(static_cast<int>(i + 1));
    if (!type.IsOk()) return Fail("open", type.Status());
    field.m_bApproximate = type.Value() == SQL_REAL || type.Value() == SQL_FLOAT || type.Value() == SQL_DOUBLE;
  }
  // Ownership passes to the recordset only here, so IsOpen turns true only for a statement that
  // executed.
  m_pStatement = std::move(pStatement);
  m_eEditMode = EEditMode::None;
  m_bDeleted = false;
  // Offset 0 makes an empty result set only EOF in FetchRow; the line after the check copies it to
  // BOF.
  status = FetchRow(SQL_FETCH_NEXT, 0);
  // Close drops the statement stored just above, so a failed first row leaves the recordset
  // closed.
  if (!status.IsOk()) {
    Close();
    return status;
  }
  m_bBOF = m_bEOF;  // an empty result is at both ends
  return CStatus::Ok();
}

// Resets the row state to "no rows" with both BOF and EOF true. It keeps the bindings, filter,
// sort, parameters, table name and open type.
void CExtRecordset::Close() {
  m_pStatement.reset();
  m_eEditMode = EEditMode::None;
  m_bBOF = m_bEOF = true;
  m_bDeleted = false;
  m_bHaveRow = false;
  m_arrRowKey.clear();
}

CStatus CExtRecordset::Requery() {
  // The stored type is the one after the dynaset rule, so Open receives it again together with the
  // unchanged filter, sort and parameters.
  EOpenType eType = m_eOpenType;
  std::string strTable = m_strTable;
  Close();
  return Open(eType, strTable);
}

CStatus CExtRecordset::FetchRow(short nOrientation, long nOffset) {
  // A failed fetch returns before any flag changes, so the position and the edit state stay as
  // they were.
  CResult<bool> row = m_pStatement->Fetch(nOrientation, nOffset);
  if (!row.IsOk()) return Fail("fetch", row.Status());
  // Any fetch cancels a pending AddNew or Edit and clears the deleted mark, whether or not a row
  // arrives.
  m_eEditMode = EEditMode::None;
  m_bDeleted = false;
  // With no row, the offset decides which end was reached: a negative offset means before the
  // first row, and any other offset, 0 included, means past the last. The key is cleared so Edit
  // and Delete have no row to address.
  if (!row.Value()) {
    if (nOffset < 0) m_bBOF = true;
    else m_bEOF = true;
    m_arrRowKey.clear();
    m_bHaveRow = false;
    return CStatus::Ok();
  }
  // If reading the fields fails, the method returns before m_bHaveRow is set, and the columns
  // before the failing one already hold the new row's values.
  m_bBOF = m_bEOF = false;
  CStatus status = ReadFields();
  if (!status.IsOk()) return Fail("fetch", status);
  m_bHaveRow = true;
  return CStatus::Ok();
}

// Copies the row into the members in binding order and rebuilds m_arrRowKey with one entry per key
// column, in the same order. The first failing column ends the loop and leaves later columns
// untouched.
CStatus CExtRecordset::ReadFields() {
  m_arrRowKey.clear();
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    CField& field = m_arrFields[i];
    int nColumn = static_cast<int>(i + 1);
    bool bNull = false;
    CStatus status;
    switch (field.m_eKind) {
      case EKind::Text: {
        std::string* pText = static_cast<std::string*>(field.m_pMember);
        status = m_pStatement->GetText(nColumn, *pText, bNull);
        // The entry records the NULL flag, which AppendKeyCondition checks before it looks at the
        // text.
        if (field.m_bKey) m_arrRowKey.push_back(CRowKey{bNull, *pText});
        break;
      }
      case EKind::Number: {
        // The stored text, trimmed of trailing fraction zeros ("12.500" -> "12.5"); NULL leaves
        // the text empty.
        CNumberText* pNumber = static_cast<CNumberText*>(field.m_pMember);
        std::string strText;
        status = m_pStatement->GetText(nColumn, strText, bNull);
        if (bNull) {
          pNumber->SetText("");
        } else {
          // Building a new CNumberText resets its decimals to 0, so the bound decimals are saved
          // and put back before trimming.
          int nDecimals = pNumber->GetDecimals();
          *pNumber = CNumberText(strText);
          pNumber->SetDecimals(nDecimals);
          pNumber->Normalize();
        }
        // The key keeps the text as the driver gave it, before any trimming.
        if (field.m_bKey) m_arrRowKey.push_back(CRowKey{bNull, std::move(strText)});
        break;
      }
      case EKind::Timestamp:
        status = m_pStatement->GetTimestamp(nColumn, *static_cast<CDbTimestamp*>(field.m_pMember), bNull);
        break;
      case EKind::LongBinary: {
        // When long binary is not selected, continue skips the flag updates at the end of the
        // loop, so the member and its null and dirty flags stay as they were.
        if (!m_bFetchLongBinary) continue;
        CXYBinary* pBlock = static_cast<CXYBinary*>(field.m_pMember);
        std::unique_ptr<unsigned char[]> pData;
        size_t nLength = 0;
        status = m_pStatement->GetBinary(nColumn, pData, nLength, bNull);
        // A NULL block frees the member. Data the member refuses to adopt becomes an error naming
        // the column and the byte count.
        if (status.IsOk() && bNull) pBlock->Free();
        else if (status.IsOk() && !pBlock->AdoptData(std::move(pData), nLength))
          status = CStatus::Error(field.m_strName, std::to_string(nLength) + " bytes are not whole 16-byte samples");
        break;
      }
    }
    if (!status.IsOk()) return status;
    // The flags are set only after a successful read. A freshly read field is clean until the
    // caller marks or changes it.
    field.m_bNull = bNull;
    field.m_bDirty = false;
  }
  return CStatus::Ok();
}

// Key entries are matched to key fields by counting key fields in binding order, the same walk
// AppendKeyCondition makes. The vector grows when the key was cleared before: with keys ID and
// CODE and only ID written by an insert, the result is {ID's text, NULL}. The final resize drops
// surplus entries.
void CExtRecordset::KeepWrittenRowKey(const std::vector<size_t>& arrWritten, bool bInsert) {
  size_t nKey = 0;
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    const CField& field = m_arrFields[i];
    if (!field.m_bKey) continue;
    if (nKey >= m_arrRowKey.size()) m_arrRowKey.emplace_back();
    CRowKey& key = m_arrRowKey[nKey++];
    bool bWritten = std::find(arrWritten.begin(), arrWritten.end(), i) != arrWritten.end();
    if (bWritten) {
      // The NULL flag comes from the same WritesNull test the statement used, so an empty text key
      // is recorded as NULL.
      key.m_bNull = WritesNull(i);
      key.m_strText = field.m_eKind == EKind::Text ? *static_cast<const std::string*>(field.m_pMember)
                                                   : static_cast<const CNumberText*>(field.m_pMember)->GetText();
    } else if (bInsert) {
      key = CRowKey();
    }
  }
  m_arrRowKey.resize(nKey);
}

CStatus CExtRecordset::MoveNext() {
  if (!IsOpen()) return Fail("move", CStatus::Error("", "the recordset is not open"));
  if (m_bEOF) return Fail("move", CStatus::Error("", "already past the last row"));
  return FetchRow(SQL_FETCH_NEXT, 1);
}

CStatus CExtRecordset::Move(long nRows) {
  if (!IsOpen()) return Fail("move", CStatus::Error("", "the recordset is not open"));
  if (nRows < 0 && m_eOpenType == EOpenType::ForwardOnly)
    return Fail("move", CStatus::Error("", "a forward-only cursor cannot go back"));
  if (nRows > 0 && m_bEOF) return Fail("move", CStatus::Error("", "already past the last row"));
  if (nRows < 0 && m_bBOF) return Fail("move", CStatus::Error("", "already before the first row"));
  // A forward-only cursor steps one row at a time and stops early at EOF with success. From the
  // third of four rows, Move(5) ends past the last row; Move(0) fetches nothing.
  if (m_eOpenType == EOpenType::ForwardOnly) {
    for (long i = 0; i < nRows && !m_bEOF; ++i) {
      CStatus status = FetchRow(SQL_FETCH_NEXT, 1);
      if (!status.IsOk()) return status;
    }
    return CStatus::Ok();
  }
  // A scrollable cursor moves in one relative fetch. Move(0) re-reads the current row, which
  // replaces member changes and drops any pending edit.
  return FetchRow(SQL_FETCH_RELATIVE, nRows);
}

CStatus CExtRecordset::MoveRows(long nRows) {
  // An open recordset at both ends has no rows, so instead of raising a move error this only drops
  // the pending edit.
  if (IsOpen() && m_bBOF && m_bEOF) {
    m_eEditMode = EEditMode::None;
    m_bDeleted = false;
    return CStatus::Ok();
  }
  CStatus status = Move(nRows);
  // OnRowChanged runs only when the move succeeded and a row is current.
  if (status.IsOk() && !m_bBOF && !m_bEOF) OnRowChanged();
  return status;
}

// ---- Field state ------------------------------------------------------------------------------

void CExtRecordset::SetFieldNull(const void* pMember, bool bNull) {
  // nullptr applies the change to every field. Each touched field is marked dirty so that Update
  // writes it even when its value looks unchanged. Setting NULL clears text, number and block
  // members, while a timestamp keeps its value and relies on the flag.
  for (CField& field : m_arrFields) {
    if (pMember != nullptr && field.m_pMember != pMember) continue;
    field.m_bNull = bNull;
    field.m_bDirty = true;
    if (bNull) {
      switch (field.m_eKind) {
        case EKind::Text: static_cast<std::string*>(field.m_pMember)->clear(); break;
        case EKind::Number: static_cast<CNumberText*>(field.m_pMember)->SetText(""); break;
        case EKind::Timestamp: break;
        case EKind::LongBinary: static_cast<CXYBinary*>(field.m_pMember)->Free(); break;
      }
    }
  }
  // Unbound members are reset only for the whole-row call.
  if (pMember == nullptr) ResetUnboundMembers();
}

void CExtRecordset::SetFieldDirty(const void* pMember, bool bDirty) {
  for (CField& field : m_arrFields)
    if (pMember == nullptr || field.m_pMember == pMember) field.m_bDirty = bDirty;
}

// Text and number fields answer by emptiness and ignore the flag, because empty ones are written
// as NULL. Timestamp and block fields answer by the flag, and an unbound address reads as not
// NULL.
bool CExtRecordset::IsFieldNull(const void* pMember) const {
  const CField* pField = FindField(pMember);
  if (pField == nullptr) return false;
  if (pField->m_eKind == EKind::Text) return static_cast<const std::string*>(pField->m_pMember)->empty();
  if (pField->m_eKind == EKind::Number) return static_cast<const CNumberText*>(pField->m_pMember)->IsEmpty();
  return pField->m_bNull;
}

void CExtRecordset::SaveFields() {
  // Takes one snapshot entry per field; blocks store nothing because HasChanged never compares
  // them. Clearing every dirty mark means a later write holds only changes made from here on.
  m_arrSaved.assign(m_arrFields.size(), CSaved());
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    const CField& field = m_arrFields[i];
    if (field.m_eKind == EKind::Text) m_arrSaved[i].m_strText = *static_cast<const std::string*>(field.m_pMember);
    if (field.m_eKind == EKind::Number)
      m_arrSaved[i].m_strText = static_cast<const CNumberText*>(field.m_pMember)->GetText();
    if (field.m_eKind == EKind::Timestamp)
      m_arrSaved[i].m_timestamp = *static_cast<const CDbTimestamp*>(field.m_pMember);
    m_arrFields[i].m_bDirty = false;
  }
}

// nField must be below the field count, and SaveFields must have run since binding, or m_arrSaved
// is too short.
bool CExtRecordset::HasChanged(size_t nField) const {
  const CField& field = m_arrFields[nField];
  switch (field.m_eKind) {
    case EKind::Text: return *static_cast<const std::string*>(field.m_pMember) != m_arrSaved[nField].m_strText;
    case EKind::Number:
      return static_cast<const CNumberText*>(field.m_pMember)->GetText() != m_arrSaved[nField].m_strText;
    case EKind::Timestamp:
      return !(*static_cast<const CDbTimestamp*>(field.m_pMember) == m_arrSaved[nField].m_timestamp);
    case EKind::LongBinary: return false;  // a block changes only when the caller says so
  }
  return false;
}

// ---- Writing rows -----------------------------------------------------------------------------

CStatus CExtRecordset::AddNew() {
  if (!IsOpen()) return Fail("add", CStatus::Error("", "the recordset is not open"));
  // Every field is emptied and marked NULL before SaveFields, so the snapshot equals the empty
  // row. Only fields changed or marked dirty afterwards enter the INSERT; with none, WriteInsert
  // uses DEFAULT VALUES.
  for (CField& field : m_arrFields) {
    field.m_bNull = true;
    switch (field.m_eKind) {
      case EKind::Text: static_cast<std::string*>(field.m_pMember)->clear(); break;
      case EKind::Number: static_cast<CNumberText*>(field.m_pMember)->SetText(""); break;
      case EKind::Timestamp: *static_cast<CDbTimestamp*>(field.m_pMember) = CDbTimestamp(); break;
      case EKind::LongBinary: static_cast<CXYBinary*>(field.m_pMember)->Free(); break;
    }
  }
  SaveFields();
  ResetUnboundMembers();
  m_bDeleted = false;
  m_eEditMode = EEditMode::AddNew;
  return CStatus::Ok();
}

CStatus CExtRecordset::Edit() {
  if (!IsOpen()) return Fail("edit", CStatus::Error("", "the recordset is not open"));
  // Edit needs a row that was read or written. After Delete, or after a fetch past either end, it
  // fails.
  if (!m_bHaveRow) return Fail("edit", CStatus::Error("", "there is no current row"));
  SaveFields();
  m_eEditMode = EEditMode::Edit;
  return CStatus::Ok();
}

bool CExtRecordset::WritesNull(size_t nField) const {
  const CField& field = m_arrFields[nField];
  switch (field.m_eKind) {
    case EKind::Text: return static_cast<const std::string*>(field.m_pMember)->empty();
    case EKind::Number: return static_cast<const CNumberText*>(field.m_pMember)->IsEmpty();
    // A timestamp goes as NULL only while it is flagged NULL and unchanged since the snapshot.
    // Assigning it a value writes that value even though the flag stays set.
    case EKind::Timestamp: return field.m_bNull && !HasChanged(nField);
    case EKind::LongBinary: {
      const CXYBinary* pBlock = static_cast<const CXYBinary*>(field.m_pMember);
      // A block without a handle always goes as NULL. One with a handle goes as NULL only when it
      // is flagged NULL and has length 0.
      return !pBlock->HasHandle() || (field.m_bNull && pBlock->GetLength() == 0);
    }
  }
  return true;
}

// bNull comes from WritesNull. An empty text still becomes NULL here even when bNull is false.
CSqlParam CExtRecordset::ParamOf(const CField& field, bool bNull) const {
  switch (field.m_eKind) {
    case EKind::Text: {
      const std::string& strText = *static_cast<const std::string*>(field.m_pMember);
      return bNull || strText.empty() ? CSqlParam::Null(CSqlParam::EKind::Text) : CSqlParam::Text(strText);
    }
    case EKind::Number: {
      const std::string& strText = static_cast<const CNumberText*>(field.m_pMember)->GetText();
      return bNull ? CSqlParam::Null(CSqlParam::EKind::Number) : CSqlParam::Number(strText);
    }
    case EKind::Timestamp:
      return bNull ? CSqlParam::Null(CSqlParam::EKind::Timestamp)
                   : CSqlParam::Timestamp(*static_cast<const CDbTimestamp*>(field.m_pMember));
    case EKind::LongBinary: {
      const CXYBinary* pBlock = static_cast<const CXYBinary*>(field.m_pMember);
      return bNull ? CSqlParam::Null(CSqlParam::EKind::Binary)
                   : CSqlParam::Binary(pBlock->HasHandle() ? pBlock->GetData() : nullptr, pBlock->GetLength());
    }
  }
  return CSqlParam::Null(CSqlParam::EKind::Text);
}

namespace {

// The range of values that read back as strText from a floating-point column. Drivers give such
// values as text with 15 significant digits (SQLite's own conversion does), so a stored
// 1234.567890123456 reads as "1234.56789012346" and never equals that text; every value that
// rounds to it at 15 digits lies within half a unit of its last digit. Two stored keys that
// close together cannot be told apart through the driver at all. Nullopt for a text that is no
// finite number, or zero (which compares exactly).
std::optional<std::pair<std::string, std::string>> FloatKeyRange(const std::string& strText) {
  const char* szText = strText.c_str();
  char* pEnd = nullptr;
  double dValue = std::strtod(szText, &pEnd);
  // The whole text must parse as a number. Infinities, NaN and zero are also rejected, and zero
  // would make the logarithm below undefined.
  if (pEnd == szText || *pEnd != '\0' || !std::isfinite(dValue) || dValue == 0.0) return std::nullopt;
  // With DBL_DIG at 15, 1234.56789012346 has exponent 3, so the half unit is 0.5·10^(3−14) =
  // 5e-12. The bounds are about 1234.567890123455 and 1234.567890123465, printed with 17
  // significant digits.
  double dHalfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(dValue))) - (DBL_DIG - 1));
  auto print = [](double d) {
    char szBuffer[64];
    std::snprintf(szBuffer, sizeof(szBuffer), "%.17g", d);
    return std::string(szBuffer);
  };
  return std::make_pair(print(dValue - dHalfUnit), print(dValue + dHalfUnit));
}

}  // namespace

// Appends one condition per key column in binding order while reading m_arrRowKey in step, so it
// needs one entry per key column; WriteUpdate checks this. With keys ID = 7 and NAME NULL it
// appends " WHERE ID = ? AND NAME IS NULL" and one parameter.
void CExtRecordset::AppendKeyCondition(std::string& strSQL, std::vector<CSqlParam>& arrParams) const {
  size_t nKey = 0;
  bool bFirst = true;
  for (const CField& field : m_arrFields) {
    if (!field.m_bKey) continue;
    strSQL += bFirst ? " WHERE " : " AND ";
    bFirst = false;
    const CRowKey& key = m_arrRowKey[nKey++];
    if (key.m_bNull) {
      strSQL += field.m_strName + " IS NULL";
      continue;
    }
    // An empty text is a value of its own, also in a number column of a database that takes one.
    if (field.m_eKind == EKind::Text || key.m_strText.empty()) {
      strSQL += field.m_strName + " = ?";
      arrParams.push_back(CSqlParam::Text(key.m_strText));
      continue;
    }
    // An approximate column compares by range. A text that FloatKeyRange rejects falls through to
    // exact equality below.
    if (field.m_bApproximate) {
      if (auto range = FloatKeyRange(key.m_strText)) {
        strSQL += field.m_strName + " BETWEEN ? AND ?";
        arrParams.push_back(CSqlParam::Number(range->first));
        arrParams.push_back(CSqlParam::Number(range->second));
        continue;
      }
    }
    strSQL += field.m_strName + " = ?";
    arrParams.push_back(CSqlParam::Number(key.m_strText));
  }
}

// Lists the written fields in binding order, one marker and parameter each: writing ID and NAME
// gives "INSERT INTO T (ID, NAME) VALUES (?, ?)", and an empty list gives "INSERT INTO T DEFAULT
// VALUES".
CStatus CExtRecordset::WriteInsert(std::vector<size_t>& arrWritten) {
  std::string strColumns;
  std::string strMarks;
  std::vector<CSqlParam> arrParams;
  for (size_t i : arrWritten) {
    const CField& field = m_arrFields[i];
    strColumns += (strColumns.empty() ? "" : ", ") + field.m_strName;
    strMarks += strMarks.empty() ? "?" : ", ?";
    arrParams.push_back(ParamOf(field, WritesNull(i)));
  }
  std::string strSQL = "INSERT INTO " + TableName() +
                       (arrWritten.empty() ? " DEFAULT VALUES" : " (" + strColumns + ") VALUES (" + strMarks + ")");
  CStatus status = m_pDatabase->ExecuteSQL(strSQL, arrParams);
  return status.IsOk() ? status : Fail("insert", status);
}

CStatus CExtRecordset::WriteUpdate(std::vector<size_t>& arrWritten) {
  size_t nKeys = 0;
  for (const CField& field : m_arrFields) nKeys += field.m_bKey ? 1 : 0;
  // Key entries must match the key columns one to one. With no key columns, no WHERE clause could
  // name the row.
  if (nKeys == 0 || m_arrRowKey.size() != nKeys)
    return Fail("update", CStatus::Error("", "the row cannot be told apart: no key columns"));
  std::string strSQL = "UPDATE " + TableName() + " SET ";
  std::vector<CSqlParam> arrParams;
  // Update calls this only with at least one field, so the SET list is never empty.
  for (size_t n = 0; n < arrWritten.size(); ++n) {
    const CField& field = m_arrFields[arrWritten[n]];
    strSQL += (n > 0 ? ", " : "") + field.m_strName + " = ?";
    arrParams.push_back(ParamOf(field, WritesNull(arrWritten[n])));
  }
  AppendKeyCondition(strSQL, arrParams);
  long nRows = 0;
  CStatus status = m_pDatabase->ExecuteSQL(strSQL, arrParams, &nRows);
  if (!status.IsOk()) return Fail("update", status);
  // Zero affected rows means the key matched nothing: the statement succeeded, but the row is
  // reported gone.
  if (nRows == 0) return Fail("update", CStatus::Error("", "the row is no longer in the table"));
  return CStatus::Ok();
}

CStatus CExtRecordset::Update() {
  if (!IsOpen() || m_pDatabase == nullptr) return Fail("update", CStatus::Error("", "the recordset is not open"));
  if (m_eEditMode == EEditMode::None) return Fail("update", CStatus::Error("", "no AddNew or Edit is pending"));
  std::vector<size_t> arrWritten;
  // A field is written when it is marked dirty or differs from the snapshot. Lengths are checked
  // before any SQL runs, so a 300-character text in a field bound with the default 255 stops the
  // update with nothing sent.
  for (size_t i = 0; i < m_arrFields.size(); ++i) {
    const CField& field = m_arrFields[i];
    if (!field.m_bDirty && !HasChanged(i)) continue;
    if (field.m_eKind == EKind::Text) {
      size_t nLength = static_cast<const std::string*>(field.m_pMember)->size();
      if (nLength > field.m_nMaxLength)
        return Fail("update", CStatus::Error("", field.m_strName + " holds " + std::to_string(nLength) +
                                                     " characters, the column takes " +
                                                     std::to_string(field.m_nMaxLength)));
    }
    arrWritten.push_back(i);
  }
  // An Edit with no changes ends without any SQL. An AddNew with no changes still inserts a row.
  if (m_eEditMode == EEditMode::Edit && arrWritten.empty()) {
    m_eEditMode = EEditMode::None;
    return CStatus::Ok();
  }
  CStatus status = m_eEditMode == EEditMode::AddNew ? WriteInsert(arrWritten) : WriteUpdate(arrWritten);
  // On failure the edit mode and the members are untouched, so the caller can correct them and
  // call Update again.
  if (!status.IsOk()) return status;
  // The members now show the written row, which becomes the one Edit and Delete address.
  KeepWrittenRowKey(arrWritten, m_eEditMode == EEditMode::AddNew);
  // Written fields take the NULL state they were written with and become clean. Unwritten fields
  // keep their flags.
  for (size_t i : arrWritten) {
    m_arrFields[i].m_bNull = WritesNull(i);
    m_arrFields[i].m_bDirty = false;
  }
  m_eEditMode = EEditMode::None;
  m_bDeleted = false;
  // After an insert, the new row becomes the one Edit and Delete address, by the key kept above.
  m_bHaveRow = true;
  return CStatus::Ok();
}

CStatus CExtRecordset::Delete() {
  if (!IsOpen()) return Fail("delete", CStatus::Error("", "the recordset is not open"));
  if (!m_bHaveRow) return Fail("delete", CStatus::Error("", "there is no current row"));
  std::string strSQL = "DELETE FROM " + TableName();
  std::vector<CSqlParam> arrParams;
  // The row is found by the same key condition that UPDATE uses.
  AppendKeyCondition(strSQL, arrParams);
  long nRows = 0;
  CStatus status = m_pDatabase->ExecuteSQL(strSQL, arrParams, &nRows);
  if (!status.IsOk()) return Fail("delete", status);
  if (nRows == 0) return Fail("delete", CStatus::Error("", "the row is no longer in the table"));
  // The cursor does not move, and IsDeleted turns true. Edit and Delete fail until a fetch brings
  // a row.
  m_bDeleted = true;
  m_bHaveRow = false;
  m_eEditMode = EEditMode::None;
  return CStatus::Ok();
}

CStatus CExtRecordset::CommitEdit() {
  // When nothing is pending this returns success, so callers can commit without checking first.
  if (m_eEditMode == EEditMode::None) return CStatus::Ok();
  return Update();
}
