/*
 * Every System item offers one zero-ended format list: text alone.
 */
#include "dde/ddesystemitem.h"

#include "dde/ddetypes.h"

const uint16_t* CDDESystemItem::FormatList() {
  static const uint16_t kTextOnly[] = {static_cast<uint16_t>(CF_TEXT), 0};
  return kTextOnly;
}
