// The Messages window's plain core: the query asks for every message of the wellbore (md empty,
// since in query-by-example a value would select), and the answer becomes one line per child
// element of each message, in document order, with attributes and texts as the store sent them.
#include "transfer/storemessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/storequery.h"
#include "witsml/responsedocument.h"

namespace {

// Two messages of five children each; the second child of the first holds two attributes, and a
// comment and white space sit between the elements.
constexpr char kTwoMessages[] =
    "<messages xmlns='http://www.witsml.org/schemas/1series' version='1.4.1.1'>"
    "<message uidWell='W-12' uidWellbore='B-01' uid='366'>\n"
    "  <md uom='ft'>3000</md><mdBit uom='ft' datum='KB'>2980</mdBit><!-- a note -->\n"
    "  <messageText>Gain at 3000 ft</messageText><dTim>2001-05-31T08:14:00Z</dTim><activityCode>drilling</activityCode>"
    "</message>"
    "<message uidWell='W-12' uidWellbore='B-01' uid='367'>"
    "<md uom='ft'>3002</md><mdBit uom='ft'>2982</mdBit><messageText>Loss &amp; gain</messageText>"
    "<dTim>2001-05-31T08:15:00Z</dTim><activityCode/></message></messages>";

TEST(StoreMessagesTest, QueryAsksForEveryMessageOfTheWellbore) {
  std::string strQuery = CStoreMessages::BuildQuery("w-12", "B-01");
  EXPECT_EQ(strQuery,
            "<messages><message uid='' uidWell='w-12' uidWellbore='B-01'><md/><messageText/><dTim/>"
            "<activityCode/><mdBit/></message></messages>");
  EXPECT_EQ(strQuery.find("2000"), std::string::npos) << "a depth in the query would hide messages at other depths";
}

TEST(StoreMessagesTest, OneLinePerChildElementInDocumentOrder) {
  CResponseDocument document = CResponseDocument::Load(kTwoMessages);
  ASSERT_TRUE(document.IsLoaded());
  EXPECT_EQ(CStoreMessages::FormatLines(document),
            (std::vector<std::string>{"md--uom:ft--3000", "mdBit--uom:ft datum:KB--2980",
                                      "messageText----Gain at 3000 ft", "dTim----2001-05-31T08:14:00Z",
                                      "activityCode----drilling", "md--uom:ft--3002", "mdBit--uom:ft--2982",
                                      "messageText----Loss & gain", "dTim----2001-05-31T08:15:00Z",
                                      "activityCode----"}));
}

TEST(StoreMessagesTest, AnswersWithoutMessagesGiveNoLines) {
  const std::pair<const char*, const char*> arrCases[] = {
      {"no message", "<messages xmlns='http://www.witsml.org/schemas/1series'/>"},
      {"other object", "<wells><well uid='w'><name>x</name></well></wells>"},
      {"not a document", "Result -401"},
      {"empty", ""},
  };
  for (const auto& [szName, szText] : arrCases)
    EXPECT_TRUE(CStoreMessages::FormatLines(CResponseDocument::Load(szText)).empty()) << szName;
}

TEST(StoreMessagesTest, TextEndsEveryLineWithCarriageReturnAndLineFeed) {
  EXPECT_EQ(CStoreMessages::JoinText({"md--uom:m--2000.00", "messageText----Flow check"}),
            "md--uom:m--2000.00\r\nmessageText----Flow check\r\n");
  EXPECT_EQ(CStoreMessages::JoinText({}), "");
}

// A store that answers from the test and records what it was asked.
class CScriptedQuery : public CStoreQuery {
 public:
  CResult<CQueryAnswer> GetFromStore(const std::string& strObjectType, const std::string& strQueryXml,
                                     EReturnElements eReturn) override {
    m_strType = strObjectType;
    m_strQuery = strQueryXml;
    m_eReturn = eReturn;
    if (!m_failure.IsOk()) return m_failure;
    CQueryAnswer answer;
    answer.document = CResponseDocument::Load(kTwoMessages);
    return answer;
  }
  std::string m_strType, m_strQuery;
  EReturnElements m_eReturn = EReturnElements::All;
  CStatus m_failure;
};

TEST(StoreMessagesTest, LoadAsksForRequestedElementsAndPassesFailuresOn) {
  CScriptedQuery store;
  CResult<std::vector<std::string>> lines = CStoreMessages::Load(store, "w-12", "B-01");
  ASSERT_TRUE(lines.IsOk());
  EXPECT_EQ(lines.Value().size(), 10u);
  EXPECT_EQ(store.m_strType, "message");
  EXPECT_EQ(store.m_strQuery, CStoreMessages::BuildQuery("w-12", "B-01"));
  EXPECT_EQ(store.m_eReturn, EReturnElements::Requested);

  store.m_failure = CStatus::Error("Store", "Result -425: the query is not valid");
  lines = CStoreMessages::Load(store, "w-12", "B-01");
  ASSERT_FALSE(lines.IsOk());
  EXPECT_EQ(lines.Status().Message(), "Result -425: the query is not valid");
}

}  // namespace
