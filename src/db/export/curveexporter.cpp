/*
 * Turns a stored well's curves into export text and then a file. Collect checks that the well
 * exists, maps the wanted mnemonics to stored ones, reads each curve and merges them into a
 * CCurveTable. Text passes that table to the CSV or LAS writer. Export writes Text's result
 * through CExportFile. Each step returns the first failing status unchanged, so nothing is written
 * when any read fails.
 */
#include "db/export/curveexporter.h"

#include "common/textutil.h"
#include "db/export/csvwriter.h"
#include "db/export/exportfile.h"
#include "db/export/laswriter.h"
#include "db/stored/storedwellreader.h"

CResult<CCurveTable> CCurveExporter::Collect(const std::string& strUWI,
                                             const std::vector<std::string>& arrMnemonics) const {
  // A mistyped UWI is named as such, not as a well without curves.
  CResult<bool> known = m_reader.HasWell(strUWI);
  if (!known.IsOk()) return known.Status();
  if (!known.Value()) return CStatus::Error("export", "no such well " + strUWI);
  CResult<std::vector<CStoredCurveInfo>> listed = m_reader.ListCurves(strUWI);
  if (!listed.IsOk()) return listed.Status();
  const std::vector<CStoredCurveInfo>& arrStored = listed.Value();
  std::vector<std::string> arrIDs;  // the stored IDs, in export order
  if (arrMnemonics.empty()) {
    for (const CStoredCurveInfo& info : arrStored) arrIDs.push_back(info.strMnemonic);
  } else {
    for (const std::string& strWanted : arrMnemonics) {
      const CStoredCurveInfo* pFound = nullptr;
      // The scan runs to the end of the list, so when two stored mnemonics differ only in case,
      // the one listed later is taken.
      for (const CStoredCurveInfo& info : arrStored)
        if (EqualsNoCase(info.strMnemonic, strWanted)) pFound = &info;
      if (pFound == nullptr) return CStatus::Error("export", "well " + strUWI + " has no curve " + strWanted);
      bool bTwice = false;
      // The test compares exactly against the stored mnemonic, so asking for "gr" and "GR"
      // resolves both to one stored curve, which is exported once.
      for (const std::string& strID : arrIDs) bTwice = bTwice || strID == pFound->strMnemonic;
      if (!bTwice) arrIDs.push_back(pFound->strMnemonic);
    }
  }
  if (arrIDs.empty()) return CStatus::Error("export", "well " + strUWI + " has no curves");

  std::vector<CStoredCurve> arrCurves;
  for (const std::string& strID : arrIDs) {
    CResult<CStoredCurve> curve = m_reader.ReadCurve(strUWI, strID);
    if (!curve.IsOk()) return curve.Status();
    // Each curve's depth units are checked against the first curve read, ignoring case: "M" and
    // "m" pass, while "M" and "FT" fail.
    if (!arrCurves.empty() && !EqualsNoCase(curve.Value().info.strDepthUnits, arrCurves.front().info.strDepthUnits))
      return CStatus::Error("export", "curves " + arrCurves.front().info.strMnemonic + " and " + strID +
                                          " have different depth units (" + arrCurves.front().info.strDepthUnits +
                                          ", " + curve.Value().info.strDepthUnits + ")");
    arrCurves.push_back(std::move(curve).Value());
  }
  return CCurveTable::Merge(arrCurves);
}

CResult<std::string> CCurveExporter::Text(const std::string& strUWI, const std::vector<std::string>& arrMnemonics,
                                          EExportFormat eFormat) const {
  CResult<CCurveTable> table = Collect(strUWI, arrMnemonics);
  if (!table.IsOk()) return table.Status();
  if (eFormat == EExportFormat::Csv) return CCsvWriter::Text(table.Value());
  // Only LAS needs the well header, so a CSV export never reads it.
  CResult<CStoredWellHeader> header = m_reader.ReadWellHeader(strUWI);
  if (!header.IsOk()) return header.Status();
  return CLasWriter::Text(header.Value(), table.Value());
}

CStatus CCurveExporter::Export(const std::string& strUWI, const std::vector<std::string>& arrMnemonics,
                               EExportFormat eFormat, const std::string& strPath, bool bOverwrite) const {
  CResult<std::string> text = Text(strUWI, arrMnemonics, eFormat);
  if (!text.IsOk()) return text.Status();
  return CExportFile::Write(strPath, text.Value(), bOverwrite);
}
