// quorvel: the window program. Builds the real services (message boxes, modal windows, HTTPS)
// and hands them to the application object, which does the rest.
//   quorvel [--ini PATH]   PATH: the settings file (see CSettingsFileLocation for the default)
#include <QApplication>
#include <QStringList>
#include <sys/prctl.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/quorvelapp.h"
#include "ui/execdialogrunner.h"
#include "ui/qtmessageservice.h"
#include "ui/uiresources.h"

namespace {

// The value of --ini, "" when not given; nullopt (after saying why) for arguments it does not
// know. Qt has taken its own options out already.
std::optional<std::string> SettingsPathArgument(const QStringList& arrArgs) {
  std::string strPath;
  for (qsizetype i = 1; i < arrArgs.size(); ++i) {
    if (arrArgs[i] == QStringLiteral("--ini") && i + 1 < arrArgs.size()) {
      strPath = arrArgs[++i].toStdString();
      continue;
    }
    std::fprintf(stderr, "usage: quorvel [--ini PATH]\n");
    return std::nullopt;
  }
  return strPath;
}

}  // namespace

int main(int argc, char** argv) {
  // The process holds the store and database passwords: no core dump of it, and no other
  // process of the user may read its memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  QApplication::setWindowIcon(AppIcon());

  CExecDialogRunner dialogs;
  CQtMessageService messages(dialogs);
  CQuorvelApp theApp(
      QCoreApplication::applicationFilePath().toStdString(), messages, dialogs,
      CQuorvelApp::FTransportFactory{});  // libcurl
  std::optional<std::string> strSettingsPath = SettingsPathArgument(QCoreApplication::arguments());
  if (!strSettingsPath) return 2;
  theApp.SetGivenSettingsPath(*strSettingsPath);
  int nResult = theApp.InitInstance();
  theApp.ExitInstance();
  return nResult;
}
