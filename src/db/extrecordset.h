// CExtRecordset: the base of every table recordset. A table class binds its columns to members
// in a fixed order (text, number as CNumberText, timestamp, long binary as CXYBinary); the base
// selects them, moves through the rows, and writes rows back with bound parameters: INSERT for
// AddNew, UPDATE/DELETE of the current row found by the table's key columns. Recordsets live on
// the caller's stack for one task and open only on the shared connection, which must outlive
// them. Errors come back as values with the driver's SQLSTATE and text. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "db/dbtimestamp.h"
#include "db/numbertext.h"
#include "db/sqlparam.h"
#include "db/xybinary.h"

class CDynaDatabase;
class CODBCStatement;

class CExtRecordset {
 public:
  enum class EOpenType { Dynaset, Snapshot, ForwardOnly };
  enum class EEditMode { None, Edit, AddNew };
  static constexpr size_t kTextLength = 255;
  static constexpr size_t kLongTextLength = 40000;

  CExtRecordset();
  virtual ~CExtRecordset();  // closes
  CExtRecordset(const CExtRecordset&) = delete;
  CExtRecordset& operator=(const CExtRecordset&) = delete;

  // Set by the caller before Open: the shared connection, the text after WHERE (its "?" marks
  // take m_arrFilterParams in order) and the text after ORDER BY.
  CDynaDatabase* m_pDatabase = nullptr;
  std::string m_strFilter;
  std::vector<CSqlParam> m_arrFilterParams;
  std::string m_strSort;
  // Off: long binary columns are not selected (nor brought across by the driver) and keep their
  // member untouched when a row is fetched.
  bool m_bFetchLongBinary = true;

  // Selects the bound columns of strTable (empty: the default table) with the filter and sort,
  // and moves to the first row. The connection's dynaset flag turns any type into a dynaset.
  // nOptions is accepted for the callers' form and changes nothing. Fails without connection,
  // when already open, or with the driver's error; nothing stays open after a failure.
  CStatus Open(EOpenType eType = EOpenType::Snapshot, const std::string& strTable = {}, unsigned nOptions = 0);
  void Close();
  bool IsOpen() const;
  // Closes and opens again with the current filter and sort.
  CStatus Requery();

  bool IsBOF() const { return m_bBOF; }
  bool IsEOF() const { return m_bEOF; }
  bool IsDeleted() const { return m_bDeleted; }
  // Next row; past the last one IsEOF() turns true. Fails at EOF or with the driver's error.
  CStatus MoveNext();
  // Relative move by nRows (negative needs a scrollable cursor); leaves any pending edit.
  CStatus Move(long nRows);

  // Starts a new row: every bound field NULL and clean, then ResetUnboundMembers().
  CStatus AddNew();
  // Starts changing the current row. Fails without a current row.
  CStatus Edit();
  // Writes the pending new or changed row: only fields that changed (or were marked dirty)
  // since AddNew/Edit; empty texts and numbers go as NULL. Afterwards the members keep the
  // written values and that row is the current one. Fails when nothing is pending, a text is
  // longer than its column, the changed row is gone, or with the driver's error; the row stays
  // pending then.
  CStatus Update();
  // Deletes the current row. Fails without a current row or when the row is gone.
  CStatus Delete();
  EEditMode GetEditMode() const { return m_eEditMode; }

  // Field state by member address; nullptr means every bound field.
  void SetFieldNull(const void* pMember, bool bNull);
  void SetFieldDirty(const void* pMember, bool bDirty);
  bool IsFieldNull(const void* pMember) const;

  // What the last Open ran: the type asked for after the dynaset rule, and the statement.
  EOpenType GetOpenType() const { return m_eOpenType; }
  const std::string& GetSQL() const { return m_strSQL; }

  // The table read when Open gets no table of its own.
  virtual std::string GetDefaultSQL() const { return {}; }

  // ---- The operations table classes override ----
  virtual std::string GetColumnCaption(const std::string& strColumn) const;
  virtual std::string GetRecordKey() const { return {}; }
  virtual std::string GetRecordName() const { return {}; }
  virtual void OnRowChanged() {}
  // Move(nRows); on a recordset without rows it only resets the row state. OnRowChanged()
  // follows when a row is current.
  virtual CStatus MoveRows(long nRows);
  virtual void ResetUnboundMembers() {}
  // Update() when a new or changed row is pending; the caller reports an error (the window as a
  // warning with an empty caption).
  virtual CStatus CommitEdit();

 protected:
  // Binding, in column order, from the table class's constructor. Key columns name the row in
  // UPDATE and DELETE; they must be text or number columns.
  void BindText(const char* szColumn, std::string* pMember, size_t nMaxLength = kTextLength, bool bKey = false);
  void BindNumber(const char* szColumn, CNumberText* pMember, int nDecimals, bool bKey = false);
  void BindTimestamp(const char* szColumn, CDbTimestamp* pMember);
  void BindLongBinary(const char* szColumn, CXYBinary* pMember);

 private:
  enum class EKind { Text, Number, Timestamp, LongBinary };
  struct CField {
    std::string m_strName;
    EKind m_eKind;
    void* m_pMember;
    size_t m_nMaxLength;
    bool m_bKey;
    bool m_bNull = true;
    bool m_bDirty = false;
    // A number column the driver reports as floating point: its key compares at the precision
    // the value is read with, not digit for digit.
    bool m_bApproximate = false;
  };
  // A key column's value as the row holds it: NULL and an empty text are different values.
  struct CRowKey {
    bool m_bNull = true;
    std::string m_strText;
  };
  // A field's value at AddNew/Edit, to tell which fields the caller changed.
  struct CSaved {
    std::string m_strText;
    CDbTimestamp m_timestamp;
  };

  std::string TableName() const;
  CStatus Fail(std::string_view strStep, const CStatus& status) const;
  CStatus FetchRow(short nOrientation, long nOffset);
  CStatus ReadFields();
  // The key of the row just written: written key columns take the values written, the others
  // keep theirs (an insert leaves them NULL).
  void KeepWrittenRowKey(const std::vector<size_t>& arrWritten, bool bInsert);
  void SaveFields();
  bool HasChanged(size_t nField) const;
  // Whether field nField goes to the table as NULL: empty texts and numbers, timestamps left
  // NULL, blocks without handle (or empty and marked NULL).
  bool WritesNull(size_t nField) const;
  CSqlParam ParamOf(const CField& field, bool bNull) const;
  CField* FindField(const void* pMember);
  const CField* FindField(const void* pMember) const;
  CStatus WriteInsert(std::vector<size_t>& arrWritten);
  CStatus WriteUpdate(std::vector<size_t>& arrWritten);
  void AppendKeyCondition(std::string& strSQL, std::vector<CSqlParam>& arrParams) const;

  std::vector<CField> m_arrFields;
  std::vector<CSaved> m_arrSaved;
  std::vector<CRowKey> m_arrRowKey;  // key column values of the current row, as read or written
  std::unique_ptr<CODBCStatement> m_pStatement;
  std::string m_strTable;
  std::string m_strSQL;
  EOpenType m_eOpenType = EOpenType::Snapshot;
  EEditMode m_eEditMode = EEditMode::None;
  bool m_bBOF = true;
  bool m_bEOF = true;
  bool m_bDeleted = false;
  bool m_bHaveRow = false;  // a fetched or written row that Edit and Delete address
};
