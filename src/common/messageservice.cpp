/*
 * Builds messages captioned either with the application title from the shared texts or with the
 * caller's own caption.
 */
#include "common/messageservice.h"

#include "common/texts.h"

CMessage CMessage::App(std::string strText, EMessageIcon eIcon, EMessageButtons eButtons) {
  return CMessage{std::move(strText), kText::kAppTitle, eIcon, eButtons};
}

CMessage CMessage::Plain(std::string strText, std::string strCaption, EMessageIcon eIcon,
                         EMessageButtons eButtons) {
  return CMessage{std::move(strText), std::move(strCaption), eIcon, eButtons};
}
