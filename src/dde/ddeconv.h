// CDDEConv: one conversation, opened by this program (Connect) or by a partner (made by the
// server). Reference counted: the server's conversation list holds one reference while the
// conversation is connected, the code that opened it holds its own. Client transactions are
// synchronous with a time-out of 5000 ms and keep serving incoming transactions while they wait.
// One thread.
#pragma once

#include <cstdint>
#include <vector>

#include "dde/ddecountedobject.h"
#include "dde/ddetypes.h"

class CDDEServer;

class CDDEConv : public CDDECountedObject {
 public:
  static constexpr uint32_t kTimeoutMs = 5000;

  explicit CDDEConv(CDDEServer* pServer);
  // A conversation a partner opened: hConv on this side, the topic handle it was opened on.
  CDDEConv(CDDEServer* pServer, HCONV hConv, HSZ hszTopic);
  // Disconnects a still connected conversation and takes it out of the server's list.
  ~CDDEConv() override;

  // Opens the conversation; false (and a status report with the reason code) when the service
  // is not there, refuses the topic, or a name is longer than 255 bytes. On success the server's list holds a reference.
  virtual bool Connect(const char* pszService, const char* pszTopic);
  // Ends the conversation; the server's list drops its reference, which may destroy this object
  // (do not touch it afterwards unless you hold a reference). False when not connected.
  virtual bool Disconnect();
  // Data of an advise loop arrived; the base refuses it (false).
  virtual bool ReceiveAdvise(uint32_t nFormat, const char* pszTopic, const char* pszItem, const void* pData,
                             uint32_t nSize);
  // Asks for the item in the text format; on success arrData holds a copy of the answer. False
  // (arrData empty) when refused, not answered in time, or not connected. An item name longer
  // than 255 bytes fails every transaction before anything is sent (the instance's LastError is
  // DMLERR_INVALIDPARAMETER, with the reason).
  virtual bool Request(const char* pszItem, std::vector<uint8_t>& arrData);
  // Starts an advise loop on the item in the text format; false when refused or not answered.
  virtual bool StartAdvise(const char* pszItem);
  // Sends the command (with its terminating zero) in the text format; false when refused.
  virtual bool Execute(const char* pszCommand);
  // Sends data to the item; false when refused or not answered.
  virtual bool Poke(uint32_t nFormat, const char* pszItem, const void* pData, uint32_t nSize);

  HCONV Handle() const { return m_hConv; }
  // The conversation has ended (the server takes it out of its list): forget the handle.
  void ForgetHandle() { m_hConv = 0; }
  CDDEServer* Server() const { return m_pServer; }

 protected:
  CDDEServer* m_pServer;
  HCONV m_hConv = 0;
  HSZ m_hszTopic = 0;  // partner-opened only; kept, not owned

 private:
  HDDEDATA Transact(const void* pData, uint32_t nSize, const char* pszItem, uint32_t nFormat, uint32_t nType);
};
