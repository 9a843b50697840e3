// CDdeServingSide: what a DDE instance does for frames its partners send unasked: it answers
// connects and wild connects on its services, serves the transactions of the conversations it
// serves and runs their advise loops (PostAdvise), and hands advise data arriving for its own
// client conversations to the callback. Every step calls the instance's callback. Owned by its
// CDdeInstance, whose connections, handles and callback it uses; the instance's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "dde/ddetypes.h"

class CDdeConnection;
class CDdeInstance;
class CDdeFrame;

class CDdeServingSide {
 public:
  explicit CDdeServingSide(CDdeInstance& instance) : m_instance(instance) {}
  CDdeServingSide(const CDdeServingSide&) = delete;
  CDdeServingSide& operator=(const CDdeServingSide&) = delete;

  using CConnPtr = std::shared_ptr<CDdeConnection>;

  // A Connect on an accepted socket: the callback accepts the topic (the conversation starts and
  // is confirmed) or refuses it (the partner is told, the socket closed).
  void ServeConnect(const CConnPtr& pConn, const CDdeFrame& frame);
  // A WildConnect: the callback's list of topics goes back, then the socket is closed.
  void ServeWildConnect(const CConnPtr& pConn, const CDdeFrame& frame);
  // A client transaction of a served conversation; a type it does not know is refused.
  void ServeTransaction(const CConnPtr& pConn, const CDdeFrame& frame);
  // Advise data arriving for one of this instance's client conversations.
  void ServeAdviseData(const CConnPtr& pConn, const CDdeFrame& frame);
  // Asks the callback for fresh data of every advise loop on topic|item opened by a partner and
  // sends it.
  void PostAdvise(HSZ hszTopic, HSZ hszItem);

 private:
  // The answer flags of each transaction type.
  uint32_t ServeRequest(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic, HSZ hszItem, CDdeFrame& reply);
  uint32_t ServePokeOrExecute(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic, HSZ hszItem);
  uint32_t ServeAdviseStart(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic, HSZ hszItem);
  uint32_t ServeAdviseStop(const CConnPtr& pConn, const CDdeFrame& frame, HSZ hszTopic, HSZ hszItem);

  CDdeInstance& m_instance;
};
