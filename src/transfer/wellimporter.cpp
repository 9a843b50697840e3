#include "transfer/wellimporter.h"

#include <optional>

#include "common/texts.h"
#include "common/textutil.h"
#include "db/wellset.h"
#include "transfer/storequery.h"
#include "witsml/queryescape.h"
#include "witsml/storetimestamp.h"
#include "witsml/wellobj.h"

CWellStepReport CWellImporter::LookUpWell(const CImportSelection& selection, const CWellObj& well,
                                          const std::string& strUWI) {
  CWellStepReport report;
  // The database well must exist whether or not a rig is ticked: rows written under a UWI the
  // well table does not hold belong to no well, and their marks would hide them from the real one.
  CWellSet set;
  set.m_pDatabase = &m_database;
  set.FilterByUWI(strUWI);
  CStatus status = set.Open();
  if (!status.IsOk()) {
    report.status = status;
    return report;
  }
  if (set.IsEOF()) {
    report.bStopPass = true;
    report.arrLines.push_back(kText::kWellNotFoundPrefix + strUWI + kText::kWellNotFoundSuffix);
    return report;
  }
  // The header fields are copied only when a rig is ticked.
  if (selection.strRigUid.empty()) return report;
  if (status = set.Edit(); !status.IsOk()) {
    report.status = status;
    return report;
  }
  set.m_strCountry = well.country;
  set.m_strProvinceState = well.state;
  set.m_strOperator = well.operator_;
  set.m_strWellStatus = well.statusWell;
  set.m_strSurfaceLocation = well.wellLocation;
  // An absent or unreadable spud date leaves the column as it is: no undefined date is written.
  if (std::optional<CStoreTimestamp> spud = ParseStoreDateTime(well.dTimSpud)) {
    set.m_tsSpudDate = CDbTimestamp{spud->nYear, spud->nMonth, spud->nDay, spud->nHour, spud->nMinute, spud->nSecond, 0};
    set.SetFieldNull(&set.m_tsSpudDate, false);
    set.SetFieldDirty(&set.m_tsSpudDate, true);
  }
  report.status = set.Update();
  return report;
}

CWellStepReport CWellImporter::ImportWellbore(const CImportSelection& selection, const std::string& strUWI) {
  (void)strUWI;  // the wellbore is asked for and walked; nothing of it is kept in the well row
  CWellStepReport report;
  ++report.nRequests;
  CResult<CQueryAnswer> answer = m_store.GetFromStore(
      "wellbore",
      "<wellbores><wellbore uid='" + XmlEscapeValue(selection.strWellboreUid) + "' uidWell='" +
          XmlEscapeValue(selection.strWellUid) + "' ></wellbore></wellbores>",
      EReturnElements::All);
  if (!answer.IsOk()) report.status = answer.Status();
  return report;
}

CWellStepReport CWellImporter::ImportRig(const CImportSelection& selection, const std::string& strUWI) {
  CWellStepReport report;
  ++report.nRequests;
  CResult<CQueryAnswer> answer = m_store.GetFromStore(
      "rig",
      "<rigs><rig uidWellbore='" + XmlEscapeValue(selection.strWellboreUid) + "' uidWell='" +
          XmlEscapeValue(selection.strWellUid) + "' uid='" + XmlEscapeValue(selection.strRigUid) + "' ></rig></rigs>",
      EReturnElements::All);
  if (!answer.IsOk()) {
    report.status = answer.Status();
    return report;
  }
  CResult<CNodeList> elements = answer.Value().document.SelectNodes("//rigs/rig/*");
  if (!elements.IsOk()) {
    report.status = elements.Status();
    return report;
  }
  std::optional<std::string> strOwner;
  for (pugi::xml_node element : elements.Value())
    if (EqualsNoCase(LocalName(element.name()), "owner")) strOwner = GetNodeText(element);

  CWellSet set;
  set.m_pDatabase = &m_database;
  set.FilterByUWI(strUWI);
  CStatus status = set.Open();
  if (!status.IsOk() || set.IsEOF()) {
    report.status = status;
    return report;
  }
  if (!strOwner) return report;
  if (status = set.Edit(); status.IsOk()) {
    set.m_strAgent = *strOwner;
    status = set.Update();
  }
  report.status = status;
  return report;
}
