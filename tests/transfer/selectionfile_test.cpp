// Selection files: which ticks are saved (first wellbore only, the last ticked rig, trajectory and
// log, curves of ticked logs by the start of their text), key-by-key update of an existing file,
// loading by the saved uids exactly (never an item whose uid merely starts with or contains the
// saved one) with every entry that matches nothing reported, the extension a save adds, and files
// that cannot be written or read coming back as failures with the reason.
#include "transfer/selectionfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "childrun.h"
#include "tempdir.h"
#include "witsml/datatreenode.h"

namespace {

// Only kind, text and uid are set here; MakeTree assigns every node's tick afterwards by walking
// the finished tree.
CDataTreeNode Item(EDataKind eKind, std::string strText, std::string strUid) {
  CDataTreeNode node;
  node.eKind = eKind;
  node.strText = std::move(strText);
  node.strUid = std::move(strUid);
  return node;
}

// A well whose first wellbore has rigs, trajectories and logs whose uids start with another's
// (r1/r1x, t1/t10, L1/L10, curves GR/GR2 and GR in two logs), a rig whose uid holds a blank, and
// a second wellbore that never takes part. Texts are unique, so a case names its ticks by text.
CDataTreeNode MakeTree(const std::set<std::string>& setTicked) {
  // The first wellbore lists r1 before r1x, t1 before t10 and L10 before L1. So a lookup that
  // takes the first uid starting with the saved one would land on the wrong item, and the
  // exact-match load cases would fail.
  CDataTreeNode well = Item(EDataKind::Well, "Alpha", "w");
  CDataTreeNode& bore = well.AddChild(Item(EDataKind::Wellbore, "wellbore--uid:b1", "b1"));
  bore.AddChild(Item(EDataKind::Rig, "rig--uid:r1", "r1"));
  bore.AddChild(Item(EDataKind::Rig, "rig--uid:r1x", "r1x"));
  bore.AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t1", "t1"));
  bore.AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t2", "t2"));
  bore.AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t10", "t10"));
  bore.AddChild(Item(EDataKind::Rig, "rig--uid:r x", "r x"));
  // L10's only curve has the same text before the dashes as L1's GR. Loading "LOG=L1" with
  // "CURVE1=GR--" must tick the curve under L1 and leave L10's alone.
  CDataTreeNode& log10 = bore.AddChild(Item(EDataKind::Log, "log--uid:L10", "L10"));
  log10.AddChild(Item(EDataKind::Curve, "GR-- Gamma Ray: uid:GR10", "GR10"));
  CDataTreeNode& log1 = bore.AddChild(Item(EDataKind::Log, "log--uid:L1", "L1"));
  log1.AddChild(Item(EDataKind::Curve, "GR-- Gamma Ray: uid:GR", "GR"));
  log1.AddChild(Item(EDataKind::Curve, "GR2-- Gamma Ray 2: uid:GR2", "GR2"));
  // The chained call works because AddChild returns the added child, so L2 gets its single ROP
  // curve in one statement.
  bore.AddChild(Item(EDataKind::Log, "log--uid:L2", "L2")).AddChild(Item(EDataKind::Curve, "ROP-- : uid:ROP", "ROP"));
  // The second wellbore's trajectory t9 shows up only in ticks: no save case writes it, and the
  // first load case expects it to keep its tick.
  well.AddChild(Item(EDataKind::Wellbore, "wellbore--uid:b2", "b2"))
      .AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t9", "t9"));
  // A lambda cannot name itself, so it receives itself as the first argument to recurse. Every
  // node is set, not only the listed ones, and a listed text that matches no node ticks nothing.
  auto tick = [&](auto& self, CDataTreeNode& node) -> void {
    node.bTicked = setTicked.count(node.strText) > 0;
    for (CDataTreeNode& child : node.arrChildren) self(self, child);
  };
  tick(tick, well);
  return well;
}

// Gathers ticked texts depth-first. merge moves the child's elements out of its temporary set, and
// since texts are unique no entry collapses into another.
std::set<std::string> Ticked(const CDataTreeNode& node) {
  std::set<std::string> setTicked;
  if (node.bTicked) setTicked.insert(node.strText);
  for (const CDataTreeNode& child : node.arrChildren) setTicked.merge(Ticked(child));
  return setTicked;
}

// The file's lines without the section header and blank lines.
std::vector<std::string> KeyLines(const std::string& strPath) {
  // Comparisons then cover only the key lines, in file order, so a case also checks the order of
  // the keys.
  std::vector<std::string> arrLines;
  std::istringstream in(ReadWholeFile(strPath));
  for (std::string strLine; std::getline(in, strLine);) {
    // A trailing carriage return is dropped so a file written with CRLF line ends still compares
    // equal to the expected keys.
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (!strLine.empty() && strLine.front() != '[') arrLines.push_back(strLine);
  }
  return arrLines;
}

// One save case: the texts to tick, and the key lines the file must then hold.
struct CSaveCase {
  const char* szName;
  std::set<std::string> setTicked;
  std::vector<std::string> arrKeyLines;  // empty: nothing written
};

TEST(SelectionFileTest, SaveWritesTheLastTickedOfEachKindInTableOrder) {
  // A curve is written by its text up to and including the dashes. For example, "GR2-- Gamma Ray
  // 2: uid:GR2" becomes "CURVE1=GR2--". LOGCNT counts the ticked curves under every ticked log,
  // while LOG holds only the lower log: L1 and L2 ticked with three curves gives "LOG=L2" and
  // "LOGCNT=3".
  const CSaveCase arrCases[] = {
      {"wellbore only", {"wellbore--uid:b1"}, {"WB=b1"}},
      {"two trajectories: the lower one",
       {"wellbore--uid:b1", "trajectory--uid:t1", "trajectory--uid:t2"},
       {"WB=b1", "TRAJ=t2"}},
      {"every kind",
       {"wellbore--uid:b1", "rig--uid:r1", "trajectory--uid:t1", "log--uid:L1", "GR2-- Gamma Ray 2: uid:GR2"},
       {"WB=b1", "RIG=r1", "TRAJ=t1", "LOG=L1", "LOGCNT=1", "CURVE1=GR2--"}},
      {"curves under an unticked log are not saved",
       {"wellbore--uid:b1", "GR-- Gamma Ray: uid:GR", "log--uid:L2", "ROP-- : uid:ROP"},
       {"WB=b1", "LOG=L2", "LOGCNT=1", "CURVE1=ROP--"}},
      {"two ticked logs: all curves, the lower log",
       {"wellbore--uid:b1", "log--uid:L1", "GR-- Gamma Ray: uid:GR", "GR2-- Gamma Ray 2: uid:GR2", "log--uid:L2",
        "ROP-- : uid:ROP"},
       {"WB=b1", "LOG=L2", "LOGCNT=3", "CURVE1=GR--", "CURVE2=GR2--", "CURVE3=ROP--"}},
      {"ticked log without ticked curves", {"wellbore--uid:b1", "log--uid:L1"}, {"WB=b1", "LOG=L1", "LOGCNT=0"}},
      {"unticked first wellbore: nothing", {"trajectory--uid:t1", "wellbore--uid:b2", "trajectory--uid:t9"}, {}},
  };
  // Each case uses a fresh temp directory, because a save into an existing file keeps its old keys
  // (see the overwrite test below).
  for (const CSaveCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    CTempDir dir;
    std::string strPath = dir.File("sel.wst");
    CSelectionFile selection = CSelectionFile::FromTree(MakeTree(row.setTicked));
    CStatus saved = selection.Save(strPath);
    // An empty expectation means the save must be refused and must leave no file behind.
    if (row.arrKeyLines.empty()) {
      EXPECT_FALSE(saved.IsOk());
      EXPECT_FALSE(std::filesystem::exists(strPath));
      continue;
    }
    // This is an assertion so KeyLines never reads a file that was not written; the status text
    // carries the reason.
    ASSERT_TRUE(saved.IsOk()) << saved.ToString();
    EXPECT_EQ(KeyLines(strPath), row.arrKeyLines);
  }
}

// One load case: the keys to put under the section header, the ticks before and after ApplyTo, and
// the expected report.
struct CLoadCase {
  const char* szName;
  const char* szFile;  // the section's keys
  std::set<std::string> setBefore;
  std::set<std::string> setAfter;
  std::vector<std::string> arrUnmatched;  // what each report line names, in order
};

TEST(SelectionFileTest, LoadTicksTheSavedUidsExactlyUnderTheFirstWellboreOnly) {
  // Key traces: "RIG=r" ticks the rig with uid "r x", since the saved uid stops at the blank.
  // "LOGCNT=1" makes the CURVE2 line be ignored, so GR2 stays unticked. With only "WB=b1", the
  // other items of b1 are unticked, but the GR curve stays ticked because no LOG key names its
  // log.
  const CLoadCase arrCases[] = {
      {"wellbore only: children unticked, curves of an unmatched log kept",
       "WB=b1\n",
       {"trajectory--uid:t1", "GR-- Gamma Ray: uid:GR", "trajectory--uid:t9"},
       {"wellbore--uid:b1", "GR-- Gamma Ray: uid:GR", "trajectory--uid:t9"},
       {}},
      {"one trajectory", "WB=b1\nTRAJ=t2\n", {"trajectory--uid:t1"}, {"wellbore--uid:b1", "trajectory--uid:t2"}, {}},
      {"t1 ticks t1, not t10", "WB=b1\nTRAJ=t1\n", {}, {"wellbore--uid:b1", "trajectory--uid:t1"}, {}},
      {"r1 ticks r1, not r1x", "WB=b1\nRIG=r1\n", {}, {"wellbore--uid:b1", "rig--uid:r1"}, {}},
      {"L1 ticks L1 and its curve, not L10 nor L10's curve of the same mnemonic",
       "WB=b1\nLOG=L1\nLOGCNT=1\nCURVE1=GR--\n",
       {"GR2-- Gamma Ray 2: uid:GR2"},
       {"wellbore--uid:b1", "log--uid:L1", "GR-- Gamma Ray: uid:GR"},
       {}},
      {"L10 ticks L10 only",
       "WB=b1\nLOG=L10\nLOGCNT=1\nCURVE1=GR--\n",
       {},
       {"wellbore--uid:b1", "log--uid:L10", "GR-- Gamma Ray: uid:GR10"},
       {}},
      {"a bare mnemonic names its curve, not one that starts with it",
       "WB=b1\nLOG=L1\nLOGCNT=1\nCURVE1=GR\n",
       {},
       {"wellbore--uid:b1", "log--uid:L1", "GR-- Gamma Ray: uid:GR"},
       {}},
      {"a rig uid is not a trajectory uid", "WB=b1\nTRAJ=r1\n", {}, {"wellbore--uid:b1"}, {"trajectory r1"}},
      {"a uid with a blank, saved up to the blank as the companion application does",
       "WB=b1\nRIG=r\n",
       {},
       {"wellbore--uid:b1", "rig--uid:r x"},
       {}},
      {"LOGCNT bounds the curves read",
       "WB=b1\nLOG=L1\nLOGCNT=1\nCURVE1=GR--\nCURVE2=GR2--\n",
       {},
       {"wellbore--uid:b1", "log--uid:L1", "GR-- Gamma Ray: uid:GR"},
       {}},
      {"entries gone from the store are reported, the rest is ticked",
       "WB=b1\nRIG=r9\nTRAJ=t1\nLOG=L1\nLOGCNT=3\nCURVE1=SP--\nCURVE2=GR2--\nCURVE3=ROP--\n",
       {},
       {"wellbore--uid:b1", "trajectory--uid:t1", "log--uid:L1", "GR2-- Gamma Ray 2: uid:GR2"},
       {"rig r9", "curve SP-- of log L1", "curve ROP-- of log L1"}},
      {"a log gone: reported once, its curves with it",
       "WB=b1\nLOG=L3\nLOGCNT=1\nCURVE1=GR--\n",
       {"log--uid:L1"},
       {"wellbore--uid:b1"},
       {"log L3"}},
      {"b is not b1: a prefix of the wellbore's uid only unticks, and is reported",
       "WB=b\nTRAJ=t1\n",
       {"wellbore--uid:b1", "trajectory--uid:t2"},
       {"trajectory--uid:t2"},
       {"wellbore b"}},
      {"another wellbore's uid: only the untick",
       "WB=b2\nTRAJ=t1\n",
       {"wellbore--uid:b1", "trajectory--uid:t2"},
       {"trajectory--uid:t2"},
       {"wellbore b2"}},
  };
  for (const CLoadCase& row : arrCases) {
    SCOPED_TRACE(row.szName);
    CTempDir dir;
    // The section header is prepended here because a file without it is refused, as the refusal
    // test shows.
    WriteWholeFile(dir.File("sel.wst"), std::string("[WITS Settings]\n") + row.szFile);
    CResult<CSelectionFile> loaded = CSelectionFile::Load(dir.File("sel.wst"));
    // This stops the case before Value() is read from a failed result.
    ASSERT_TRUE(loaded.IsOk()) << loaded.Status().ToString();
    CDataTreeNode tree = MakeTree(row.setBefore);
    // ApplyTo changes ticks in the tree in place and returns one line per saved entry that matched
    // nothing.
    std::vector<std::string> arrReported = loaded.Value().ApplyTo(tree);
    EXPECT_EQ(Ticked(tree), row.setAfter);
    ASSERT_EQ(arrReported.size(), row.arrUnmatched.size()) << ::testing::PrintToString(arrReported);
    for (size_t i = 0; i < arrReported.size(); ++i)
      EXPECT_NE(arrReported[i].find(row.arrUnmatched[i] + " "), std::string::npos) << arrReported[i];
  }
}

// The first save writes WB=b1, RIG=r1x and TRAJ=t1. The second has no rig ticked, so it replaces
// WB and TRAJ but leaves RIG=r1x in its old place.
TEST(SelectionFileTest, SavingOverAFileKeepsKeysTheNewSelectionDoesNotWrite) {
  CTempDir dir;
  std::string strPath = dir.File("sel.wst");
  ASSERT_TRUE(CSelectionFile::FromTree(MakeTree({"wellbore--uid:b1", "rig--uid:r1x", "trajectory--uid:t1"}))
                  .Save(strPath)
                  .IsOk());
  ASSERT_TRUE(CSelectionFile::FromTree(MakeTree({"wellbore--uid:b1", "trajectory--uid:t2"})).Save(strPath).IsOk());
  EXPECT_EQ(KeyLines(strPath), (std::vector<std::string>{"WB=b1", "RIG=r1x", "TRAJ=t2"}));
  CDataTreeNode tree = MakeTree({});
  // Value() is read unchecked here; it relies on the two saves above having been asserted.
  CSelectionFile::Load(strPath).Value().ApplyTo(tree);
  EXPECT_EQ(Ticked(tree), (std::set<std::string>{"wellbore--uid:b1", "rig--uid:r1x", "trajectory--uid:t2"}))
      << "the old rig comes back with the file";
}

TEST(SelectionFileTest, FilesThatCannotBeWrittenOrReadSayWhy) {
  CTempDir dir;
  CSelectionFile selection = CSelectionFile::FromTree(MakeTree({"wellbore--uid:b1"}));
  // The folder does not exist in the fresh temp directory, so the save fails, and its status must
  // name the path it tried.
  CStatus saved = selection.Save(dir.File("no-such-folder/sel.wst"));
  ASSERT_FALSE(saved.IsOk());
  EXPECT_NE(saved.ToString().find("no-such-folder/sel.wst"), std::string::npos) << saved.ToString();

  CResult<CSelectionFile> missing = CSelectionFile::Load(dir.File("missing.wst"));
  ASSERT_FALSE(missing.IsOk());
  EXPECT_NE(missing.Status().Message().find("missing.wst"), std::string::npos);

  if (::geteuid() != 0) {  // root reads whatever the mode says
    WriteWholeFile(dir.File("locked.wst"), "[WITS Settings]\nWB=b1\n");
    ::chmod(dir.File("locked.wst").c_str(), 0);
    EXPECT_FALSE(CSelectionFile::Load(dir.File("locked.wst")).IsOk());
  }
}

// Files that are not selection files are refused with the reason, before anything is ticked or
// unticked: none of them names a wellbore, which every save writes.
TEST(SelectionFileTest, AFileThatIsNoSelectionFileIsRefused) {
  // The settings case has WB=b1 but under another section, so a wellbore counts only inside the
  // selection section. An empty WB value counts as no wellbore.
  const std::pair<const char*, std::string> arrCases[] = {
      {"empty file", ""},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"another program's settings", "[General]\nDatabase Name=Lithovar Demo\nWB=b1\n"},
      {"the section without a wellbore", "[WITS Settings]\nTRAJ=t1\nLOG=L1\nLOGCNT=1\nCURVE1=GR--\n"},
      {"an empty wellbore", "[WITS Settings]\nWB=\nTRAJ=t1\n"},
  };
  for (const auto& [szName, strContent] : arrCases) {
    SCOPED_TRACE(szName);
    CTempDir dir;
    WriteWholeFile(dir.File("other.wst"), strContent);
    CResult<CSelectionFile> loaded = CSelectionFile::Load(dir.File("other.wst"));
    ASSERT_FALSE(loaded.IsOk());
    // The message must hold the full path followed directly by " is not a selection file".
    EXPECT_NE(loaded.Status().Message().find(dir.File("other.wst") + " is not a selection file"), std::string::npos)
        << loaded.Status().Message();
  }
}

// A pipe or a device in place of a selection file is refused at once with the reason, instead of
// hanging the program (a pipe) or filling its memory (/dev/zero).
TEST(SelectionFileTest, OnlyRegularFilesAreLoaded) {
  CTempDir dir;
  // The FIFO has no writer, so a plain open for reading on it would block.
  ASSERT_EQ(::mkfifo(dir.File("pipe.wst").c_str(), 0600), 0);
  for (const std::string& strPath : {dir.File("pipe.wst"), std::string("/dev/zero")}) {
    // Load runs in a child process, so a hang or runaway memory use ends only that process. The
    // child exits with 0 only when the load is refused with "not a regular file" in the message.
    int nResult = RunInChild(
        [&] {
          CResult<CSelectionFile> loaded = CSelectionFile::Load(strPath);
          return !loaded.IsOk() && loaded.Status().Message().find("not a regular file") != std::string::npos ? 0 : 1;
        },
        false, 30);
    EXPECT_EQ(nResult, 0) << strPath;
  }
}

TEST(SelectionFileTest, SaveAddsTheExtensionOnlyWhenTheNameHasNone) {
  const std::pair<const char*, const char*> arrCases[] = {
      {"/data/follow", "/data/follow.wst"},
      {"/data/follow.wst", "/data/follow.wst"},
      {"/data/follow.ini", "/data/follow.ini"},
      {"/data/v1.2/follow", "/data/v1.2/follow.wst"},
  };
  // Only the last path component decides: the dot in "v1.2" does not count, and an existing ".ini"
  // is kept, not replaced.
  for (const auto& [szChosen, szWritten] : arrCases) EXPECT_EQ(CSelectionFile::WithExtension(szChosen), szWritten);
}

}  // namespace
