// CCliDatabaseLogin: the database login of every quorvel-cli command that opens a database: the
// user from --db-user, else QUORVEL_DB_USER, else "lithovar" (the Connect Database dialog's
// default), and the password from QUORVEL_DB_PASSWORD or a prompt without echo, read once. Sync keeps the password for the life of the process, because it opens
// the database again after the connection was lost; it is overwritten when the object ends.
// OpenCliDatabase opens a data source as the Connect Database dialog does. The program's one
// thread.
#pragma once

#include <memory>
#include <string>

#include "common/status.h"

class CCliContext;
class CDynaDatabase;
class CProfile;

class CCliDatabaseLogin {
 public:
  static CCliDatabaseLogin Read(const CCliContext& context);
  ~CCliDatabaseLogin();
  CCliDatabaseLogin(CCliDatabaseLogin&&) = default;
  CCliDatabaseLogin(const CCliDatabaseLogin&) = delete;
  CCliDatabaseLogin& operator=(const CCliDatabaseLogin&) = delete;

  const std::string& User() const { return m_strUser; }

 private:
  CCliDatabaseLogin() = default;
  friend CResult<std::unique_ptr<CDynaDatabase>> OpenCliDatabase(const CProfile& profile, const std::string& strSource,
                                                                  const CCliDatabaseLogin& login);
  std::string m_strUser;
  std::string m_strPassword;
};

// The open connection to the source strSource names: its name, or its whole entry as
// "quorvel-cli dsn" prints it ("Lithovar Demo (SQLite3)"). Fails with the driver's reason under
// the operator's text ("data source Nope: ..."), or "the driver refused the connection".
CResult<std::unique_ptr<CDynaDatabase>> OpenCliDatabase(const CProfile& profile, const std::string& strSource,
                                                         const CCliDatabaseLogin& login);
