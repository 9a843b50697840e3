/*
 * Defines the abstract store query's defaulted destructor out of line.
 */
#include "witsml/import/storequery.h"

CStoreQuery::~CStoreQuery() = default;
