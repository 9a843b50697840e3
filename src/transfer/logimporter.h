// CLogImporter: one update pass of the log import. It asks the store for the header of every
// ticked curve (unit, null value, index range) and the log's (direction, null value, index range),
// makes sure each curve has its row in the curve table, and when the store's end index lies beyond
// the log's mark asks for the rows from a little behind the mark, again and again from the last
// index received while the store caps its answers. A log that grows upward (direction
// "decreasing") is followed and paged the other way (CLogDirection). Values are placed by the
// answer's own column list and depths are stored in metres. Answers are written as they arrive,
// in batches of at most a million samples or three seconds, each handed to the log's writer
// (CLogWriter: the curve rows, each curve's new samples merged into the end of its DIGITS block,
// the new gaps, the log mark moved only after the database took every curve's samples): a long
// first pass holds at most a batch in memory, and a pass cut short keeps what it wrote. The log
// mark and the lag are the followed well's progress (CFollowProgress); the mark ("maxLog", in the
// store's unit) is the last index written. Between pages it asks the pass's stop check and tells its progress
// (CPassHooks). Nothing is shown: what happened comes back as a report. Borrows the store, the
// database and the settings, which must outlive it. One thread: the one that runs the pass.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "db/xybinary.h"
#include "transfer/importselection.h"
#include "transfer/logdirection.h"
#include "transfer/newgapfinder.h"
#include "transfer/passprogress.h"

class CDynaDatabase;
class CFollowProgress;
class CLogDataAnswer;
class CLogWriter;
struct CLogBatchWritten;
struct CLogHeaders;
struct CLogRows;
class CProfile;
class CStoreQuery;

struct CCurveImportResult {
  std::string strMnemonic;
  int nSamplesWritten = 0;
  CStatus status;  // why its row could not be made or its samples not written
};

struct CLogImportReport {
  int nRequests = 0;       // GetFromStore requests sent (headers and data)
  int nRowsReceived = 0;   // data rows with a numeric index (repeated boundary rows not counted)
  int nRowsSkipped = 0;    // data rows whose index was not a number
  std::string strIndexUnit;  // the index unit the store gave ("" when no data was asked for)
  std::vector<CCurveImportResult> arrCurves;  // in tick order
  std::vector<std::string> arrLines;          // what the operator should read, in order
  std::vector<CNewGap> arrNewGaps;            // gaps the samples written opened, in order
  CStatus status;          // what ended the pass early (store, unit, database, settings)
  bool bMarkMoved = false;
  bool bStoppedOnRequest = false;  // the stop check ended the rows between two pages

  bool AllOk() const;
};

class CLogImporter {
 public:
  // Stores cap the rows of one answer; asking again ends after this many answers in one pass.
  static constexpr int kMaxDataRequests = 100000;

  CLogImporter(CStoreQuery& store, CDynaDatabase& database, CProfile& profile)
      : m_store(store), m_database(database), m_profile(profile) {}

  // The stop check asked before every answer after the first, and the progress told after every
  // page written; none by default.
  void SetHooks(CPassHooks hooks) { m_hooks = std::move(hooks); }

  // One pass over the ticked curves of selection.strLogUid into the curve rows of database well
  // strUWI, from the log mark of progress (the store's index unit) less its lag; the mark moves
  // only to the last index written, and is then written as "maxLog".
  CLogImportReport ImportLogCurves(const CImportSelection& selection, const std::string& strUWI,
                                   CFollowProgress& progress);

  // Reads the log header of selection and sets each curve's strNullValue from it (the curve's own,
  // else the log's), one request per ticked curve as a pass asks them. Fails when the store does
  // not answer; nothing is written.
  static CStatus ReadNullValues(CStoreQuery& store, CImportSelection& selection);

  // The start index of a data request from dFrom (the mark, or where a curve's block ends) less the
  // lag: a whole number at or below it, so no row between it and dFrom is left out; a lag reaching
  // past 0 starts at 0, and a start at or below 0 is taken as it is ("-1": everything).
  static std::string StartIndex(double dFrom, double dLag);

 private:
  // The header of every ticked curve (unit, null value, end index), one request each.
  static CStatus ReadHeaders(CStoreQuery& store, const CImportSelection& selection, CLogHeaders& headers,
                             CLogImportReport& report);
  // The data rows from strStart (none: from the log's start) to the end index (none known: as far
  // as the store answers), asked again while a capped answer leaves rows out; each answer that
  // brings new rows is handed to writePage, which empties the samples it wrote.
  CStatus FetchRows(const CImportSelection& selection, const std::vector<CCurveRef>& arrDataCurves,
                    const CLogHeaders& headers, std::optional<std::string> strStart, CLogRows& rows,
                    const std::function<CStatus(CLogRows&)>& writePage, CLogImportReport& report);
  // Metres per index unit, decided by the first answer (its unit, else the header's, else metres,
  // said); fails for a unit that cannot be converted.
  static CResult<double> IndexFactor(const CImportSelection& selection, const std::vector<CCurveRef>& arrDataCurves,
                                     const CLogHeaders& headers, const CLogDataAnswer& data, CLogImportReport& report);
  // Takes an answer's rows beyond the last one taken, along the log's direction; false when it
  // brought none.
  static bool TakeRows(const CLogDataAnswer& data, double dFactor, CLogDirection direction, CLogRows& rows,
                       CLogImportReport& report);
  // Makes every ticked curve's row but those left out, reporting the ones that could not be made.
  static void MakeCurveRows(CLogWriter& writer, const std::map<std::string, std::string>& mapUnits,
                            CLogImportReport& report);
  // Takes what a written batch did into the report: samples per curve, the failed curve, lines, gaps.
  static void TakeWritten(const CLogBatchWritten& written, CLogImportReport& report);

  CStoreQuery& m_store;
  CDynaDatabase& m_database;
  CProfile& m_profile;
  CPassHooks m_hooks;
};
