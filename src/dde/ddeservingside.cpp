/*
 * Turns frames a partner sends into calls of the instance's callback, and turns the callback's
 * answers into frames sent back. Connects and wild connects make string handles for the callback:
 * an accepted connect leaves the service and topic handles on the connection, while a refused
 * connect or a wild connect frees them and closes the socket. Transactions and advise data hold an
 * extra reference on the conversation's topic handle for the length of the callback. Advise loops
 * are kept as (item, format) pairs on each served connection; PostAdvise walks them and sends
 * AdviseData frames. After callbacks the code checks IsClosed, because a callback can close the
 * connection.
 */
#include "dde/ddeservingside.h"

#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/textutil.h"
#include "dde/ddeconnection.h"
#include "dde/ddeinstance.h"

void CDdeServingSide::ServeConnect(const CConnPtr& pConn, const CDdeFrame& frame) {
  CDdeInstance& instance = m_instance;
  // Same process and same instance token means the partner is this instance itself; the flag
  // reaches the callback as its last argument, 1 or 0.
  pConn->m_bIsSelf = pConn->m_nPeerPid == ::getpid() && frame.nToken == instance.m_nToken;
  CDdeFrame answer;
  answer.eKind = EDdeFrameKind::ConnectAnswer;
  answer.nToken = instance.m_nToken;
  // The socket names the service; the partner's spelling of the name is not trusted.
  HSZ hszService = instance.CreateStringHandle(pConn->m_strService);
  HSZ hszTopic = instance.CreateStringHandle(frame.strTopic);
  uintptr_t nSelf = pConn->m_bIsSelf ? 1 : 0;
  // When no topic handle could be made, the connect is refused without asking the callback.
  HDDEDATA hAccept = hszTopic == 0 ? 0 : instance.CallBack(XTYP_CONNECT, 0, 0, hszTopic, hszService, 0, 0, nSelf);
  // The callback may have closed the connection itself. Since a refused connection does not keep
  // the handles, both are freed here, and the partner gets result 0 before the socket closes.
  if (hAccept == 0 || pConn->IsClosed()) {
    instance.FreeStringHandle(hszService);
    instance.FreeStringHandle(hszTopic);
    answer.nResult = 0;
    instance.SendOrClose(pConn, answer);
    instance.CloseConnection(pConn, false);
    return;
  }
  // From here the connection keeps both handles. The confirm is sent only after the partner has
  // the accepting answer and the socket is still open.
  pConn->m_eState = EDdeConnState::Conversation;
  pConn->m_hszService = hszService;
  pConn->m_hszTopic = hszTopic;
  answer.nResult = 1;
  instance.SendOrClose(pConn, answer);
  if (!pConn->IsClosed()) {
    instance.CallBack(XTYP_CONNECT_CONFIRM, 0, pConn->m_hConv, hszTopic, hszService, 0, 0, nSelf);
  }
}

void CDdeServingSide::ServeWildConnect(const CConnPtr& pConn, const CDdeFrame& frame) {
  CDdeInstance& instance = m_instance;
  bool bSelf = pConn->m_nPeerPid == ::getpid() && frame.nToken == instance.m_nToken;
  // An empty topic or service reaches the callback as handle 0 rather than as a handle of an empty
  // text.
  HSZ hszTopic = frame.strTopic.empty() ? 0 : instance.CreateStringHandle(frame.strTopic);
  HSZ hszService = frame.strService.empty() ? 0 : instance.CreateStringHandle(frame.strService);
  HDDEDATA hData = instance.CallBack(XTYP_WILDCONNECT, 0, 0, hszTopic, hszService, 0, 0, bSelf ? 1 : 0);
  CDdeFrame answer;
  answer.eKind = EDdeFrameKind::WildAnswer;
  // When TakeData yields bytes from the callback's handle they become the answer; otherwise the
  // answer goes back without data.
  if (std::optional<std::string> data = instance.TakeData(hData)) answer.strData = std::move(*data);
  if (hszTopic != 0) instance.FreeStringHandle(hszTopic);
  if (hszService != 0) instance.FreeStringHandle(hszService);
  instance.SendOrClose(pConn, answer);
  // A wild connect never becomes a conversation, so the socket is closed right after the answer.
  instance.CloseConnection(pConn, false);
}

void CDdeServingSide::ServeTransaction(const CConnPtr& pConn, const CDdeFrame& frame) {
  CDdeInstance& instance = m_instance;
  CDdeFrame reply;
  reply.eKind = EDdeFrameKind::Reply;
  // The reply carries the request's id so the partner can match it to its transaction.
  reply.nId = frame.nId;
  const HSZ hszTopic = pConn->m_hszTopic;
  instance.KeepStringHandle(hszTopic);  // the callback may end the conversation, which frees its handle
  // An empty item name reaches the callback as handle 0.
  HSZ hszItem = frame.strItem.empty() ? 0 : instance.CreateStringHandle(frame.strItem);
  switch (frame.nType) {
    case XTYP_REQUEST: reply.nResult = ServeRequest(pConn, frame, hszTopic, hszItem, reply); break;
    case XTYP_POKE:
    case XTYP_EXECUTE: reply.nResult = ServePokeOrExecute(pConn, frame, hszTopic, hszItem); break;
    case XTYP_ADVSTART: reply.nResult = ServeAdviseStart(pConn, frame, hszTopic, hszItem); break;
    case XTYP_ADVSTOP: reply.nResult = ServeAdviseStop(pConn, frame, hszTopic, hszItem); break;
    default: break;  // not a client transaction: refused
  }
  if (hszItem != 0) instance.FreeStringHandle(hszItem);
  instance.FreeStringHandle(hszTopic);
  // A reply is sent for every frame, refused ones included, after both handles are released; the
  // extra topic reference taken above ends at the FreeStringHandle just before.
  instance.SendOrClose(pConn, reply);
}

uint32_t CDdeServingSide::ServeRequest(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic, HSZ hszItem,
                                       CDdeFrame& reply) {
  // TakeData consumes the handle the callback returned; with no data the result is 0 and the reply
  // carries nothing.
  HDDEDATA hData = m_instance.CallBack(XTYP_REQUEST, frame.nFormat, pConn->m_hConv, hszTopic, hszItem, 0, 0, 0);
  std::optional<std::string> data = m_instance.TakeData(hData);
  if (!data) return 0;
  reply.strData = std::move(*data);
  return 1;
}

uint32_t CDdeServingSide::ServePokeOrExecute(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic,
                                             HSZ hszItem) {
  CDdeInstance& instance = m_instance;
  // The frame's bytes are wrapped in a data handle that lives only for this one callback and is
  // freed whatever the answer.
  HDDEDATA hData = instance.CreateDataHandle(frame.strData.data(), static_cast<uint32_t>(frame.strData.size()), 0,
                                             hszItem, frame.nFormat, 0);
  HDDEDATA hAnswer = instance.CallBack(frame.nType, frame.nFormat, pConn->m_hConv, hszTopic,
                                       frame.nType == XTYP_EXECUTE ? 0 : hszItem, hData, 0, 0);
  instance.FreeDataHandle(hData);
  // Only the DDE_FACK bit of the callback's answer goes back to the partner; any other flag bits
  // are dropped.
  return (hAnswer & DDE_FACK) != 0 ? static_cast<uint32_t>(DDE_FACK) : 0;
}

uint32_t CDdeServingSide::ServeAdviseStart(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic,
                                           HSZ hszItem) {
  HDDEDATA hAccept = m_instance.CallBack(XTYP_ADVSTART, frame.nFormat, pConn->m_hConv, hszTopic, hszItem, 0, 0, 0);
  // The callback may end the conversation while deciding; then no link is recorded and the answer
  // is a refusal.
  if (hAccept == 0 || pConn->IsClosed()) return 0;
  auto& arrLinks = pConn->m_arrAdviseLinks;
  std::pair<std::string, uint32_t> link(frame.strItem, frame.nFormat);
  bool bKnown = false;
  // A link matches on item without regard to case and on exact format: after "Price" in format 1,
  // "PRICE" in format 1 adds nothing, yet the answer is still 1.
  for (const auto& existing : arrLinks) bKnown |= EqualsNoCase(existing.first, link.first) && existing.second == link.second;
  if (!bKnown) arrLinks.push_back(link);
  return 1;
}

uint32_t CDdeServingSide::ServeAdviseStop(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic,
                                          HSZ hszItem) {
  uint32_t nResult = 0;
  auto& arrLinks = pConn->m_arrAdviseLinks;
  // Only the first matching link is removed; the result is 1 only when one was found.
  for (auto it = arrLinks.begin(); it != arrLinks.end(); ++it) {
    if (EqualsNoCase(it->first, frame.strItem) && it->second == frame.nFormat) {
      arrLinks.erase(it);
      nResult = 1;
      break;
    }
  }
  // The callback is told of the stop even when no link matched.
  m_instance.CallBack(XTYP_ADVSTOP, frame.nFormat, pConn->m_hConv, hszTopic, hszItem, 0, 0, 0);
  return nResult;
}

void CDdeServingSide::ServeAdviseData(const CConnPtr& pConn, const CDdeFrame& frame) {
  CDdeInstance& instance = m_instance;
  // The item handle is freed at the end only when it is not 0.
  HSZ hszItem = instance.CreateStringHandle(frame.strItem);
  HDDEDATA hData = instance.CreateDataHandle(frame.strData.data(), static_cast<uint32_t>(frame.strData.size()), 0,
                                             hszItem, frame.nFormat, 0);
  // The extra reference keeps the topic handle valid should the callback end the conversation; it
  // is released right after the callback.
  instance.KeepStringHandle(pConn->m_hszTopic);
  HSZ hszTopic = pConn->m_hszTopic;
  instance.CallBack(XTYP_ADVDATA, frame.nFormat, pConn->m_hConv, hszTopic, hszItem, hData, 0, 0);
  instance.FreeStringHandle(hszTopic);
  instance.FreeDataHandle(hData);
  if (hszItem != 0) instance.FreeStringHandle(hszItem);
}

void CDdeServingSide::PostAdvise(HSZ hszTopic, HSZ hszItem) {
  CDdeInstance& instance = m_instance;
  // Topics and items are compared as text without regard to case, so both handles are read once
  // here.
  std::string strTopic = instance.StringOf(hszTopic);
  std::string strItem = instance.StringOf(hszItem);
  // A snapshot: the callback may open or close conversations.
  std::vector<CConnPtr> arrConns;
  for (auto& [hConv, pConn] : instance.m_mapConns) {
    // Only conversations this instance serves (not its own client ones) that are fully connected
    // and on the same topic take part.
    if (!pConn->m_bClient && pConn->m_eState == EDdeConnState::Conversation &&
        EqualsNoCase(instance.StringOf(pConn->m_hszTopic), strTopic)) {
      arrConns.push_back(pConn);
    }
  }
  for (const CConnPtr& pConn : arrConns) {
    // The links are copied for the same reason as the connections: callbacks and sends may change
    // the connection while the loop runs.
    std::vector<std::pair<std::string, uint32_t>> arrLinks = pConn->m_arrAdviseLinks;
    for (const auto& [strLinkItem, nFormat] : arrLinks) {
      // Checked each time, since an earlier callback or send may have closed this connection.
      if (!EqualsNoCase(strLinkItem, strItem) || pConn->IsClosed()) continue;
      HSZ hszLinkItem = instance.CreateStringHandle(strLinkItem);
      HDDEDATA hData =
          instance.CallBack(XTYP_ADVREQ, nFormat, pConn->m_hConv, pConn->m_hszTopic, hszLinkItem, 0, 1, 0);
      std::optional<std::string> data = instance.TakeData(hData);
      // A link for which the callback gives no data sends nothing this round.
      if (data.has_value()) {
        CDdeFrame frame;
        frame.eKind = EDdeFrameKind::AdviseData;
        frame.nFormat = nFormat;
        frame.strItem = strLinkItem;
        frame.strData = std::move(*data);
        instance.SendOrClose(pConn, frame);
      }
      // Freed whether or not data was sent.
      instance.FreeStringHandle(hszLinkItem);
    }
  }
}
