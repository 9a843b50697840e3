// CWellImporter: the three steps that open every update pass and tie the store well to its
// database well, found by the UWI the operator chose (never by the store's own identifiers):
// LookUpWell copies the store well's header into the well row when a rig is ticked, and stops the
// pass when that row is missing; ImportWellbore asks for the ticked wellbore; ImportRig copies the
// rig's owner into the well's AGENT. Nothing is shown: each step returns what happened. Borrows
// the store and the database, which must outlive it. One thread: the one that runs the pass.
#pragma once

#include <string>
#include <vector>

#include "common/status.h"
#include "transfer/importselection.h"

class CDynaDatabase;
class CStoreQuery;
class CWellObj;

struct CWellStepReport {
  bool bStopPass = false;  // the database well is missing: nothing more of the pass may run
  int nRequests = 0;
  std::vector<std::string> arrLines;  // what the operator should read ("Well X not found")
  CStatus status;  // a store or database failure of this step; the pass goes on
};

class CWellImporter {
 public:
  CWellImporter(CStoreQuery& store, CDynaDatabase& database) : m_store(store), m_database(database) {}

  // Without a ticked rig nothing is consulted. Otherwise the well row of strUWI gets COUNTRY,
  // PROVINCE_STATE, OPERATOR, WELL_STATUS and SURFACE_LOCATION as the store well has them, and
  // SPUD_DATE when its dTimSpud reads as a date (else the column stays as it is); a missing row
  // stops the pass with "Well " + UWI + " not found".
  CWellStepReport LookUpWell(const CImportSelection& selection, const CWellObj& well, const std::string& strUWI);
  // Asks for the ticked wellbore; nothing of it is stored.
  CWellStepReport ImportWellbore(const CImportSelection& selection, const std::string& strUWI);
  // Asks for the ticked rig (also with no rig ticked, then with an empty uid) and sets AGENT of the
  // well row to the rig's owner, the last one when the answer holds several rigs.
  CWellStepReport ImportRig(const CImportSelection& selection, const std::string& strUWI);

 private:
  CStoreQuery& m_store;
  CDynaDatabase& m_database;
};
