// AvroWrite / AvroRead: one overload per value type, so a record's codec is its fields written or
// read in the schema's order. Here the primitives and the schema's generic shapes: arrays
// (std::vector), maps (std::map by key, written in key order), a union with null first
// (std::optional) and any other union (std::variant, branch i = alternative i, std::monostate
// for null). Records and enums add their own overloads beside their types; the templates find
// them by argument-dependent lookup. Reads leave a failed decoder's fault in the decoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "etp/avroblockreader.h"
#include "etp/avrodecoder.h"
#include "etp/avroencoder.h"

inline void AvroWrite(CAvroEncoder& encoder, int32_t nValue) { encoder.WriteInt(nValue); }
inline void AvroWrite(CAvroEncoder& encoder, int64_t nValue) { encoder.WriteLong(nValue); }
inline void AvroWrite(CAvroEncoder& encoder, double dValue) { encoder.WriteDouble(dValue); }
inline void AvroWrite(CAvroEncoder& encoder, float fValue) { encoder.WriteFloat(fValue); }
inline void AvroWrite(CAvroEncoder& encoder, bool bValue) { encoder.WriteBoolean(bValue); }
inline void AvroWrite(CAvroEncoder& encoder, const std::string& strValue) { encoder.WriteString(strValue); }
inline void AvroWrite(CAvroEncoder& encoder, const std::vector<uint8_t>& arrBytes) { encoder.WriteBytes(arrBytes); }
inline void AvroWrite(CAvroEncoder& encoder, std::monostate) { encoder.WriteNull(); }

inline void AvroRead(CAvroDecoder& decoder, int32_t& nValue) { nValue = decoder.ReadInt(); }
inline void AvroRead(CAvroDecoder& decoder, int64_t& nValue) { nValue = decoder.ReadLong(); }
inline void AvroRead(CAvroDecoder& decoder, double& dValue) { dValue = decoder.ReadDouble(); }
inline void AvroRead(CAvroDecoder& decoder, float& fValue) { fValue = decoder.ReadFloat(); }
inline void AvroRead(CAvroDecoder& decoder, bool& bValue) { bValue = decoder.ReadBoolean(); }
inline void AvroRead(CAvroDecoder& decoder, std::string& strValue) { strValue = decoder.ReadString(); }
inline void AvroRead(CAvroDecoder& decoder, std::vector<uint8_t>& arrBytes) { arrBytes = decoder.ReadBytes(); }
inline void AvroRead(CAvroDecoder& decoder, std::monostate&) { decoder.ReadNull(); }

// The least bytes a value of the type takes encoded, which bounds how many items a block's
// count may claim. Every record we read has a field, so one byte is a safe floor.
template <class T>
inline constexpr size_t kAvroMinBytes = 1;
template <>
inline constexpr size_t kAvroMinBytes<double> = 8;
template <>
inline constexpr size_t kAvroMinBytes<float> = 4;

// Enums: the type's symbols are counted by an AvroSymbolCount(E) overload beside it.
template <class E>
  requires std::is_enum_v<E>
void AvroWrite(CAvroEncoder& encoder, E eValue) {
  encoder.WriteEnum(static_cast<int32_t>(eValue));
}
template <class E>
  requires std::is_enum_v<E>
void AvroRead(CAvroDecoder& decoder, E& eValue) {
  eValue = static_cast<E>(decoder.ReadEnum(AvroSymbolCount(E{})));
}

template <class T>
void AvroWrite(CAvroEncoder& encoder, const std::vector<T>& arrItems) {
  if (!arrItems.empty()) encoder.WriteBlockCount(arrItems.size());
  for (const T& item : arrItems) AvroWrite(encoder, item);
  encoder.WriteBlockEnd();
}
// Appends nothing for an item that failed; no room is reserved from a count, as an item may
// take far more memory than its least encoded size.
template <class T>
void AvroRead(CAvroDecoder& decoder, std::vector<T>& arrItems) {
  arrItems.clear();
  for (CAvroBlockReader items(decoder, kAvroMinBytes<T>); items.Next();) {
    T item{};
    AvroRead(decoder, item);
    if (!decoder.IsOk()) break;
    arrItems.push_back(std::move(item));
  }
}

template <class T>
void AvroWrite(CAvroEncoder& encoder, const std::map<std::string, T>& mapItems) {
  if (!mapItems.empty()) encoder.WriteBlockCount(mapItems.size());
  for (const auto& [strKey, value] : mapItems) {
    encoder.WriteString(strKey);
    AvroWrite(encoder, value);
  }
  encoder.WriteBlockEnd();
}
// A key that comes twice keeps its last value, as other Avro readers do.
template <class T>
void AvroRead(CAvroDecoder& decoder, std::map<std::string, T>& mapItems) {
  mapItems.clear();
  for (CAvroBlockReader items(decoder, 1 + kAvroMinBytes<T>); items.Next();) {
    std::string strKey = decoder.ReadString();
    T value{};
    AvroRead(decoder, value);
    if (!decoder.IsOk()) break;
    mapItems[std::move(strKey)] = std::move(value);
  }
}

// ["null", T]
template <class T>
void AvroWrite(CAvroEncoder& encoder, const std::optional<T>& value) {
  encoder.WriteUnionBranch(value ? 1 : 0);
  if (value) AvroWrite(encoder, *value);
}
template <class T>
void AvroRead(CAvroDecoder& decoder, std::optional<T>& value) {
  value.reset();
  if (decoder.ReadUnionBranch(2) == 1) AvroRead(decoder, value.emplace());
}

template <class... Ts>
void AvroWrite(CAvroEncoder& encoder, const std::variant<Ts...>& value) {
  encoder.WriteUnionBranch(value.index());
  std::visit([&encoder](const auto& branch) { AvroWrite(encoder, branch); }, value);
}
template <size_t... Is, class... Ts>
void AvroReadBranch(CAvroDecoder& decoder, std::variant<Ts...>& value, size_t nBranch, std::index_sequence<Is...>) {
  ((Is == nBranch ? AvroRead(decoder, value.template emplace<Is>()) : void()), ...);
}
template <class... Ts>
void AvroRead(CAvroDecoder& decoder, std::variant<Ts...>& value) {
  const size_t nBranch = decoder.ReadUnionBranch(sizeof...(Ts));
  if (!decoder.IsOk()) return;
  AvroReadBranch(decoder, value, nBranch, std::index_sequence_for<Ts...>{});
}

// Records: a type that lists its fields in the schema's order through a static
// AvroFields(self, fn), which calls fn(field1, field2, ...).
template <class T>
concept AvroRecord = requires(T& record) { T::AvroFields(record, [](auto&...) {}); };

template <AvroRecord T>
void AvroWrite(CAvroEncoder& encoder, const T& record) {
  T::AvroFields(record, [&encoder](const auto&... fields) { (AvroWrite(encoder, fields), ...); });
}
template <AvroRecord T>
void AvroRead(CAvroDecoder& decoder, T& record) {
  T::AvroFields(record, [&decoder](auto&... fields) { (AvroRead(decoder, fields), ...); });
}
