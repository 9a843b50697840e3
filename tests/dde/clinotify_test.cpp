// quorvel-cli notify: the operator's check of the refresh link, run as its own process against
// the companion stand-in.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ddetestsupport.h"

namespace {

class CliNotifyTest : public CDdeProcessTest {
 protected:
  int RunCli(const std::vector<std::string>& arrArgs, std::string& strOutput) {
    std::vector<std::string> arrAll = {BinPath("quorvel-cli"), "--ini", m_tempDir.File("LITHOVAR32.INI")};
    arrAll.insert(arrAll.end(), arrArgs.begin(), arrArgs.end());
    CChildProcess cli;
    if (!cli.Start(arrAll)) return -1;
    std::string strLine;
    while (cli.ReadLine(strLine)) strOutput += strLine + "\n";
    return cli.Wait();
  }
  // The companion logs the disconnect when it reads it, which may be after the notifier ended: a
  // stop before that would cut the conversation's last line (a guard limit, not a measurement).
  void WaitForDisconnectLine() {
    for (int i = 0; i < 200 && ReadWholeFile(m_tempDir.File("companion.log")).find("disconnect") == std::string::npos;
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

TEST_F(CliNotifyTest, NoticeReachesCompanion) {
  CChildProcess companion;
  ASSERT_TRUE(companion.Start({BinPath("quorvel-companion"), "--log", m_tempDir.File("companion.log")}));
  ASSERT_TRUE(companion.WaitReady());
  std::string strOutput;
  EXPECT_EQ(RunCli({"notify", "4711"}, strOutput), 0);
  EXPECT_EQ(strOutput, "Notice sent to TARMISK|REFRESHWITS: UWI 4711\n");
  WaitForDisconnectLine();
  companion.Stop();
  EXPECT_EQ(ReadWholeFile(m_tempDir.File("companion.log")),
            "connect REFRESHWITS\nrequest UWI 4711\nanswer Well 4711\nadvise start Well 4711\ndisconnect\n");
}

TEST_F(CliNotifyTest, UwiTooLongForTheRequestItemSendsNothingAndFails) {
  CChildProcess companion;
  ASSERT_TRUE(companion.Start({BinPath("quorvel-companion"), "--log", m_tempDir.File("companion.log")}));
  ASSERT_TRUE(companion.WaitReady());
  std::string strOutput;
  EXPECT_EQ(RunCli({"notify", std::string(260, '7')}, strOutput), 1);
  EXPECT_EQ(strOutput, "");
  WaitForDisconnectLine();
  companion.Stop();
  EXPECT_EQ(ReadWholeFile(m_tempDir.File("companion.log")), "connect REFRESHWITS\ndisconnect\n");
}

TEST_F(CliNotifyTest, AbsentCompanionFailsWithExitCode) {
  std::string strOutput;
  EXPECT_EQ(RunCli({"notify", "4711"}, strOutput), 1);
  EXPECT_EQ(strOutput, "");
}

TEST_F(CliNotifyTest, MissingUwiIsAUsageError) {
  std::string strOutput;
  EXPECT_EQ(RunCli({"notify"}, strOutput), 2);
}

}  // namespace
