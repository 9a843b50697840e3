// The selection rules over a plain tree of ticks: first wellbore only, last ticked rig and log,
// every ticked trajectory and curve, the two messages in order; which store wells can be followed
// (by uid alone: no name or API number needed) and the message for one that cannot; and the
// cleared update record.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/texts.h"
#include "transfer/selectionrules.h"
#include "transfer/updateobject.h"
#include "witsml/datatreenode.h"
#include "witsml/wellobj.h"

namespace {

// The mnemonic defaults to empty. That is why the curve ND, built without one, appears as {"",
// "ND"} in the expected curves.
CDataTreeNode Item(EDataKind eKind, std::string strText, std::string strUid, std::string strMnemonic = "") {
  CDataTreeNode node;
  node.eKind = eKind;
  node.strText = std::move(strText);
  node.strUid = std::move(strUid);
  node.strMnemonic = std::move(strMnemonic);
  return node;
}

// A well with two wellbores; item texts are unique, so a case names its ticks by text. The rules
// go by each item's kind and uid: the odd rig's text reads like a log with another uid.
CDataTreeNode MakeTree(const std::set<std::string>& setTicked) {
  CDataTreeNode well = Item(EDataKind::Well, "Alpha API#: 42", "w");
  CDataTreeNode& bore1 = well.AddChild(Item(EDataKind::Wellbore, "wellbore--uid:b1 uidWell:w", "b1"));
  bore1.AddChild(Item(EDataKind::Rig, "rig--uidWell:w uidWellbore:b1 uid:r1", "r1"));
  bore1.AddChild(Item(EDataKind::Rig, "rig--uidWell:w uidWellbore:b1 uid:r2", "r2"));
  // This rig's uid holds a blank, and its text contains "log--uid:FAKE". If the rules read texts,
  // this would be taken for a log.
  bore1.AddChild(Item(EDataKind::Rig, "rig--uid:r 3 name:log--uid:FAKE", "r 3"));
  bore1.AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t1", "t1"));
  bore1.AddChild(Item(EDataKind::Trajectory, "trajectory--uid:t2", "t2"));
  CDataTreeNode& log1 = bore1.AddChild(Item(EDataKind::Log, "log--uid:L1", "L1"));
  log1.AddChild(Item(EDataKind::Curve, "GR-- Gamma Ray: uid:GR", "GR", "GR"));
  log1.AddChild(Item(EDataKind::Curve, "ROP-- : uid:ROP", "ROP", "ROP"));
  CDataTreeNode& log2 = bore1.AddChild(Item(EDataKind::Log, "log--uid:L2", "L2"));
  // This curve has no dashes in its text and no mnemonic.
  log2.AddChild(Item(EDataKind::Curve, "NODASHES uid:ND", "ND"));
  // The text mentions "uid:OLD" before the real uid GR2, and the mnemonic GR repeats the one in
  // L1. The expected curve {"GR", "GR2"} shows both come from the item's fields.
  log2.AddChild(Item(EDataKind::Curve, "GR-- gamma, see uid:OLD: uid:GR2", "GR2", "GR"));
  // The second wellbore's items appear in no record: in the case where only it is ticked, every
  // record field stays empty.
  CDataTreeNode& bore2 = well.AddChild(Item(EDataKind::Wellbore, "wellbore--uid:b2 uidWell:w", "b2"));
  bore2.AddChild(Item(EDataKind::Rig, "rig--uid:r9", "r9"));
  bore2.AddChild(Item(EDataKind::Log, "log--uid:L9", "L9"))
      .AddChild(Item(EDataKind::Curve, "CAL-- Caliper: uid:CAL", "CAL", "CAL"));

  auto tick = [&](auto& self, CDataTreeNode& node) -> void {
    node.bTicked = setTicked.count(node.strText) > 0;
    for (CDataTreeNode& child : node.arrChildren) self(self, child);
  };
  tick(tick, well);
  return well;
}

// Expected outcome of one tick set: usability, every field of the update record, and the messages
// in order.
struct CRuleCase {
  const char* pszName;
  std::set<std::string> setTicked;
  bool bResult;
  std::string strWellbore;
  std::string strRig;
  std::vector<std::string> arrTrajectories;
  std::string strLog;
  std::vector<CCurveSelection> arrCurves;
  std::vector<std::string> arrMessages;
};

// Wellbore texts are kept as constants because most cases tick the first wellbore by its text.
const char kBore1[] = "wellbore--uid:b1 uidWell:w";
const char kBore2[] = "wellbore--uid:b2 uidWell:w";

class SelectionRulesTest : public ::testing::TestWithParam<CRuleCase> {};

TEST_P(SelectionRulesTest, FreezesTheTicksByTheRules) {
  const CRuleCase& c = GetParam();
  CWellObj well;
  well.uid = "w";
  well.name = "Alpha";
  well.numAPI = "42";
  CDataTreeNode tree = MakeTree(c.setTicked);
  CUpdateObject update;
  // This is preset so that every case expecting an empty rig proves CheckSelection clears the
  // record before filling it.
  update.m_strRigUid = "stale";
  // The log mark 1234.567 must come back printed as "1234.567", with all three decimals. The
  // trajectory mark -1.0 prints as "-1.00", so Text shows at least two decimals.
  CSelectionCheck check = CSelectionRules::CheckSelection(&tree, &well, 1234.567, -1.0, update);
  EXPECT_EQ(check.bUsable, c.bResult);
  // The record takes the well pointer even in the cases that are not usable, since every case here
  // has a followable well.
  EXPECT_EQ(update.m_pWell, &well);
  EXPECT_EQ(update.m_strWellboreUid, c.strWellbore);
  EXPECT_EQ(update.m_strRigUid, c.strRig);
  EXPECT_EQ(update.m_arrTrajectoryUids, c.arrTrajectories);
  EXPECT_EQ(update.m_strLogUid, c.strLog);
  EXPECT_EQ(update.m_arrCurves, c.arrCurves);
  EXPECT_EQ(check.arrMessages, c.arrMessages);
  // The mark as typed, exactly: a mark rounded up would skip the rows just after it.
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.LogMark()), "1234.567");
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.TrajectoryMark()), "-1.00");
}

// Traces: ticking t2 and t1 yields {"t1", "t2"}, in tree order. L1 and L2 with GR and ND gives log
// L2 and curves from both logs. A ticked curve with no ticked log is still recorded, but the
// selection is not usable. With b1 unticked, rig r1 is still recorded, and both messages come
// back, wellbore first. The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Ticks, SelectionRulesTest,
    ::testing::Values(
        CRuleCase{"OnlyTheWellboreIsAValidSelection", {kBore1}, true, "b1", "", {}, "", {}, {}},
        CRuleCase{"TwoRigsKeepTheLowerOne",
                  {kBore1, "rig--uidWell:w uidWellbore:b1 uid:r1", "rig--uidWell:w uidWellbore:b1 uid:r2"},
                  true, "b1", "r2", {}, "", {}, {}},
        CRuleCase{"EveryTickedTrajectoryInTreeOrder",
                  {kBore1, "trajectory--uid:t2", "trajectory--uid:t1"}, true, "b1", "", {"t1", "t2"}, "", {}, {}},
        CRuleCase{"TwoLogsKeepTheLowerLogAndCollectTheCurvesOfBoth",
                  {kBore1, "log--uid:L1", "log--uid:L2", "GR-- Gamma Ray: uid:GR", "NODASHES uid:ND"},
                  true, "b1", "", {}, "L2", {{"GR", "GR"}, {"", "ND"}}, {}},
        CRuleCase{"CurveWithoutItsLogNeedsTheLogParent",
                  {kBore1, "ROP-- : uid:ROP"}, false, "b1", "", {}, "", {{"ROP", "ROP"}},
                  {kText::kLogParentRequired}},
        CRuleCase{"ACurveOfAnUntickedLogCountsWhenAnotherLogIsTicked",
                  {kBore1, "log--uid:L2", "GR-- Gamma Ray: uid:GR"}, true, "b1", "", {}, "L2", {{"GR", "GR"}}, {}},
        CRuleCase{"KindAndUidComeFromTheItemNotItsText",
                  {kBore1, "rig--uid:r 3 name:log--uid:FAKE", "log--uid:L2", "GR-- gamma, see uid:OLD: uid:GR2"},
                  true, "b1", "r 3", {}, "L2", {{"GR", "GR2"}}, {}},
        CRuleCase{"OnlyTheSecondWellboreTickedIsNoWellbore",
                  {kBore2, "rig--uid:r9", "log--uid:L9", "CAL-- Caliper: uid:CAL"}, false, "", "", {}, "", {},
                  {kText::kWellboreRequired}},
        CRuleCase{"ItemsOfTheFirstWellboreCountEvenWhenItIsNotTicked",
                  {"rig--uidWell:w uidWellbore:b1 uid:r1", "GR-- Gamma Ray: uid:GR"}, false, "", "r1", {}, "",
                  {{"GR", "GR"}}, {kText::kWellboreRequired, kText::kLogParentRequired}},
        CRuleCase{"NothingTicked", {}, false, "", "", {}, "", {}, {kText::kWellboreRequired}}),
    [](const ::testing::TestParamInfo<CRuleCase>& row) { return std::string(row.param.pszName); });

// A store well is followed by its uid: the API number (optional, and absent for most wells
// outside the US) and the name are not needed. Only a well without a uid is refused, with the
// message quorvel-cli and the window show, and the update record is left as it was.
struct CWellCase {
  // A well to check, and whether it must be followable.
  const char* pszName;
  std::string strUid, strName, strApi;
  bool bUsable;
};

class SelectionRulesWellTest : public ::testing::TestWithParam<CWellCase> {};

TEST_P(SelectionRulesWellTest, AWellIsFollowedByItsUid) {
  const CWellCase& c = GetParam();
  CWellObj well;
  well.uid = c.strUid;
  well.name = c.strName;
  well.numAPI = c.strApi;
  // Ticking b1 and t1 makes the selection valid in itself, so only the well decides the outcome.
  CDataTreeNode tree = MakeTree({kBore1, "trajectory--uid:t1"});
  CUpdateObject update;
  // "kept" shows whether a refused well leaves the record untouched.
  update.m_strWellboreUid = "kept";
  CSelectionCheck check = CSelectionRules::CheckSelection(&tree, &well, 0, 0, update);
  EXPECT_EQ(check.bUsable, c.bUsable);
  // WhyNotFollowable returns an empty string exactly when the well can be followed, and the same
  // text that CheckSelection reports otherwise.
  EXPECT_EQ(CSelectionRules::WhyNotFollowable(well).empty(), c.bUsable);
  if (c.bUsable) {
    EXPECT_TRUE(check.arrMessages.empty());
    EXPECT_EQ(update.m_pWell, &well);
    EXPECT_EQ(update.m_strWellboreUid, "b1");
    EXPECT_EQ(update.m_arrTrajectoryUids, std::vector<std::string>{"t1"});
  } else {
    EXPECT_EQ(check.arrMessages, std::vector<std::string>{kText::kWellCannotBeFollowed});
    EXPECT_EQ(CSelectionRules::WhyNotFollowable(well), kText::kWellCannotBeFollowed);
    EXPECT_EQ(update.m_strWellboreUid, "kept");
    EXPECT_EQ(update.m_pWell, nullptr);
  }
}

// A uid made only of blanks and a tab counts as no uid; the name and the API number play no part
// either way.
INSTANTIATE_TEST_SUITE_P(
    Wells, SelectionRulesWellTest,
    ::testing::Values(CWellCase{"UidNameAndApi", "w", "Alpha", "42", true},
                      CWellCase{"NoApiNumber", "5e023a7f-1b34-4948-81ca-286bba72793b", "NO 15/9-F-4", "", true},
                      CWellCase{"NoNameFollowedByUid", "w", "", "42", true},
                      CWellCase{"UidAlone", "w", "", "", true},
                      CWellCase{"NoUid", "", "Alpha", "42", false},
                      CWellCase{"BlankUid", " \t", "Alpha", "", false},
                      CWellCase{"NeitherUidNorName", "", "", "", false}),
    [](const ::testing::TestParamInfo<CWellCase>& row) { return std::string(row.param.pszName); });

// A null well fails with no message at all and leaves the record as it was.
TEST(SelectionRulesSilentTest, NoWellFailsWithoutAMessageAndKeepsTheRecord) {
  CDataTreeNode tree = MakeTree({kBore1});
  CUpdateObject update;
  update.m_strWellboreUid = "kept";
  CSelectionCheck check = CSelectionRules::CheckSelection(&tree, nullptr, 0, 0, update);
  EXPECT_FALSE(check.bUsable);
  EXPECT_TRUE(check.arrMessages.empty());
  EXPECT_EQ(update.m_strWellboreUid, "kept");
}

// A null tree is treated like a tree with nothing ticked: it asks for a wellbore.
TEST(SelectionRulesSilentTest, AnEmptyTreeAsksForAWellbore) {
  CWellObj well;
  well.uid = "w";
  well.name = "Alpha";
  well.numAPI = "42";
  CUpdateObject update;
  CSelectionCheck check = CSelectionRules::CheckSelection(nullptr, &well, 0, 0, update);
  EXPECT_FALSE(check.bUsable);
  EXPECT_EQ(check.arrMessages, std::vector<std::string>{kText::kWellboreRequired});
}

TEST(UpdateObjectTest, ClearEmptiesEverythingAndSetsTheMarksToTwoDecimals) {
  CUpdateObject update;
  CWellObj well;
  update.m_pWell = &well;
  update.m_strWellboreUid = update.m_strRigUid = update.m_strLogUid = "x";
  update.m_arrTrajectoryUids = {"t"};
  update.m_arrCurves = {{"GR", "GR"}};
  // Both marks are set away from their cleared values, so the checks below show that Clear resets
  // them.
  update.m_progress.Reset("w", 99.5, 12.0);
  update.Clear();
  EXPECT_EQ(update.m_pWell, nullptr);
  EXPECT_TRUE(update.m_strWellboreUid.empty() && update.m_strRigUid.empty() && update.m_strLogUid.empty());
  EXPECT_TRUE(update.m_arrTrajectoryUids.empty() && update.m_arrCurves.empty());
  // After Clear, the log mark is 0 and the trajectory mark is -1, and Text prints them as "0.00"
  // and "-1.00".
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.LogMark()), "0.00");
  EXPECT_EQ(CFollowProgress::Text(update.m_progress.TrajectoryMark()), "-1.00");
  EXPECT_EQ(update.m_progress.LogMark(), 0.0);
  EXPECT_EQ(update.m_progress.TrajectoryMark(), -1.0);
}

}  // namespace
