// CLogWriter: puts one log's samples into the curve rows of one database well, the same way
// whichever way the rows came (the update pass asking page after page, the streamed log writing a
// batch per batch time). It holds the rules that touch the well's rows: which ticked curves get a
// row (curves are keyed by mnemonic in the database well, so of a mnemonic ticked twice the first
// keeps it and the others are left out, with a line), the curve rows made with the store's unit and
// null value, how far the well holds the log (the mark checked against the curve blocks: the
// database wins), and the writing of a batch: every curve's samples merged into the end of its
// DIGITS block, the ranges the store replaced written over, what each block holds noted in the
// block memo, the gaps the samples opened found with the curve's null value, and the log mark
// saved only after the database took every curve's samples. Crash points "curve-rows-made",
// "curve-written", "log-written" and "log-marked" mark those moments for the crash tests. Its lines
// are the common text table's.
// What the caller keeps to itself: how rows are gathered into batches, the index unit and the mark
// a batch stands for. Borrows the database, the settings file and the followed well's progress
// (block memo, gap finder, mark), which must outlive it. One thread: the one that runs the pass or
// the stream.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/status.h"
#include "db/xybinary.h"
#include "transfer/importselection.h"
#include "transfer/logdirection.h"
#include "transfer/newgapfinder.h"

class CDynaDatabase;
class CFollowProgress;
class CProfile;

// One curve's new samples of a batch: x in metres, in the order the store sent them.
struct CCurveSamples {
  std::string strMnemonic;
  std::vector<CXYSample> arrSamples;
};

// A stored range the store sent again with other values: what the block holds from dFromMetres to
// dToMetres becomes arrSamples.
struct CReplacedRange {
  std::string strMnemonic;
  double dFromMetres = 0.0;
  double dToMetres = 0.0;
  std::vector<CXYSample> arrSamples;
};

// What one call of CLogWriter::Write is to put into the database, and the mark it stands for.
struct CLogBatch {
  std::vector<CCurveSamples> arrCurves;    // written in this order
  std::vector<CReplacedRange> arrReplaced;  // written after the curves, in this order
  std::optional<double> dMark;              // saved once the database took it all; none: the mark stays
};

// One curve whose samples the database took.
struct CCurveWritten {
  std::string strMnemonic;
  int nSamples = 0;
};

// What a written batch did.
struct CLogBatchWritten {
  std::vector<CCurveWritten> arrCurves;  // the curves the database took, in the batch's order
  int nReplaced = 0;                     // ranges written over: the batch's first nReplaced
  std::vector<std::string> arrLines;     // what the operator should read, in order
  std::vector<CNewGap> arrNewGaps;       // gaps the samples opened, in order
  std::string strFailedCurve;            // the curve whose write failed ("": none)
  bool bDatabaseTookAll = false;         // every curve and range written; the mark was then tried
  bool bMarkSaved = false;
  CStatus status;                        // the failed write, else the mark that could not be saved

  int Samples() const;
  bool Wrote() const { return !arrCurves.empty() || nReplaced > 0; }
};

class CLogWriter {
 public:
  // The value for "no value" of a curve whose store states none, or one that is no number.
  static constexpr double kDefaultNullValue = -999.25;

  // direction: the way the log grows (the gaps are found along it, the held end read from it).
  CLogWriter(CDynaDatabase& database, CProfile& profile, CFollowProgress& progress, std::string strUWI,
             CLogDirection direction)
      : m_database(database), m_profile(profile), m_progress(progress), m_strUWI(std::move(strUWI)),
        m_direction(direction) {}

  // Takes the ticked curves of selection (its log, its curves in tick order, each curve's null
  // value text in mapNullValues). A mnemonic ticked twice would have one curve's samples replace
  // the other's in the well: the first keeps it, every later one is left out and a line in
  // arrLines says so.
  void TakeCurves(const CImportSelection& selection, std::vector<std::string>& arrLines);
  // The curves whose data is asked for: ticked with a uid and not left out, in tick order.
  const std::vector<CCurveRef>& DataCurves() const { return m_arrDataCurves; }
  // The store's null value of a curve as a number (kDefaultNullValue when none is known).
  double NullValueOf(const std::string& strMnemonic) const;

  // Makes the row of every ticked curve not left out (mapUnits: mnemonic -> unit, "" when not
  // given), with its null value; a row that cannot be made or completed is a line. Returns each
  // ticked curve's status, in tick order (OK for those left out).
  std::vector<CStatus> MakeCurveRows(const std::map<std::string, std::string>& mapUnits,
                                     std::vector<std::string>& arrLines);
  // Makes the curve row when it is missing (UNITS, DEPTH_UNITS "m", NULL_VALUE with two decimals),
  // or fills an empty NULL_VALUE of an existing row (five decimals). A null value text that is not
  // a number gives kDefaultNullValue and a line.
  static CStatus MakeCurveRow(CDynaDatabase& database, const std::string& strUWI, const std::string& strMnemonic,
                              const std::string& strUnit, const std::string& strNullValue,
                              std::vector<std::string>& arrLines);

  // Where the log's data must be fetched from so that none of arrCurves misses rows it does not
  // hold: dMark (in strIndexUom, "" taken as metres); -1 when a curve has no row in the well yet;
  // less when every curve's block ends before the mark: the database wins, and a line says so.
  // Read before the rows are made: a row made now, still empty, would hide a curve never written.
  CResult<double> HeldUpTo(const std::vector<CCurveRef>& arrCurves, const std::string& strIndexUom, double dMark,
                           std::vector<std::string>& arrLines);

  // Writes batch: each curve's samples merged into its block (the block's end only, where the
  // database allows), then each replaced range written over; stops at the first write that fails.
  // Once the database took it all, the gaps the samples opened are found and the mark, when the
  // batch carries one, is saved.
  CLogBatchWritten Write(const CLogBatch& batch);

 private:
  CDynaDatabase& m_database;
  CProfile& m_profile;
  CFollowProgress& m_progress;
  std::string m_strUWI;
  CLogDirection m_direction;
  std::string m_strLogUid;
  std::vector<bool> m_arrLeftOut;                     // per ticked curve
  std::vector<CCurveRef> m_arrTicked;                 // in tick order
  std::vector<CCurveRef> m_arrDataCurves;
  std::map<std::string, std::string> m_mapNullValues;  // mnemonic -> the store's text for no value
};
