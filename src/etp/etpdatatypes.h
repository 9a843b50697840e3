// The records and enums of the ETP 1.1 schema (tools/etp/etp-1.1.avpr) that the session and
// channel streaming messages carry, as plain values. Each mirrors one schema type: kSchemaName is
// its full name, its fields keep the schema's names behind the project's type letters
// (attributeId -> nAttributeId), and AvroFields lists them in the schema's order, which is all the
// Avro codec (avrovalues.h) needs. A ["null", T] union is a std::optional, any other union a
// std::variant whose alternative i is branch i. Plain values; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "etp/avrovalues.h"

// Energistics.Datatypes.ArrayOfDouble
struct CEtpArrayOfDouble {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ArrayOfDouble";
  std::vector<double> arrValues;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrValues);
  }
  bool operator==(const CEtpArrayOfDouble&) const = default;
};

// Energistics.Datatypes.DataValue: a channel's value of one index. The branches in the schema's
// order: null, double, float, int, long, string, ArrayOfDouble, boolean, bytes.
struct CEtpDataValue {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.DataValue";
  using CItem = std::variant<std::monostate, double, float, int32_t, int64_t, std::string, CEtpArrayOfDouble, bool,
                             std::vector<uint8_t>>;
  CItem item;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.item);
  }
  bool operator==(const CEtpDataValue&) const = default;
};

// Energistics.Datatypes.DataAttribute
struct CEtpDataAttribute {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.DataAttribute";
  int32_t nAttributeId = 0;
  CEtpDataValue attributeValue;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nAttributeId, self.attributeValue);
  }
  bool operator==(const CEtpDataAttribute&) const = default;
};

// Energistics.Datatypes.Version
struct CEtpVersion {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.Version";
  int32_t nMajor = 0;
  int32_t nMinor = 0;
  int32_t nRevision = 0;
  int32_t nPatch = 0;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nMajor, self.nMinor, self.nRevision, self.nPatch);
  }
  bool operator==(const CEtpVersion&) const = default;
};

// Energistics.Datatypes.SupportedProtocol: one protocol a side offers, in its role.
struct CEtpSupportedProtocol {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.SupportedProtocol";
  int32_t nProtocol = 0;
  CEtpVersion protocolVersion;
  std::string strRole;
  std::map<std::string, CEtpDataValue> mapProtocolCapabilities;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nProtocol, self.protocolVersion, self.strRole, self.mapProtocolCapabilities);
  }
  bool operator==(const CEtpSupportedProtocol&) const = default;
};

// Energistics.Datatypes.ChannelData.ChannelIndexTypes
enum class EEtpChannelIndexType : int32_t { Time, Depth };
constexpr int32_t AvroSymbolCount(EEtpChannelIndexType) { return 2; }

// Energistics.Datatypes.ChannelData.IndexDirections
enum class EEtpIndexDirection : int32_t { Increasing, Decreasing };
constexpr int32_t AvroSymbolCount(EEtpIndexDirection) { return 2; }

// Energistics.Datatypes.ChannelData.ChannelStatuses
enum class EEtpChannelStatus : int32_t { Active, Inactive, Closed };
constexpr int32_t AvroSymbolCount(EEtpChannelStatus) { return 3; }

// Energistics.Datatypes.ChannelData.ChannelRangeInfo: the indexes from start to end of channels.
struct CEtpChannelRangeInfo {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.ChannelRangeInfo";
  std::vector<int64_t> arrChannelId;
  int64_t nStartIndex = 0;
  int64_t nEndIndex = 0;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrChannelId, self.nStartIndex, self.nEndIndex);
  }
  bool operator==(const CEtpChannelRangeInfo&) const = default;
};

// Energistics.Datatypes.ChannelData.DataItem: one value of one channel at its indexes (scaled
// integers: see CEtpIndexMetadataRecord::nScale).
struct CEtpDataItem {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.DataItem";
  std::vector<int64_t> arrIndexes;
  int64_t nChannelId = 0;
  CEtpDataValue value;
  std::vector<CEtpDataAttribute> arrValueAttributes;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.arrIndexes, self.nChannelId, self.value, self.arrValueAttributes);
  }
  bool operator==(const CEtpDataItem&) const = default;
};

// Energistics.Datatypes.ChannelData.IndexMetadataRecord: how a channel's index reads. An index
// value is the index in uom times 10^scale, as an integer.
struct CEtpIndexMetadataRecord {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.IndexMetadataRecord";
  EEtpChannelIndexType eIndexType = EEtpChannelIndexType::Time;
  std::string strUom;
  std::optional<std::string> strDepthDatum;
  EEtpIndexDirection eDirection = EEtpIndexDirection::Increasing;
  std::optional<std::string> strMnemonic;
  std::optional<std::string> strDescription;
  std::optional<std::string> strUri;
  std::map<std::string, CEtpDataValue> mapCustomData;
  int32_t nScale = 0;
  std::optional<std::string> strTimeDatum;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.eIndexType, self.strUom, self.strDepthDatum, self.eDirection, self.strMnemonic, self.strDescription,
       self.strUri, self.mapCustomData, self.nScale, self.strTimeDatum);
  }
  bool operator==(const CEtpIndexMetadataRecord&) const = default;
};

// Energistics.Datatypes.ChannelData.StreamingStartIndex: branches null (the latest value), int
// (that many values back from the latest), long (from this index).
struct CEtpStreamingStartIndex {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.StreamingStartIndex";
  std::variant<std::monostate, int32_t, int64_t> item;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.item);
  }
  bool operator==(const CEtpStreamingStartIndex&) const = default;
};

// Energistics.Datatypes.ChannelData.ChannelStreamingInfo
struct CEtpChannelStreamingInfo {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.ChannelStreamingInfo";
  int64_t nChannelId = 0;
  CEtpStreamingStartIndex startIndex;
  bool bReceiveChangeNotification = false;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.nChannelId, self.startIndex, self.bReceiveChangeNotification);
  }
  bool operator==(const CEtpChannelStreamingInfo&) const = default;
};

// Energistics.Datatypes.Object.Resource
struct CEtpResource {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.Object.Resource";
  std::string strUri;
  std::string strContentType;
  std::string strName;
  bool bChannelSubscribable = false;
  std::map<std::string, std::string> mapCustomData;
  std::string strResourceType;
  int32_t nHasChildren = 0;
  std::optional<std::string> strUuid;
  int64_t nLastChanged = 0;
  bool bObjectNotifiable = false;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.strUri, self.strContentType, self.strName, self.bChannelSubscribable, self.mapCustomData,
       self.strResourceType, self.nHasChildren, self.strUuid, self.nLastChanged, self.bObjectNotifiable);
  }
  bool operator==(const CEtpResource&) const = default;
};

// Energistics.Datatypes.Object.DataObject
struct CEtpDataObject {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.Object.DataObject";
  CEtpResource resource;
  std::string strContentEncoding;
  std::vector<uint8_t> arrData;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.resource, self.strContentEncoding, self.arrData);
  }
  bool operator==(const CEtpDataObject&) const = default;
};

// Energistics.Datatypes.ChannelData.ChannelMetadataRecord: one channel as the store describes it.
struct CEtpChannelMetadataRecord {
  static constexpr const char* kSchemaName = "Energistics.Datatypes.ChannelData.ChannelMetadataRecord";
  std::string strChannelUri;
  int64_t nChannelId = 0;
  std::vector<CEtpIndexMetadataRecord> arrIndexes;
  std::string strChannelName;
  std::string strDataType;
  std::string strUom;
  std::optional<int64_t> nStartIndex;
  std::optional<int64_t> nEndIndex;
  std::string strDescription;
  EEtpChannelStatus eStatus = EEtpChannelStatus::Active;
  std::optional<std::string> strContentType;
  std::string strSource;
  std::string strMeasureClass;
  std::optional<std::string> strUuid;
  std::map<std::string, CEtpDataValue> mapCustomData;
  std::optional<CEtpDataObject> domainObject;
  template <class TSelf, class TFn>
  static void AvroFields(TSelf& self, TFn&& fn) {
    fn(self.strChannelUri, self.nChannelId, self.arrIndexes, self.strChannelName, self.strDataType, self.strUom,
       self.nStartIndex, self.nEndIndex, self.strDescription, self.eStatus, self.strContentType, self.strSource,
       self.strMeasureClass, self.strUuid, self.mapCustomData, self.domainObject);
  }
  bool operator==(const CEtpChannelMetadataRecord&) const = default;
};
