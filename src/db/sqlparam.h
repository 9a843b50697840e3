// CSqlParam: one value bound to a "?" of a statement, so outside values (UWIs, uids, mnemonics,
// texts) never become part of the SQL text. Text and number values are owned; a binary value
// only points at its bytes, which must stay alive until the statement has run. Plain value.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "db/dbtimestamp.h"

class CSqlParam {
 public:
  enum class EKind { Text, Number, Binary, Timestamp };

  // A text (an empty text is bound as an empty text; use Null for NULL).
  static CSqlParam Text(std::string strText) { return CSqlParam(EKind::Text, std::move(strText)); }
  // A decimal number given as its text ("1234.57"); an empty text binds NULL of a numeric type.
  static CSqlParam Number(std::string strText) { return CSqlParam(EKind::Number, std::move(strText)); }
  // Bytes bound as a long binary value; pData null binds NULL of the binary type.
  static CSqlParam Binary(const unsigned char* pData, size_t nLength) {
    CSqlParam param(EKind::Binary, {});
    param.m_pData = pData;
    param.m_nLength = nLength;
    param.m_bNull = pData == nullptr;
    return param;
  }
  static CSqlParam Timestamp(const CDbTimestamp& timestamp) {
    CSqlParam param(EKind::Timestamp, {});
    param.m_timestamp = timestamp;
    return param;
  }
  // NULL of the given kind's SQL type (servers that type parameters need the right one).
  static CSqlParam Null(EKind eKind) {
    CSqlParam param(eKind, {});
    param.m_bNull = true;
    return param;
  }

  EKind Kind() const { return m_eKind; }
  bool IsNull() const { return m_bNull; }
  const std::string& TextValue() const { return m_strText; }
  const unsigned char* BinaryData() const { return m_pData; }
  size_t BinaryLength() const { return m_nLength; }
  const CDbTimestamp& TimestampValue() const { return m_timestamp; }

 private:
  CSqlParam(EKind eKind, std::string strText)
      : m_eKind(eKind), m_strText(std::move(strText)), m_bNull(eKind == EKind::Number && m_strText.empty()) {}

  EKind m_eKind;
  std::string m_strText;
  bool m_bNull = false;
  const unsigned char* m_pData = nullptr;
  size_t m_nLength = 0;
  CDbTimestamp m_timestamp;
};
