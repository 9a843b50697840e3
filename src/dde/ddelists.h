// CDDEPtrList: the lists of items, topics and conversations the DDE classes keep. They hold
// plain pointers and never own their entries: clearing or destroying a list leaves the objects
// alone. One thread.
#pragma once

#include <algorithm>
#include <vector>

class CDDEItem;
class CDDETopic;
class CDDEConv;

template <class T>
class CDDEPtrList {
 public:
  using const_iterator = typename std::vector<T*>::const_iterator;

  void AddTail(T* pEntry) { m_arrEntries.push_back(pEntry); }
  bool Contains(const T* pEntry) const {
    return std::find(m_arrEntries.begin(), m_arrEntries.end(), pEntry) != m_arrEntries.end();
  }
  // Takes the first occurrence out; false when the entry is not in the list.
  bool Remove(const T* pEntry) {
    auto it = std::find(m_arrEntries.begin(), m_arrEntries.end(), pEntry);
    if (it == m_arrEntries.end()) return false;
    m_arrEntries.erase(it);
    return true;
  }
  void RemoveAll() { m_arrEntries.clear(); }
  size_t GetCount() const { return m_arrEntries.size(); }
  bool IsEmpty() const { return m_arrEntries.empty(); }
  const std::vector<T*>& Entries() const { return m_arrEntries; }
  const_iterator begin() const { return m_arrEntries.begin(); }
  const_iterator end() const { return m_arrEntries.end(); }

 private:
  std::vector<T*> m_arrEntries;
};

using CDDEItemList = CDDEPtrList<CDDEItem>;
using CDDETopicList = CDDEPtrList<CDDETopic>;
using CDDEConvList = CDDEPtrList<CDDEConv>;
