// The DDE class library between two real processes: this test as the client (and as a server of
// its own), dde_testpeer as the partner.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/textutil.h"
#include "ddetestsupport.h"

namespace {

// Service name registered by the peer started in each test.
constexpr char kPeer[] = "PEERSVC";

// Keeps every byte, including the terminating and any inner zero bytes.
std::string AsText(const std::vector<uint8_t>& arrData) { return std::string(arrData.begin(), arrData.end()); }

// ---- System topic answers ---------------------------------------------------------------------

struct CSystemItemCase {
  // Case name used for the generated test name.
  const char* pszName;
  // Names in the rows may differ in case from the registered names.
  const char* pszService;
  const char* pszTopic;
  const char* pszItem;
  // The text without its terminating zero.
  std::string strText;  // without the terminating zero
  // Expected size: the text length plus one for the terminating zero.
  size_t nSize;         // with it
};

class SystemItemTest : public CDdeProcessTest, public ::testing::WithParamInterface<CSystemItemCase> {};

TEST_P(SystemItemTest, AnswersItsTextWithTerminatingZero) {
  // One row of the table below, with its own service, topic and item spelling.
  const CSystemItemCase& row = GetParam();
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  // The error text from the library is printed if the connect fails.
  ASSERT_TRUE(conv->Connect(row.pszService, row.pszTopic)) << server.Instance()->LastErrorText();
  std::vector<uint8_t> arrData;
  ASSERT_TRUE(conv->Request(row.pszItem, arrData));
  EXPECT_EQ(arrData.size(), row.nSize);
  // The terminating zero is part of the answer.
  EXPECT_EQ(AsText(arrData), row.strText + std::string(1, '\0'));
  // The peer must also log the request it served.
  EXPECT_TRUE(PeerReported(std::string("System topic request: ") + row.pszItem));
}

// SysItems and TopicItemList on the System topic give this same list.
const char kItemListText[] = "TopicItemList\tFormats\tTopics\tSysItems";

// The last two rows show that service, topic and item names are matched without regard to case.
// Sizes are the text plus a zero: 37 + 1 = 38, "System" 6 + 1 = 7, "TEXT" 4 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(
    System, SystemItemTest,
    ::testing::Values(CSystemItemCase{"SysItems", kPeer, "System", "SysItems", kItemListText, 38},
                      CSystemItemCase{"TopicItemList", kPeer, "System", "TopicItemList", kItemListText, 38},
                      CSystemItemCase{"Topics", kPeer, "System", "Topics", "System", 7},
                      CSystemItemCase{"Formats", kPeer, "System", "Formats", "TEXT", 5},
                      CSystemItemCase{"NamesInLowerCase", "peersvc", "system", "sysitems", kItemListText, 38},
                      CSystemItemCase{"NamesInMixedCase", "PeerSvc", "sYsTeM", "tOpIcS", "System", 7}),
    CCaseName());

TEST_F(CDdeProcessTest, TopicsListsEveryTopicAndFormatsEachFormatOnce) {
  // Adds the topic "Data" with its item "Value".
  StartPeer(kPeer, {"--data-topic", "Data"});
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  std::vector<uint8_t> arrData;
  ASSERT_TRUE(conv->Request("Topics", arrData));
  // Topics are listed tab-separated, in the order they were added.
  EXPECT_EQ(AsText(arrData), std::string("System\tData") + '\0');
  CConvRef<> dataConv(&server);
  ASSERT_TRUE(dataConv->Connect(kPeer, "Data"));
  // The shared items answer for the topic added last; they follow the items it already had.
  ASSERT_TRUE(dataConv->Request("TopicItemList", arrData));
  // The topic's own item comes first, then the shared items.
  EXPECT_EQ(AsText(arrData), std::string("Value\tTopicItemList\tFormats") + '\0');
  ASSERT_TRUE(dataConv->Request("Formats", arrData));
  // "TEXT" appears once, even though both the item and the shared items use the text format.
  EXPECT_EQ(AsText(arrData), std::string("TEXT") + '\0');
}

// ---- refusals ---------------------------------------------------------------------------------

TEST_F(CDdeProcessTest, ConnectToUnknownTopicIsRefusedWithReport) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  // The service exists, but it has no topic of that name.
  EXPECT_FALSE(conv->Connect(kPeer, "NoSuchTopic"));
  // A refused connect leaves no conversation handle.
  EXPECT_EQ(conv->Handle(), 0u);
  EXPECT_TRUE(server.Reported("Failed to connect to PEERSVC|NoSuchTopic. Error 16394"));  // no conversation
  // The refused attempt leaves nothing in the server's conversation list.
  EXPECT_TRUE(server.Conversations().IsEmpty());
}

TEST_F(CDdeProcessTest, ConnectToAbsentServiceIsRefusedWithReport) {
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  // A service nobody registered is refused with the same error number as an unknown topic.
  EXPECT_FALSE(conv->Connect("NOBODY", "System"));
  EXPECT_TRUE(server.Reported("Failed to connect to NOBODY|System. Error 16394"));
}

TEST_F(CDdeProcessTest, ExecuteOnSystemTopicIsAnsweredWithZero) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  // Execute returns false because the System topic does not process commands.
  EXPECT_FALSE(conv->Execute("[Open()]"));
  EXPECT_EQ(server.LastError(), DMLERR_NOTPROCESSED);
  EXPECT_TRUE(PeerReported("Exec"));
  // The peer logs both the received command and the failure to carry it out.
  EXPECT_TRUE(PeerReported("Exec failed"));
}

TEST_F(CDdeProcessTest, RequestForUnknownItemIsRefusedWithReport) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  std::vector<uint8_t> arrData;
  // Help is not one of the System items.
  EXPECT_FALSE(conv->Request("Help", arrData));
  // A refused request leaves the output empty.
  EXPECT_TRUE(arrData.empty());
  EXPECT_TRUE(PeerReported("Request System|Help failed"));
}

// ---- advise -----------------------------------------------------------------------------------

struct CAdviseCase {
  const char* pszName;
  // Format sent with the advise start.
  uint32_t nFormat;
  // Whether the advise start should be accepted.
  bool bAccepted;
};

class AdviseFormatTest : public CDdeProcessTest, public ::testing::WithParamInterface<CAdviseCase> {};

TEST_P(AdviseFormatTest, SystemItemsAdviseOnlyInText) {
  const CAdviseCase& row = GetParam();
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  CDdeInstance* pInstance = server.Instance();
  CHSZ hszItem(pInstance, "Topics");
  // Goes through ClientTransaction directly so that the test can choose the format, instead of the
  // default text format.
  HDDEDATA hResult =
      pInstance->ClientTransaction(nullptr, 0, conv->Handle(), hszItem, row.nFormat, XTYP_ADVSTART, 5000, nullptr);
  // A non-zero result means the advise was started.
  EXPECT_EQ(hResult != 0, row.bAccepted);
  // The peer logs a report only for refused formats.
  EXPECT_EQ(PeerReported("Can't advise on System|Topics"), !row.bAccepted);
}

// Only the text format is accepted; each other format is refused.
INSTANTIATE_TEST_SUITE_P(System, AdviseFormatTest,
                         ::testing::Values(CAdviseCase{"Text", CF_TEXT, true}, CAdviseCase{"Bitmap", 2, false},
                                           CAdviseCase{"OemText", 7, false}, CAdviseCase{"Registered", 0xC001, false}),
                         CCaseName());

TEST_F(CDdeProcessTest, StartAdviseUsesTextFormatAndIsAccepted) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  // StartAdvise uses the text format, so an existing item is accepted.
  EXPECT_TRUE(conv->StartAdvise("SysItems"));
  EXPECT_FALSE(conv->StartAdvise("NoSuchItem"));
  // An unknown item is refused and reported, as the wrong formats are above.
  EXPECT_TRUE(PeerReported("Can't advise on System|NoSuchItem"));
}

// ---- wild connect -----------------------------------------------------------------------------

struct CWildCase {
  const char* pszName;
  // With no topic, any topic of the service may answer.
  const char* pszTopic;  // nullptr: no topic
  // Expected answer size in bytes; 0 means the connect was refused.
  size_t nSize;          // 0: refused
};

class WildConnectTest : public CDdeProcessTest, public ::testing::WithParamInterface<CWildCase> {};

TEST_P(WildConnectTest, AnswersPairsEndedByZeros) {
  const CWildCase& row = GetParam();
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CDdeInstance* pInstance = server.Instance();
  CHSZ hszService(pInstance, kPeer);
  // Stays empty when the row has no topic, so the wild connect is sent without a topic.
  CHSZ hszTopic;
  if (row.pszTopic != nullptr) hszTopic.Create(pInstance, row.pszTopic);
  // Naming one service means exactly one service answers.
  std::vector<CWildAnswer> arrAnswers = pInstance->WildConnect(hszService, hszTopic);
  ASSERT_EQ(arrAnswers.size(), 1u);
  const std::vector<uint8_t>& arrData = arrAnswers[0].arrData;
  // 16 bytes are four 32-bit handles: one service/topic pair, followed by the closing pair of
  // zeros.
  ASSERT_EQ(arrData.size(), row.nSize);
  if (row.nSize == 0) {
    // Only reached for a refused row, and that row has a topic, so pszTopic is never null here.
    EXPECT_TRUE(PeerReported(std::string("Wild connect to ") + row.pszTopic + " refused"));
    return;
  }
  // The peer logs "<null>" when no topic was given.
  EXPECT_TRUE(PeerReported(std::string("Wild connect to ") + (row.pszTopic ? row.pszTopic : "<null>")));
  std::vector<uint32_t> arrHandles(arrData.size() / 4);
  // Copies the bytes into handles; the answer size is a multiple of 4 in every accepted row.
  std::memcpy(arrHandles.data(), arrData.data(), arrData.size());
  // The first pair holds the service and topic handles, so neither may be zero.
  EXPECT_NE(arrHandles[0], 0u);
  EXPECT_NE(arrHandles[1], 0u);
  // The last two handles are the closing zeros.
  EXPECT_EQ(arrHandles[arrHandles.size() - 2], 0u);
  EXPECT_EQ(arrHandles[arrHandles.size() - 1], 0u);
}

// A server with only the System topic answers a topicless wild connect with that one pair. The
// topic match ignores case.
INSTANTIATE_TEST_SUITE_P(Peer, WildConnectTest,
                         ::testing::Values(CWildCase{"NoTopicOneTopicServer", nullptr, 16},
                                           CWildCase{"KnownTopic", "System", 16},
                                           CWildCase{"KnownTopicOtherCase", "SYSTEM", 16},
                                           CWildCase{"UnknownTopic", "Nope", 0}),
                         CCaseName());

TEST_F(CDdeProcessTest, WildConnectWithoutServiceAsksEveryService) {
  StartPeer(kPeer, {"--data-topic", "Data"});
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  // Zero for both service and topic asks every registered service for every topic.
  std::vector<CWildAnswer> arrAnswers = server.Instance()->WildConnect(0, 0);
  ASSERT_EQ(arrAnswers.size(), 2u);  // the peer and this program itself
  for (const CWildAnswer& answer : arrAnswers) {
    // The peer has System and Data, so 2 pairs plus the closing pair give 3 × 8 = 24 bytes. This
    // program has only System, so it answers with 16 bytes.
    size_t nTopics = EqualsNoCase(answer.strService, kPeer) ? 2 : 1;
    EXPECT_EQ(answer.arrData.size(), (nTopics + 1) * 8) << answer.strService;
  }
}

// ---- Initialize -------------------------------------------------------------------------------

TEST(CDDEServerTest, SecondInitializeIsRefusedOnSameOrOtherServer) {
  CTempDir tempDir;
  ::setenv("QUORVEL_DDE_DIR", tempDir.File("dde").c_str(), 1);
  {
    CDDEServer first;
    ASSERT_TRUE(first.Initialize("FIRST"));
    // Initialize on an object that is already started is refused.
    EXPECT_FALSE(first.Initialize("FIRST"));
    CDDEServer second;
    // A second server object in the same process is refused as well.
    EXPECT_FALSE(second.Initialize("SECOND"));
    EXPECT_FALSE(second.IsStarted());
  }
  ::unsetenv("QUORVEL_DDE_DIR");
}

TEST(CDDEServerTest, FailedInitializeKeepsTheClaim) {
  ::setenv("QUORVEL_DDE_DIR", "/proc/no-such-folder", 1);
  CDDEServer first;
  EXPECT_FALSE(first.Initialize("FIRST"));  // the transport cannot start
  CDDEServer second;
  // The first object still holds the claim after its failed Initialize, so the second object is
  // refused.
  EXPECT_FALSE(second.Initialize("SECOND"));
  ::unsetenv("QUORVEL_DDE_DIR");
}

TEST_F(CDdeProcessTest, ServiceNameHeldByRunningProgramIsRefused) {
  StartPeer("TAKEN");
  CRecordingServer server;
  // Service names are compared without regard to case, so "taken" collides with the running
  // "TAKEN".
  EXPECT_FALSE(server.Initialize("taken"));
  // Instance is present even after the refusal, so its error text can be read.
  ASSERT_NE(server.Instance(), nullptr);
  EXPECT_NE(server.Instance()->LastErrorText().find("already registered"), std::string::npos)
      << server.Instance()->LastErrorText();
}

TEST_F(CDdeProcessTest, SocketLeftByCrashedProgramIsReplaced) {
  CChildProcess& peer = StartPeer("CRASHED");
  // A killed process leaves its socket file behind. Wait collects the process before the check.
  peer.Signal(SIGKILL);
  peer.Wait();
  // The socket file name is the lower-case form of the service name.
  ASSERT_TRUE(std::filesystem::exists(m_strDdeDir + "/crashed.sock"));
  CRecordingServer server;
  // The leftover socket belongs to no running program, so a new registration may take its place.
  ASSERT_TRUE(server.Initialize("CRASHED")) << server.Instance()->LastErrorText();
  // And the new registration answers.
  CConvRef<> conv(&server);
  EXPECT_TRUE(conv->Connect("CRASHED", "System"));
}

// ---- poke and advise --------------------------------------------------------------------------

TEST_F(CDdeProcessTest, PokeFromAnotherProgramPostsAdvise) {
  StartPeer(kPeer, {"--data-topic", "Data"});
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<CAdviseConv> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "Data"));
  ASSERT_TRUE(conv->StartAdvise("Value"));
  // Pokes "value" in lower case. The size 3 covers the two digits plus the terminating zero.
  ASSERT_TRUE(conv->Poke(CF_TEXT, "value", "42", 3));
  // The partner sends the advise before it acknowledges the poke. (The item's spelling is the
  // one this side used first.)
  ASSERT_EQ(conv->m_arrAdvised.size(), 1u);
  // The comparison is made in upper case so that it does not depend on how the item's spelling was
  // preserved.
  EXPECT_EQ(ToUpperAscii(conv->m_arrAdvised[0]), std::string("VALUE=42") + '\0');
}

// A topic of this test's own service, with an item that takes pokes (as the peer's "Data").
class CValueItem : public CDDEItem {
 public:
  // A zero-terminated list that holds only the text format.
  const uint16_t* FormatList() override {
    static const uint16_t kFormats[] = {static_cast<uint16_t>(CF_TEXT), 0};
    return kFormats;
  }
  // Stores the poked bytes exactly as given, including any terminating zero.
  bool PokeData(uint32_t, const void* pData, uint32_t nSize) override {
    m_strValue.assign(static_cast<const char*>(pData), nSize);
    return true;
  }
  // Points into m_strValue; the pointer stays valid until the next poke changes the value.
  bool RequestData(uint32_t, const void** ppData, uint32_t* pnSize) override {
    *ppData = m_strValue.data();
    *pnSize = static_cast<uint32_t>(m_strValue.size());
    return true;
  }
  // The initial value has no terminating zero.
  std::string m_strValue = "0";
};

TEST_F(CDdeProcessTest, PokeFromSameInstancePostsNoAdviseButOneFromAnotherProgramDoes) {
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CDDETopic topic;
  CValueItem item;
  topic.SetName("Data");
  item.SetName("Value");
  // The item must be added to the topic before the topic is added to the server.
  topic.AddItem(&item);
  server.AddTopic(&topic);
  CConvRef<CAdviseConv> conv(&server);
  // This program is both the client and the service in this conversation.
  ASSERT_TRUE(conv->Connect("TESTER", "Data"));  // a conversation with itself
  ASSERT_TRUE(conv->StartAdvise("Value"));
  // Size 2 covers "1" plus its terminating zero.
  ASSERT_TRUE(conv->Poke(CF_TEXT, "Value", "1", 2));
  std::vector<uint8_t> arrData;
  ASSERT_TRUE(conv->Request("Value", arrData));  // an advise would have arrived before this answer
  EXPECT_EQ(AsText(arrData), std::string("1") + '\0');
  // A poke that comes from the same instance posts no advise.
  EXPECT_TRUE(conv->m_arrAdvised.empty());

  CChildProcess poker;
  // The poking child is another program, so its poke must post an advise to this conversation.
  ASSERT_TRUE(poker.Start({BinPath("dde_testpeer"), "poke", "TESTER", "Data", "Value", "7"}));
  int nExit = -1;
  while (!poker.HasExited(&nExit)) server.Instance()->WaitAndProcess(100);
  // Exit code 0 from the poking child means the poke was accepted.
  ASSERT_EQ(nExit, 0);
  // The request's answer arrives after any advise posted before it, so the advise list is complete
  // by now.
  ASSERT_TRUE(conv->Request("Value", arrData));
  // The child sends "7" plus a zero. The item is spelled as in this side's StartAdvise.
  EXPECT_EQ(conv->m_arrAdvised, std::vector<std::string>{std::string("Value=7") + '\0'});
}

// ---- conversations ----------------------------------------------------------------------------

TEST_F(CDdeProcessTest, PartnerConversationsAreCountedAndReleasedOnDisconnect) {
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  // The conversation is with this program's own service.
  ASSERT_TRUE(conv->Connect("TESTER", "System"));
  // This side's conversation and the one the server made for the partner side.
  ASSERT_EQ(server.Conversations().GetCount(), 2u);
  // The count is 2 while connected and drops to 1 after Disconnect.
  EXPECT_EQ(conv->RefCount(), 2);
  EXPECT_TRUE(server.Reported("Connect to System"));
  ASSERT_TRUE(conv->Disconnect());
  EXPECT_EQ(conv->RefCount(), 1);
  // A conversation that has already ended cannot be disconnected again.
  EXPECT_FALSE(conv->Disconnect());
  // The partner side learns of the end through the event loop.
  for (int i = 0; i < 100 && !server.Reported("Disconnect"); ++i) server.Instance()->WaitAndProcess(100);
  EXPECT_TRUE(server.Reported("Disconnect"));
  // After both sides have ended, no conversation is left in the list.
  EXPECT_TRUE(server.Conversations().IsEmpty());
}

TEST_F(CDdeProcessTest, WaitingClientKeepsServingItsOwnService) {
  // The peer answers a request on "Echo" by first asking this program's own service for its
  // topics, while this program still waits for that very answer.
  StartPeer(kPeer, {"--echo-topic", "Echo"});
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "Echo"));
  std::vector<uint8_t> arrData;
  // The item names the service the peer must ask while this program waits for the answer.
  ASSERT_TRUE(conv->Request("TESTER", arrData));
  // The answer is this program's own Topics list, which has only System.
  EXPECT_EQ(AsText(arrData), std::string("System") + '\0');
  // This program served the peer's nested request while it was still waiting for its own answer.
  EXPECT_TRUE(server.Reported("System topic request: Topics"));
}

TEST_F(CDdeProcessTest, UninitializeEndsConversationsAndUnregisters) {
  StartPeer(kPeer);
  CRecordingServer server;
  ASSERT_TRUE(server.Initialize("TESTER"));
  CConvRef<> conv(&server);
  ASSERT_TRUE(conv->Connect(kPeer, "System"));
  // Ends the open conversation on this side and removes the registration.
  server.Uninitialize();
  EXPECT_EQ(conv->Handle(), 0u);
  // Only the CConvRef's own reference is left.
  EXPECT_EQ(conv->RefCount(), 1);
  EXPECT_TRUE(server.Conversations().IsEmpty());
  // The socket file, named in lower case, is removed when the service unregisters.
  EXPECT_FALSE(std::filesystem::exists(m_strDdeDir + "/tester.sock"));
}

}  // namespace
