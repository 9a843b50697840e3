// CDbTimestamp: a date column's value, the fields of the ODBC timestamp structure (fraction in
// nanoseconds). Whether the column is NULL is kept by the recordset, not here. Plain value.
#pragma once

#include <cstdint>

struct CDbTimestamp {
  int m_nYear = 0;
  int m_nMonth = 0;
  int m_nDay = 0;
  int m_nHour = 0;
  int m_nMinute = 0;
  int m_nSecond = 0;
  uint32_t m_nFraction = 0;

  bool operator==(const CDbTimestamp&) const = default;
};
