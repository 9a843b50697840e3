/*
 * Appends Avro's binary encoding to one growing vector: zig-zag varints for integers, raw
 * little-endian bits for floating-point values, and a length before strings and bytes. Every write
 * only appends, so the caller's order of calls is the byte order on the wire.
 */
#include "etp/avroencoder.h"

#include <bit>

namespace {

// The IEEE bits of a value, written lowest byte first whatever the machine's order.
template <class TBits>
void AppendLittleEndian(std::vector<uint8_t>& arrBytes, TBits nBits) {
  // Takes the lowest byte of the value first, then shifts right eight bits for each further byte.
  for (size_t i = 0; i < sizeof(TBits); ++i) arrBytes.push_back(static_cast<uint8_t>(nBits >> (8 * i)));
}

}  // namespace

void CAvroEncoder::WriteLong(int64_t nValue) {
  // Zig-zag: small magnitudes of either sign take few bytes (0 -> 0, -1 -> 1, 1 -> 2, ...).
  uint64_t nZigZag = (static_cast<uint64_t>(nValue) << 1) ^ static_cast<uint64_t>(nValue >> 63);
  // Seven bits go out per byte, lowest first, with the high bit set while more follow: 300
  // zig-zags to 600 and goes out as 0xD8 0x04.
  while (nZigZag >= 0x80) {
    m_arrBytes.push_back(static_cast<uint8_t>(nZigZag | 0x80));
    nZigZag >>= 7;
  }
  m_arrBytes.push_back(static_cast<uint8_t>(nZigZag));
}

void CAvroEncoder::WriteDouble(double dValue) {
  AppendLittleEndian(m_arrBytes, std::bit_cast<uint64_t>(dValue));
}

void CAvroEncoder::WriteFloat(float fValue) {
  AppendLittleEndian(m_arrBytes, std::bit_cast<uint32_t>(fValue));
}

void CAvroEncoder::WriteBoolean(bool bValue) { m_arrBytes.push_back(bValue ? 1 : 0); }

void CAvroEncoder::WriteString(std::string_view strValue) {
  // The byte count comes first, then the characters as they are; nothing here checks that they are
  // UTF-8.
  WriteLong(static_cast<int64_t>(strValue.size()));
  m_arrBytes.insert(m_arrBytes.end(), strValue.begin(), strValue.end());
}

void CAvroEncoder::WriteBytes(std::span<const uint8_t> bytes) {
  WriteLong(static_cast<int64_t>(bytes.size()));
  WriteFixed(bytes);
}

void CAvroEncoder::WriteFixed(std::span<const uint8_t> bytes) {
  m_arrBytes.insert(m_arrBytes.end(), bytes.begin(), bytes.end());
}
