/*
 * Fills the About box with VersionText: the program's version, build date and compiler, then the
 * versions of Qt, libcurl, pugixml and the ODBC driver manager.
 */
#include "ui/aboutdlg.h"

#include <pugixml.hpp>

#include <QtGlobal>

#include "db/dynadatabase.h"
#include "ui/uiresources.h"
#include "witsml/curltransport.h"

namespace {

std::string CompilerText() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
  InitUiResources();
  m_ui.setupUi(this);
  setWindowIcon(AppIcon());
  m_ui.m_staticVersions->setText(QString::fromStdString(VersionText()));
}

std::string CAboutDlg::VersionText() {
  std::string strDriverManager = CDynaDatabase::DriverManagerVersion();
  return std::string("Version ") + QUORVEL_VERSION + "\nBuilt " + __DATE__ + " with " + CompilerText() +
         "\n\nQt " + qVersion() + "\nlibcurl " + CCurlTransport::LibraryVersion() + "\npugixml " +
         std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION % 1000 / 10) +
         "\nunixODBC " + (strDriverManager.empty() ? std::string("(version not given)") : strDriverManager);
}
