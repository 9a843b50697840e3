// CHSZ: a string handle together with the instance it belongs to, freed when the object goes
// away; guards the server's service name and temporary handles. The instance must outlive it
// (or have been uninitialized, which frees every handle). One thread.
#pragma once

#include <string_view>

#include "dde/ddeinstance.h"

class CHSZ {
 public:
  CHSZ() = default;
  // Creates the handle; it stays 0 when the instance cannot make one (empty or too long text).
  CHSZ(CDdeInstance* pInstance, std::string_view strText) { Create(pInstance, strText); }
  ~CHSZ() { Free(); }
  CHSZ(const CHSZ&) = delete;
  CHSZ& operator=(const CHSZ&) = delete;

  void Create(CDdeInstance* pInstance, std::string_view strText) {
    Free();
    m_pInstance = pInstance;
    m_hsz = pInstance != nullptr ? pInstance->CreateStringHandle(strText) : 0;
  }
  void Free() {
    if (m_hsz != 0 && m_pInstance != nullptr) m_pInstance->FreeStringHandle(m_hsz);
    m_hsz = 0;
  }
  HSZ Handle() const { return m_hsz; }
  operator HSZ() const { return m_hsz; }  // NOLINT: used where the platform call takes a handle

 private:
  HSZ m_hsz = 0;
  CDdeInstance* m_pInstance = nullptr;
};
