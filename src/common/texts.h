// The system's fixed texts shown to the operator: captions and messages, kept in one place so
// the windows, the command-line front end and the tests use the same words.
#pragma once

namespace kText {

inline constexpr char kAppTitle[] = "Quorvel";

// Store connection.
inline constexpr char kCannotFindVersion[] = "Cannot find WITSML Version";
inline constexpr char kUnsupportedVersion[] = "Unsupported WITSML version: ";
inline constexpr char kHttpErrorCaption[] = "HTTP file error";

// Field validation of the main window.
inline constexpr char kEnterInteger[] = "Enter an integer.";
inline constexpr char kEnterNumber[] = "Enter a number.";
inline constexpr char kEnterIntegerBetween[] = "Enter an integer between %1 and %2.";
inline constexpr char kEnterNumberAtLeast[] = "Enter a number not less than %1.";

// Connect Database dialog (the driver's own text follows kDbConnectFailed).
inline constexpr char kDbInputMissing[] = "Select a database and enter your user ID and password.";
inline constexpr char kDbConnectRefused[] =
    "The database did not accept the connection and gave no reason. Check the data source and try again.";
inline constexpr char kDbConnectFailed[] = "Could not connect to the database:\n";
inline constexpr char kDbHelpTopic[] = "::/Chapter One-File Menu.htm#a>Tarmisk Help";

// Help.
inline constexpr char kHelpMissing[] = "The help file could not be found:\n";
inline constexpr char kHelpNotOpened[] = "No program could be started to show the help file:\n";

// Companion link.
inline constexpr char kDdeInitFailed[] = "Failed to initialize DDE client";

// Start-up.
inline constexpr char kDbConnectFailedAtStart[] = "Failed to connect to database.";

// Data selection tree (the misspelt "cuve" is the system's own text).
inline constexpr char kWellboreRequired[] = "Wellbore required";
inline constexpr char kLogParentRequired[] = "Log parent object required for cuve data";
// A well without a uid: the store is asked for a well's data, and its marks, lock and settings
// are kept, by its uid alone.
inline constexpr char kWellCannotBeFollowed[] = "The store well has no uid; it cannot be followed.";
inline constexpr char kWellUidNoSection[] =
    "The settings of this well cannot be kept, because its uid cannot name a section of the settings file:\n";

// Update pass.
inline constexpr char kUpdateNeedsDatabase[] =
    "The update needs an open database connection and the settings file; neither may be missing.";

// Stored Data window.
inline constexpr char kNoDatabase[] = "The stored data can only be shown with an open database connection.";

// Select Well dialog.
inline constexpr char kSelectWellCaption[] = "Select Well ";
inline constexpr char kPleaseSelectWell[] = "Please select a Well";
inline constexpr char kOpenWellErrorCaption[] = "Open Well Error";
inline constexpr char kUwiDoesNotExist[] = "That UWI does not exist";
inline constexpr char kOldUwiCaption[] = "Old UWI - removed";
inline constexpr char kDbErrorCaption[] = "DB Error";
inline constexpr char kRecentWellsNotSaved[] = "The recent wells could not be saved in the settings file:\n";
inline constexpr char kDatabaseChoiceNotSaved[] = "The database choice could not be saved in the settings file:\n";

// Well lookup (the database well of the chosen UWI is missing; the pass stops).
inline constexpr char kWellNotFoundPrefix[] = "Well ";
inline constexpr char kWellNotFoundSuffix[] = " not found";

// Log import report lines (%1, %2: filled in by the importer).
inline constexpr char kLogNullValueNotNumber[] = "The null value \"%2\" of curve %1 is not a number; -999.25 is used.";
inline constexpr char kLogIndexUnitUnknown[] =
    "Log %1 is indexed in \"%2\", which cannot be converted to metres; nothing was written for it.";
inline constexpr char kLogIndexUnitMissing[] = "Log %1 names no unit for its index; its depths are taken as metres.";
inline constexpr char kLogRowsSkipped[] = "%2 data rows of log %1 had no numeric index and were skipped.";
inline constexpr char kLogValuesSkipped[] = "%2 values of log %1 were not numbers and were skipped.";
inline constexpr char kLogCurveNotInAnswer[] = "Curve %1 is not in the store's answer; it received no samples.";
inline constexpr char kLogCurveRowMissing[] = "Curve %1 has no row in the database; the samples were not written.";
inline constexpr char kLogSamplesNotWritten[] =
    "The samples of curve %1 could not be written; they will be fetched again on the next pass: %2";
inline constexpr char kLogMnemonicTwice[] =
    "Curve %1 (uid %2) has the mnemonic of curve uid %3 of the same log; it was left out, so that one curve's "
    "samples never replace another's in the database well.";
inline constexpr char kLogNewGap[] = "New gap in curve %1: no values from %2 m to %3 m.";
inline constexpr char kLogCurvesHoldLess[] =
    "The curves of log %1 hold samples only up to %2 in the database well; this pass fetches the log from there, not "
    "from the mark %3.";
inline constexpr char kLogCurveHoldsNothing[] =
    "Curve %1 has never been written into the database well; this pass fetches the log from its start, not from "
    "the mark %2.";
inline constexpr char kLogNoIndexRange[] =
    "Neither log %1 nor its ticked curves give an index range; its rows were asked for as far as the store answers.";
inline constexpr char kLogAnswersStopShort[] =
    "The store's answers for log %1 stop at %2, short of its end index %3, and bring nothing further when asked "
    "again; the rest is asked for on the next pass.";
inline constexpr char kLogCurveRowNotMade[] = "The row of curve %1 could not be made or completed: %2";
inline constexpr char kLogRangeReplaced[] = "curve %1: the store replaced %2-%3 %4 (%5 samples written over it)";
inline constexpr char kLogMarkNotSaved[] = "The mark of log %1 could not be saved in the settings file: %2";

// Trajectory import report lines (%1, %2, %3: filled in by the importer).
inline constexpr char kTrajectoryHoldsLess[] =
    "Trajectory %1 holds stations only up to %2 in the database well; this pass fetches it from there, not from the mark %3.";
inline constexpr char kTrajectoryHoldsNothing[] =
    "Trajectory %1 holds no stations in the database well; this pass fetches it from its start, not from the mark %2.";
inline constexpr char kTrajectoryUnitUnknown[] =
    "its %1 is given in \"%2\", which cannot be converted to %3; nothing was written for it";

// Update cycle.
inline constexpr char kStart[] = "Start";
inline constexpr char kStop[] = "Stop";
// Stop during a pass: the pass ends at its next page, and the button says so until then.
inline constexpr char kStopping[] = "Stopping...";
inline constexpr char kStatePassRunning[] = "pass running";
inline constexpr char kStateStreaming[] = "streaming";
inline constexpr char kStreamDatabaseFailed[] =
    "The second database connection for the live-data stream could not be opened; the log will be polled: ";
inline constexpr char kStreamNeedsRestart[] =
    "the live-data endpoint was set after the program started; start it again to stream";
inline constexpr char kWaitForPass[] =
    "An update pass is using the store and the database. Try again when it has ended (see the status line).";
inline constexpr char kNoWellSelected[] = "No Well Selected";
inline constexpr char kConfirmCloseWhileRunning[] =
    "A transfer is running. Stop it and close Quorvel?";
inline constexpr char kStateStopped[] = "Stopped";
inline constexpr char kStateRunning[] = "Running";
inline constexpr char kTransferLogNotWritten[] = "The transfer log file could not be written: ";

// Selection file.
inline constexpr char kSaveSelectionTitle[] = "Save WIT Settings File";
inline constexpr char kOpenSelectionTitle[] = "Open WIT Settings File";
inline constexpr char kSelectionFilter[] = "WIT Settings files (*.wst)";
inline constexpr char kSelectionNotSaved[] = "The selection could not be saved:\n";
inline constexpr char kSelectionNotLoaded[] = "The selection could not be loaded:\n";
inline constexpr char kSelectionPartlyLoaded[] = "The selection was loaded without these entries:\n";

// Messages window.
inline constexpr char kMessagesNotRead[] = "The store's messages could not be read:\n";

}  // namespace kText
