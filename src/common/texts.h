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
inline constexpr char kWellUidNoSection[] =
    "The settings of this well cannot be kept, because its uid cannot name a section of the settings file:\n";

// Select Well dialog.
inline constexpr char kSelectWellCaption[] = "Select Well ";
inline constexpr char kPleaseSelectWell[] = "Please select a Well";
inline constexpr char kOpenWellErrorCaption[] = "Open Well Error";
inline constexpr char kUwiDoesNotExist[] = "That UWI does not exist";
inline constexpr char kOldUwiCaption[] = "Old UWI - removed";
inline constexpr char kDbErrorCaption[] = "DB Error";
inline constexpr char kRecentWellsNotSaved[] = "The recent wells could not be saved in the settings file:\n";
inline constexpr char kDatabaseChoiceNotSaved[] = "The database choice could not be saved in the settings file:\n";

}  // namespace kText
