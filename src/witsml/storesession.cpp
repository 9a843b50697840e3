/*
 * A session keeps the connection fields, the parsed endpoint, the last answer and what Connect
 * learned behind a CImpl. Every request goes through one CStoreClient, so the kept request path
 * and result text carry from one request to the next. Connect runs CheckVersion,
 * ReadStoreCapabilities and ListWells in that order, stopping only after the version check. Each
 * step sends one request, records its answer in lastAnswer, and reads Response() with the
 * storeanswers readers. WellTree builds sorted display entries from the stored wells.
 */
#include "witsml/storesession.h"

#include <algorithm>
#include <optional>

#include "witsml/queryescape.h"
#include "witsml/responsedocument.h"
#include "witsml/soapenvelope.h"
#include "witsml/storeanswers.h"
#include "witsml/storeclient.h"
#include "witsml/storeendpoint.h"
#include "witsml/storesettings.h"

namespace {

constexpr char kWellListQuery[] = "<wells><well><name/></well></wells>";

// Sorted tree insertion compares without regard to case; items that compare equal keep their
// insertion order.
bool TreeTextLess(const std::string& a, const std::string& b) {
  // Only ASCII A to Z are folded; other bytes compare by their unsigned value. A plain comparison
  // puts "Beta" before "alpha" ('B' is 66, 'a' 97); folded, "alpha" comes first.
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [&](char x, char y) { return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y)); });
}

}  // namespace

struct CStoreSession::CImpl {
  CImpl(CHttpTransport& transport, const CStoreSettings& settings, CTransportLog& transportLog)
      : client(transport, settings, transportLog) {}

  CStoreClient client;
  std::string strServer;
  CResult<CStoreEndpoint> endpoint = CStatus::Error("Server", "No store address has been given.");
  std::string strUserID;
  std::string strPassword;
  std::string strVersion;
  CStoreAnswer lastAnswer;
  CCapServerObj capabilities;
  std::vector<CWellObj> arrWells;
};

CStoreSession::CStoreSession(CHttpTransport& transport, const CStoreSettings& settings,
                             CTransportLog& transportLog)
    : m_pImpl(std::make_unique<CImpl>(transport, settings, transportLog)) {
  (void)SetServer(settings.strDefaultServer);  // an unusable default fails each request with its reason
}

CStoreSession::~CStoreSession() = default;

CStatus CStoreSession::SetServer(const std::string& strServer) {
  // Unchanged text with a good endpoint skips the parse. The same text after a failed parse is
  // parsed again and gives its reason again. The constructor's call always parses, because
  // strServer starts empty.
  if (strServer == m_pImpl->strServer && m_pImpl->endpoint.IsOk()) return CStatus::Ok();
  m_pImpl->strServer = strServer;
  m_pImpl->endpoint = CStoreEndpoint::Parse(strServer);
  return m_pImpl->endpoint.Status();
}

void CStoreSession::SetCredentials(const std::string& strUserID, const std::string& strPassword) {
  m_pImpl->strUserID = strUserID;
  m_pImpl->strPassword = strPassword;
}

const std::string& CStoreSession::Server() const { return m_pImpl->strServer; }
const std::string& CStoreSession::UserID() const { return m_pImpl->strUserID; }
const std::string& CStoreSession::Password() const { return m_pImpl->strPassword; }

CStoreAnswer CStoreSession::PostToStore(const std::string& strRequest) {
  // The answer is stored before it is returned, so LastAnswer() describes the request that ran
  // last, a failed one included.
  m_pImpl->lastAnswer = m_pImpl->client.PostToStore(m_pImpl->endpoint, m_pImpl->strServer, m_pImpl->strUserID,
                                                    m_pImpl->strPassword, strRequest);
  return m_pImpl->lastAnswer;
}

const CStoreAnswer& CStoreSession::LastAnswer() const { return m_pImpl->lastAnswer; }

const std::string& CStoreSession::Response() const { return m_pImpl->client.Response(); }
const std::string& CStoreSession::ObjectPath() const { return m_pImpl->client.ObjectPath(); }

CResponseDocument CStoreSession::LoadResponseDocument() const {
  return CResponseDocument::Load(Response());
}

bool CStoreSession::IsSupportedVersion(const std::string& strVersion) {
  return strVersion.find("1.3.1.1") != std::string::npos || strVersion.find("1.4.1.1") != std::string::npos;
}

EVersionCheck CStoreSession::CheckVersion(CStoreAnswer* pAnswer) {
  // Cleared first, so a check that finds no version leaves Version() empty rather than holding an
  // earlier store's version.
  m_pImpl->strVersion.clear();
  CStoreAnswer answer = PostToStore(CSoapEnvelope::BuildGetVersion());  // a failure leaves no Result to find
  if (pAnswer != nullptr) *pAnswer = answer;
  std::optional<std::string> strVersion = FindVersionText(Response());
  // After a failed request Response() is empty, so the result is Missing and no earlier reply is
  // read.
  if (!strVersion) return EVersionCheck::Missing;
  m_pImpl->strVersion = *strVersion;
  return IsSupportedVersion(*strVersion) ? EVersionCheck::Accepted : EVersionCheck::Unsupported;
}

CStatus CStoreSession::ReadStoreCapabilities() {
  CStoreAnswer answer = PostToStore(CSoapEnvelope::BuildGetCap());
  // Cleared whatever the request's outcome, so a failed GetCap leaves no capabilities from an
  // earlier store.
  m_pImpl->capabilities.Clear();
  if (!answer.IsUsable()) return answer.ToStatus();
  CResponseDocument document = LoadResponseDocument();
  if (!document.IsLoaded())
    return CStatus::Error("GetCap", "The store's answer is not a capabilities document: " + document.ParseError());
  ReadCapabilities(document, m_pImpl->capabilities);
  return CStatus::Ok();
}

CStatus CStoreSession::ListWells() {
  std::string strQuery = kWellListQuery;
  EscapeQuery(strQuery);
  CStoreAnswer answer = PostToStore(CSoapEnvelope::BuildGetFromStore("well", strQuery, EReturnElements::All));
  m_pImpl->arrWells.clear();
  if (!answer.IsUsable()) return answer.ToStatus();
  // A store that found nothing may leave XMLout empty beside a positive Result.
  if (Response().empty() && answer.ResultCode()) return CStatus::Ok();
  CResponseDocument document = LoadResponseDocument();
  if (!document.IsLoaded())
    return CStatus::Error("GetFromStore well", "The store's answer is not a result document: " + document.ParseError());
  // A reply with an empty "wells" element passes this check and gives an empty list.
  if (!HasWellsElement(document))
    return CStatus::Error("GetFromStore well", "The store's answer holds no \"wells\" document.");
  m_pImpl->arrWells = ParseWells(document);
  return CStatus::Ok();
}

CConnectOutcome CStoreSession::Connect() {
  CConnectOutcome outcome;
  // Missing and Unsupported return before GetCap, so the capabilities and wells from an earlier
  // Connect stay.
  switch (CheckVersion(&outcome.versionAnswer)) {
    case EVersionCheck::Missing: outcome.eResult = EConnectResult::VersionMissing; return outcome;
    case EVersionCheck::Unsupported: outcome.eResult = EConnectResult::VersionUnsupported; return outcome;
    case EVersionCheck::Accepted: break;
  }
  outcome.capabilities = ReadStoreCapabilities();
  // Only answers that are not usable are collected. A usable answer whose text is not a
  // capabilities document shows only in outcome.capabilities.
  if (!LastAnswer().IsUsable()) outcome.arrFailedAnswers.push_back(LastAnswer());
  outcome.wells = ListWells();
  if (!LastAnswer().IsUsable()) outcome.arrFailedAnswers.push_back(LastAnswer());
  outcome.eResult = EConnectResult::WellsListed;
  return outcome;
}

const std::string& CStoreSession::Version() const { return m_pImpl->strVersion; }
const CCapServerObj& CStoreSession::Capabilities() const { return m_pImpl->capabilities; }
const std::vector<CWellObj>& CStoreSession::Wells() const { return m_pImpl->arrWells; }

std::vector<CWellTreeEntry> CStoreSession::WellTree() const {
  std::vector<CWellTreeEntry> arrEntries;
  arrEntries.reserve(m_pImpl->arrWells.size());
  for (size_t i = 0; i < m_pImpl->arrWells.size(); ++i) {
    const CWellObj& well = m_pImpl->arrWells[i];
    // Each entry records its index i before sorting, so after the sort nWellIndex still leads back
    // to the same element of Wells().
    arrEntries.push_back(CWellTreeEntry{"Name: " + well.name,
                                        {"UID: " + well.uid, "API: " + well.numAPI,
                                         "Location: " + well.wellLocation,
                                         "Status: " + well.statusWell, "Operator: " + well.operator_},
                                        i});
  }
  // Every strText starts with "Name: ", so the order is by well name. stable_sort keeps wells
  // whose names differ only in case in their Wells() order.
  std::stable_sort(arrEntries.begin(), arrEntries.end(),
                   [](const CWellTreeEntry& a, const CWellTreeEntry& b) {
                     return TreeTextLess(a.strText, b.strText);
                   });
  return arrEntries;
}
