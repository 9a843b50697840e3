/*
 * The library's status reports are ignored, format and arguments alike.
 */
#include "dde/myclient.h"

void CMyClient::ReportStatus(const char*, ...) {}
