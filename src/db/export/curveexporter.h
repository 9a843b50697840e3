// CCurveExporter: the export of a database well's curves as LAS 2.0 or CSV, shared by
// quorvel-cli and the Stored Data window. Reads the well's header and the chosen curves through
// the reader, merges them on depth and writes the file through CExportFile (atomically; an
// existing file is replaced only when asked). Borrows the reader. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "db/export/curvetable.h"

class CStoredWellReader;

enum class EExportFormat { Las, Csv };

class CCurveExporter {
 public:
  explicit CCurveExporter(const CStoredWellReader& reader) : m_reader(reader) {}

  // The named curves merged on depth, in the order named (mnemonics compared without regard to
  // case, a repeated name taken once); every curve of the well, by mnemonic, when none is named.
  // Fails when LV_WELL has no such well, naming a curve the well does not have, when the well
  // has no curve at all, or when the curves' depth units differ (one depth column cannot hold
  // both).
  CResult<CCurveTable> Collect(const std::string& strUWI, const std::vector<std::string>& arrMnemonics) const;
  // The file's text for the well.
  CResult<std::string> Text(const std::string& strUWI, const std::vector<std::string>& arrMnemonics,
                            EExportFormat eFormat) const;
  CStatus Export(const std::string& strUWI, const std::vector<std::string>& arrMnemonics, EExportFormat eFormat,
                 const std::string& strPath, bool bOverwrite) const;

 private:
  const CStoredWellReader& m_reader;
};
