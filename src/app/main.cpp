// quorvel: the window program. Builds the real services (message boxes, modal windows, HTTPS)
// and hands them to the application object, which does the rest.
#include <QApplication>
#include <memory>

#include "app/quorvelapp.h"
#include "ui/execdialogrunner.h"
#include "ui/qtmessageservice.h"
#include "ui/uiresources.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  QApplication::setWindowIcon(AppIcon());

  CExecDialogRunner dialogs;
  CQtMessageService messages(dialogs);
  CQuorvelApp theApp(
      QCoreApplication::applicationFilePath().toStdString(), messages, dialogs,
      CQuorvelApp::FTransportFactory{});  // libcurl
  int nResult = theApp.InitInstance();
  theApp.ExitInstance();
  return nResult;
}
