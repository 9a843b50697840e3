// CDDESystemItem: base of the items of the System topic, which are offered in the text format
// only. One thread.
#pragma once

#include "dde/ddeitem.h"

class CDDESystemItem : public CDDEItem {
 public:
  const uint16_t* FormatList() override;
};
