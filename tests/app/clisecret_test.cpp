// quorvel-cli's password prompt on a real pseudo-terminal: a child process prompts with the
// terminal as its controlling one, the test types or signals, and the terminal's echo must be
// back on however the prompt ended.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "clicontext.h"

namespace {

constexpr char kVariable[] = "QUORVEL_CLI_TEST_SECRET";
// Guards against a hang; nothing waits this long when the prompt works.
constexpr auto kGuard = std::chrono::seconds(20);

bool EchoOn(int fdTerminal) {
  termios modes{};
  return ::tcgetattr(fdTerminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

struct CPromptCase {
  const char* szName;
  const char* szTyped;  // written to the terminal; nullptr: nSignal is sent to the child instead
  int nSignal;
  int nExpectSignal;    // the child ends by this signal; 0: it exits with 0 (the secret was read)
};

TEST(CliSecretPromptTest, EchoIsBackOnHoweverThePromptEnds) {
  const CPromptCase arrCases[] = {
      {"Typed", "hunter2\n", 0, 0},
      {"CtrlC", "\x03", 0, SIGINT},
      {"Terminated", nullptr, SIGTERM, SIGTERM},
      {"HungUp", nullptr, SIGHUP, SIGHUP},
  };
  ::unsetenv(kVariable);
  for (const CPromptCase& c : arrCases) {
    int fdMaster = -1, fdSlave = -1;
    ASSERT_EQ(::openpty(&fdMaster, &fdSlave, nullptr, nullptr, nullptr), 0) << c.szName;
    ASSERT_TRUE(EchoOn(fdSlave)) << c.szName;
    pid_t nPid = ::fork();
    ASSERT_GE(nPid, 0);
    if (nPid == 0) {
      // The terminal becomes the child's controlling one, which the prompt opens as /dev/tty.
      ::close(fdMaster);
      if (::setsid() < 0 || ::ioctl(fdSlave, TIOCSCTTY, 0) != 0) ::_exit(20);
      std::string strSecret = CCliContext::ReadSecret(kVariable, "Password: ");
      ::_exit(strSecret == "hunter2" ? 0 : 21);
    }

    // Wait for the prompt and for echo to go off, reading what the child writes.
    const auto tGiveUp = std::chrono::steady_clock::now() + kGuard;
    std::string strShown;
    while ((strShown.find("Password: ") == std::string::npos || EchoOn(fdSlave)) &&
           std::chrono::steady_clock::now() < tGiveUp) {
      pollfd watch{fdMaster, POLLIN, 0};
      char buffer[256];
      if (::poll(&watch, 1, 50) > 0) {
        ssize_t n = ::read(fdMaster, buffer, sizeof buffer);
        if (n > 0) strShown.append(buffer, static_cast<size_t>(n));
      }
    }
    EXPECT_NE(strShown.find("Password: "), std::string::npos) << c.szName;
    EXPECT_FALSE(EchoOn(fdSlave)) << c.szName << ": the prompt did not turn echo off";

    if (c.szTyped != nullptr)
      ASSERT_GT(::write(fdMaster, c.szTyped, std::char_traits<char>::length(c.szTyped)), 0);
    else
      ::kill(nPid, c.nSignal);

    int nStatus = 0;
    bool bEnded = false;
    while (!(bEnded = ::waitpid(nPid, &nStatus, WNOHANG) == nPid) && std::chrono::steady_clock::now() < tGiveUp) {
      // Keep the terminal's output flowing while the child ends.
      pollfd watch{fdMaster, POLLIN, 0};
      char buffer[256];
      if (::poll(&watch, 1, 50) > 0) (void)!::read(fdMaster, buffer, sizeof buffer);
    }
    if (!bEnded) {
      ::kill(nPid, SIGKILL);
      ::waitpid(nPid, &nStatus, 0);
      ADD_FAILURE() << c.szName << ": the prompt did not end";
    }
    if (c.nExpectSignal == 0) {
      EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << c.szName << ": status " << nStatus;
    } else {
      EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == c.nExpectSignal) << c.szName << ": status " << nStatus;
    }
    EXPECT_TRUE(EchoOn(fdSlave)) << c.szName << ": echo left off";
    ::close(fdMaster);
    ::close(fdSlave);
  }
}

}  // namespace
