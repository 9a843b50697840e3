#include "common/messageservice.h"

#include <cstdio>

#include "common/texts.h"

CMessage CMessage::App(std::string strText, EMessageIcon eIcon, EMessageButtons eButtons) {
  return CMessage{std::move(strText), kText::kAppTitle, eIcon, eButtons};
}

CMessage CMessage::Plain(std::string strText, std::string strCaption, EMessageIcon eIcon,
                         EMessageButtons eButtons) {
  return CMessage{std::move(strText), std::move(strCaption), eIcon, eButtons};
}

EMessageAnswer CConsoleMessageService::Show(const CMessage& message) {
  if (message.strCaption.empty())
    std::fprintf(stderr, "%s\n", message.strText.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", message.strCaption.c_str(), message.strText.c_str());
  bool bYesNo = message.eButtons == EMessageButtons::YesNo ||
                message.eButtons == EMessageButtons::YesNoCancel;
  return bYesNo ? EMessageAnswer::Yes : EMessageAnswer::Ok;
}
