#include "ui/helplauncher.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "common/messageservice.h"
#include "common/texts.h"

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

CHelpLauncher::CHelpLauncher(std::string strHelpPath, CMessageService& messages, FOpener opener)
    : m_strHelpPath(std::move(strHelpPath)), m_messages(messages), m_opener(std::move(opener)) {
  if (!m_opener) m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::string CHelpLauncher::ResolveHelpFile() const {
  std::filesystem::path helpPath(m_strHelpPath);
  if (IsFile(helpPath)) return m_strHelpPath;
  std::filesystem::path manualPath = helpPath;
  manualPath.replace_extension(".html");
  if (IsFile(manualPath)) return manualPath.string();
  return {};
}

CStatus CHelpLauncher::ShowHelp() {
  std::string strFile = ResolveHelpFile();
  if (strFile.empty()) {
    m_messages.Show(CMessage::App(kText::kHelpMissing + m_strHelpPath, EMessageIcon::Warning));
    return CStatus::Error("Help", "missing " + m_strHelpPath);
  }
  if (!m_opener(QUrl::fromLocalFile(QString::fromStdString(strFile)))) {
    m_messages.Show(CMessage::App(kText::kHelpNotOpened + strFile, EMessageIcon::Warning));
    return CStatus::Error("Help", "no viewer for " + strFile);
  }
  return CStatus::Ok();
}
