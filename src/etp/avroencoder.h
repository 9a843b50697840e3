// CAvroEncoder: writes values in Avro's binary encoding into a byte buffer that grows as needed.
// The caller writes a record's fields in the schema's order; nothing here knows a schema. Arrays
// and maps go out as one block with its count (an empty one as the end marker alone), as other
// Avro writers do. Writing cannot fail. Plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class CAvroEncoder {
 public:
  void WriteLong(int64_t nValue);  // zig-zag varint, 1 to 10 bytes
  void WriteInt(int32_t nValue) { WriteLong(nValue); }
  void WriteDouble(double dValue);  // 8 bytes, little-endian IEEE 754
  void WriteFloat(float fValue);    // 4 bytes, little-endian IEEE 754
  void WriteBoolean(bool bValue);
  void WriteNull() {}
  void WriteString(std::string_view strValue);  // length, then the UTF-8 bytes
  void WriteBytes(std::span<const uint8_t> bytes);
  void WriteFixed(std::span<const uint8_t> bytes);  // the bytes alone: the schema holds the size
  void WriteUnionBranch(size_t nBranch) { WriteLong(static_cast<int64_t>(nBranch)); }
  void WriteEnum(int32_t nSymbol) { WriteInt(nSymbol); }
  // Before the items of a non-empty array or map; WriteBlockEnd after them (and alone for an
  // empty one).
  void WriteBlockCount(size_t nItems) { WriteLong(static_cast<int64_t>(nItems)); }
  void WriteBlockEnd() { WriteLong(0); }

  const std::vector<uint8_t>& Bytes() const { return m_arrBytes; }
  std::vector<uint8_t> TakeBytes() { return std::move(m_arrBytes); }

 private:
  std::vector<uint8_t> m_arrBytes;
};
