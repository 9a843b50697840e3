// CSettingsFileLocation: where the settings file LITHOVAR32.INI is, for the window program and
// quorvel-cli alike. In this order: a path the operator gave (--ini), the environment variable
// QUORVEL_INI, the file beside the program, and, when the program's folder takes no new file from
// this user (an installation under /usr/local/bin, say) and holds no settings file this user may
// write, the user's configuration folder: $XDG_CONFIG_HOME/quorvel/LITHOVAR32.INI (else
// ~/.config/quorvel/...). The companion application must be pointed at the same file. Plain
// functions of the environment and the file system; any thread.
#pragma once

#include <string>
#include <utility>

class CSettingsFileLocation {
 public:
  static constexpr char kEnvironmentName[] = "QUORVEL_INI";
  static constexpr char kFileName[] = "LITHOVAR32.INI";

  enum class ESource { Given, Environment, BesideProgram, ConfigFolder };

  // strGiven: the operator's path, empty when none. strBesideProgram: the file's path beside the
  // program, as the program composes it. For ConfigFolder the folder is created (mode 0700) so
  // the first write can create the file; when that fails, the write reports it.
  static CSettingsFileLocation Choose(const std::string& strGiven, const std::string& strBesideProgram);

  const std::string& Path() const { return m_strPath; }
  ESource Source() const { return m_eSource; }

 private:
  CSettingsFileLocation(std::string strPath, ESource eSource) : m_strPath(std::move(strPath)), m_eSource(eSource) {}

  std::string m_strPath;
  ESource m_eSource;
};
