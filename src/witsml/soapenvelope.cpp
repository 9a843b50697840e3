/*
 * Builds the SOAP 1.1 request texts that are posted to a store. The fixed pieces are static
 * strings built once, on first use. Operation elements bind the q1 prefix to the store message
 * namespace themselves, and BuildBody wraps one of them between the envelope head, the body start
 * and the close.
 */
#include "witsml/soapenvelope.h"

namespace {

constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kSoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr char kSoapEncodingNamespace[] = "http://www.w3.org/2003/05/soap-encoding";
constexpr char kStoreMessageNamespace[] = "http://www.witsml.org/message/120";

std::string OperationStart(std::string_view strOperation) {
  // The prefix is declared on the operation element itself, so OperationEnd must close with the
  // same q1 prefix.
  return "<q1:" + std::string(strOperation) + " xmlns:q1='" + kStoreMessageNamespace + "'>";
}

std::string OperationEnd(std::string_view strOperation) {
  return "</q1:" + std::string(strOperation) + ">";
}

}  // namespace

const std::string& CSoapEnvelope::EnvelopeHead() {
  // A function-local static is initialised once, and that initialisation is thread-safe, so every
  // caller shares one copy. The schemaLocation value pairs a namespace with a location, here the
  // envelope namespace twice.
  static const std::string kHead =
      std::string("<?xml version='1.0' encoding='UTF-8'?>") + "<soapenv:Envelope xmlns:xsi='" +
      kXsiNamespace + "' xsi:schemaLocation='" + kSoapEnvelopeNamespace + " " +
      kSoapEnvelopeNamespace + "' xmlns:soapenv='" + kSoapEnvelopeNamespace + "'>";
  return kHead;
}

const std::string& CSoapEnvelope::BodyOpen() {
  static const std::string kBodyOpen =
      std::string("<soapenv:Body soapenv:encodingStyle='") + kSoapEncodingNamespace + "' >";
  return kBodyOpen;
}

const std::string& CSoapEnvelope::EnvelopeClose() {
  static const std::string kClose = "</soapenv:Body></soapenv:Envelope>";
  return kClose;
}

std::string CSoapEnvelope::BuildBody(std::string_view strRequest) {
  std::string strBody;
  // Reserving the summed length lets the four appends below share a single allocation.
  strBody.reserve(EnvelopeHead().size() + BodyOpen().size() + strRequest.size() +
                  EnvelopeClose().size());
  strBody += EnvelopeHead();
  strBody += BodyOpen();
  strBody += strRequest;
  strBody += EnvelopeClose();
  return strBody;
}

std::string CSoapEnvelope::BuildGetVersion() {
  return OperationStart("WMLS_GetVersion") + OperationEnd("WMLS_GetVersion");
}

std::string CSoapEnvelope::BuildGetCap() {
  return OperationStart("WMLS_GetCap") + "<OptionsIn>1.3.1.1</OptionsIn>" +
         OperationEnd("WMLS_GetCap");
}

std::string CSoapEnvelope::BuildGetFromStore(std::string_view strType,
                                             std::string_view strEscapedQuery,
                                             EReturnElements eReturn) {
  std::string strRequest = OperationStart("WMLS_GetFromStore");
  // The xsi prefix used here is bound by EnvelopeHead, so this request text is meant to go through
  // BuildBody rather than stand alone.
  strRequest += "<WMLtypeIn xsi:type='xsd:string'>";
  strRequest += strType;
  strRequest += "</WMLtypeIn ><QueryIn xsi:type='xsd:string'>";
  strRequest += strEscapedQuery;
  strRequest += "</QueryIn><OptionsIn xsi:type='xsd:string'>";
  // Any value other than All sends returnElements=requested.
  strRequest += eReturn == EReturnElements::All ? "returnElements=all" : "returnElements=requested";
  strRequest += "</OptionsIn><CapabilitiesIn xsi:type='xsd:string'></CapabilitiesIn>";
  strRequest += OperationEnd("WMLS_GetFromStore");
  return strRequest;
}
