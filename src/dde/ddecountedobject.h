// CDDECountedObject: base of the DDE objects that several owners share (conversations): the
// last Release destroys the object, so such objects live on the heap only. One thread.
#pragma once

#include <cstdint>

class CDDECountedObject {
 public:
  CDDECountedObject() = default;
  virtual ~CDDECountedObject() = default;
  CDDECountedObject(const CDDECountedObject&) = delete;
  CDDECountedObject& operator=(const CDDECountedObject&) = delete;

  // Returns the new count.
  int32_t AddRef() { return ++m_nRefCount; }
  // Returns the new count; at 0 the object has been destroyed and must not be touched.
  int32_t Release() {
    int32_t nCount = --m_nRefCount;
    if (nCount == 0) delete this;
    return nCount;
  }
  int32_t RefCount() const { return m_nRefCount; }

 private:
  int32_t m_nRefCount = 0;
};
