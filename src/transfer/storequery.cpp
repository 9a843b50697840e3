/*
 * Defines the out-of-line virtual destructor of the store query interface.
 */
#include "transfer/storequery.h"

CStoreQuery::~CStoreQuery() = default;
