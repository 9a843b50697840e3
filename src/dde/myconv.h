// CMyConv: the conversation with the companion application; a plain CDDEConv. Lives for one
// refresh notice; reference counted like every conversation. One thread.
#pragma once

#include "dde/ddeconv.h"

class CMyConv : public CDDEConv {
 public:
  using CDDEConv::CDDEConv;
};
