// CDataSource: a database object that also owns an ODBC environment of its own, used to list the
// data sources the driver manager knows (user and system). The environment lives as long as the
// object. UI thread only.
#pragma once

#include <string>

#include "common/status.h"
#include "db/dynadatabase.h"

class CDataSource : public CDynaDatabase {
 public:
  // Allocates the environment; when that fails, the listing ends at once.
  CDataSource();
  ~CDataSource() override;

  // The first or next data source as "<name> (<driver description>)": true with strEntry set,
  // false when there are no more (or no environment), an error with the driver manager's text
  // when it fails otherwise. Names are read into 32 bytes, so longer names arrive cut to 31
  // characters; descriptions into 256.
  CResult<bool> GetFirstDataSource(std::string& strEntry);
  CResult<bool> GetNextDataSource(std::string& strEntry);

 private:
  CResult<bool> Fetch(unsigned short nDirection, std::string& strEntry);

  void* m_hEnv = nullptr;
};
