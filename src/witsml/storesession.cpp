#include "witsml/storesession.h"

#include <algorithm>
#include <optional>

#include "common/messageservice.h"
#include "common/texts.h"
#include "witsml/queryescape.h"
#include "witsml/responsedocument.h"
#include "witsml/soapenvelope.h"
#include "witsml/storeanswers.h"
#include "witsml/storeclient.h"
#include "witsml/storesettings.h"

namespace {

constexpr char kWellListQuery[] = "<wells><well><name/></well></wells>";

// Sorted tree insertion compares without regard to case; items that compare equal keep their
// insertion order.
bool TreeTextLess(const std::string& a, const std::string& b) {
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [&](char x, char y) { return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y)); });
}

}  // namespace

struct CStoreSession::CImpl {
  CImpl(CHttpTransport& transport, const CStoreSettings& settings, CMessageService& messageService,
        CTransportLog& transportLog)
      : client(transport, settings, messageService, transportLog), messages(messageService) {}

  CStoreClient client;
  CMessageService& messages;
  std::string strVersion;
  CCapServerObj capabilities;
  std::vector<CWellObj> arrWells;
};

CStoreSession::CStoreSession(CHttpTransport& transport, const CStoreSettings& settings,
                             CMessageService& messages, CTransportLog& transportLog)
    : m_strServer(settings.strDefaultServer),
      m_pImpl(std::make_unique<CImpl>(transport, settings, messages, transportLog)) {}

CStoreSession::~CStoreSession() = default;

bool CStoreSession::PostToStore(const std::string& strRequest) {
  return m_pImpl->client.PostToStore(m_strServer, m_strUserID, m_strPassword, strRequest).IsOk();
}

const std::string& CStoreSession::Response() const { return m_pImpl->client.Response(); }
const std::string& CStoreSession::ObjectPath() const { return m_pImpl->client.ObjectPath(); }

CResponseDocument CStoreSession::LoadResponseDocument() const {
  return CResponseDocument::Load(Response());
}

EVersionCheck CStoreSession::CheckVersion() {
  m_pImpl->strVersion.clear();
  (void)PostToStore(CSoapEnvelope::BuildGetVersion());  // a failure leaves no Result to find
  std::optional<std::string> strVersion = FindVersionText(Response());
  if (!strVersion) {
    m_pImpl->messages.Show(CMessage::App(kText::kCannotFindVersion, EMessageIcon::Warning));
    return EVersionCheck::Missing;
  }
  m_pImpl->strVersion = *strVersion;
  if (strVersion->find("1.3.1.1") == std::string::npos &&
      strVersion->find("1.4.1.1") == std::string::npos) {
    m_pImpl->messages.Show(
        CMessage::App(kText::kUnsupportedVersion + *strVersion, EMessageIcon::Warning));
    return EVersionCheck::Unsupported;
  }
  return EVersionCheck::Accepted;
}

void CStoreSession::ReadStoreCapabilities() {
  (void)PostToStore(CSoapEnvelope::BuildGetCap());  // failure: an empty answer, no capabilities
  m_pImpl->capabilities.Clear();
  ReadCapabilities(LoadResponseDocument(), m_pImpl->capabilities);
}

void CStoreSession::ListWells() {
  std::string strQuery = kWellListQuery;
  EscapeQuery(strQuery);
  (void)PostToStore(CSoapEnvelope::BuildGetFromStore("well", strQuery, EReturnElements::All));
  m_pImpl->arrWells = ParseWells(LoadResponseDocument());
}

EConnectResult CStoreSession::Connect() {
  switch (CheckVersion()) {
    case EVersionCheck::Missing: return EConnectResult::VersionMissing;
    case EVersionCheck::Unsupported: return EConnectResult::VersionUnsupported;
    case EVersionCheck::Accepted: break;
  }
  ReadStoreCapabilities();
  ListWells();
  return EConnectResult::WellsListed;
}

const std::string& CStoreSession::Version() const { return m_pImpl->strVersion; }
const CCapServerObj& CStoreSession::Capabilities() const { return m_pImpl->capabilities; }
const std::vector<CWellObj>& CStoreSession::Wells() const { return m_pImpl->arrWells; }

std::vector<CWellTreeEntry> CStoreSession::WellTree() const {
  std::vector<CWellTreeEntry> arrEntries;
  arrEntries.reserve(m_pImpl->arrWells.size());
  for (size_t i = 0; i < m_pImpl->arrWells.size(); ++i) {
    const CWellObj& well = m_pImpl->arrWells[i];
    arrEntries.push_back(CWellTreeEntry{"Name: " + well.name,
                                        {"UID: " + well.uid, "API: " + well.numAPI,
                                         "Location: " + well.wellLocation,
                                         "Status: " + well.statusWell, "Operator: " + well.operator_},
                                        i});
  }
  std::stable_sort(arrEntries.begin(), arrEntries.end(),
                   [](const CWellTreeEntry& a, const CWellTreeEntry& b) {
                     return TreeTextLess(a.strText, b.strText);
                   });
  return arrEntries;
}
