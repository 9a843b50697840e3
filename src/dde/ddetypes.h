// Handle types, transaction codes and flags of the local messaging transport (CDdeInstance).
// The values follow the platform messaging library the DDE classes were first written against,
// so the classes keep their routing tables unchanged. Plain constants; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using HSZ = uint32_t;        // string handle of one instance; 0 = none
using HCONV = uint32_t;      // conversation handle of one instance; 0 = none
using HDDEDATA = uintptr_t;  // data handle of one instance, or a flag value (1, DDE_FACK); 0 = none

// Transaction types (the low 16 bits are reported by the class library as "Callback %4.4XH").
inline constexpr uint32_t XTYP_ERROR = 0x8002;
inline constexpr uint32_t XTYP_ADVDATA = 0x4010;
inline constexpr uint32_t XTYP_ADVREQ = 0x2022;
inline constexpr uint32_t XTYP_ADVSTART = 0x1030;
inline constexpr uint32_t XTYP_ADVSTOP = 0x8040;
inline constexpr uint32_t XTYP_EXECUTE = 0x4050;
inline constexpr uint32_t XTYP_CONNECT = 0x1062;
inline constexpr uint32_t XTYP_CONNECT_CONFIRM = 0x8072;
inline constexpr uint32_t XTYP_POKE = 0x4090;
inline constexpr uint32_t XTYP_REQUEST = 0x20B0;
inline constexpr uint32_t XTYP_DISCONNECT = 0x80C2;
inline constexpr uint32_t XTYP_WILDCONNECT = 0x20E2;

// Clipboard formats.
inline constexpr uint32_t CF_TEXT = 1;

// Answer of a callback to execute, poke and advise data: processed.
inline constexpr uintptr_t DDE_FACK = 0x8000;

// Conversation status flags (CConvInfo::nStatus).
inline constexpr uint32_t ST_CONNECTED = 0x0001;
inline constexpr uint32_t ST_ADVISE = 0x0002;
inline constexpr uint32_t ST_CLIENT = 0x0010;
inline constexpr uint32_t ST_ISSELF = 0x0100;

// Transaction id of QueryConvInfo: the conversation as a whole.
inline constexpr uint32_t QID_SYNC = 0xFFFFFFFF;

// Last-error codes of an instance.
inline constexpr uint32_t DMLERR_NO_ERROR = 0;
inline constexpr uint32_t DMLERR_ADVACKTIMEOUT = 0x4000;
inline constexpr uint32_t DMLERR_BUSY = 0x4001;
inline constexpr uint32_t DMLERR_DATAACKTIMEOUT = 0x4002;
inline constexpr uint32_t DMLERR_DLL_NOT_INITIALIZED = 0x4003;
inline constexpr uint32_t DMLERR_DLL_USAGE = 0x4004;
inline constexpr uint32_t DMLERR_EXECACKTIMEOUT = 0x4005;
inline constexpr uint32_t DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr uint32_t DMLERR_NOTPROCESSED = 0x4009;
inline constexpr uint32_t DMLERR_NO_CONV_ESTABLISHED = 0x400A;
inline constexpr uint32_t DMLERR_POKEACKTIMEOUT = 0x400B;
inline constexpr uint32_t DMLERR_SERVER_DIED = 0x400E;
inline constexpr uint32_t DMLERR_SYS_ERROR = 0x400F;

// The one function through which an instance hands every incoming transaction to its owner:
// (type, format, conversation, string handle 1, string handle 2, data, extra 1, extra 2).
// Handles given to it live until it returns; a data handle it returns passes to the instance.
using PFNDDECALLBACK = std::function<HDDEDATA(uint32_t, uint32_t, HCONV, HSZ, HSZ, HDDEDATA,
                                              uintptr_t, uintptr_t)>;

// Status of one conversation, as seen from the instance that asks.
struct CConvInfo {
  uint32_t nStatus = 0;    // ST_* flags
  HSZ hszSvcPartner = 0;   // the service name the conversation was opened with
  HSZ hszTopic = 0;
  int nPartnerPid = 0;     // process of the other end, from the socket's peer credentials
};

// One service's answer to a wild connect: its raw answer data (pairs of 32-bit string handles of
// the answering instance, ended by a pair of zeros), empty when it refused.
struct CWildAnswer {
  std::string strService;
  std::vector<uint8_t> arrData;
};
