// CMessageService: the one way operator messages (the system's "message boxes") are shown.
// The window installs a service that shows real message boxes (CQtMessageService); tests one that
// records and answers from a script. quorvel-cli shows no boxes: it writes its own lines. Callers
// hold a reference to the service they were given; it must outlive them. UI thread only: an update
// pass shows nothing, it returns its report to the UI thread.
#pragma once

#include <string>

enum class EMessageIcon { None, Information, Warning, Error, Question };
enum class EMessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class EMessageAnswer { Ok, Cancel, Yes, No };

struct CMessage {
  std::string strText;
  std::string strCaption;  // shown as given, even when empty
  EMessageIcon eIcon = EMessageIcon::None;
  EMessageButtons eButtons = EMessageButtons::Ok;

  // A message captioned with the application title, as most of the system's messages are.
  static CMessage App(std::string strText, EMessageIcon eIcon = EMessageIcon::None,
                      EMessageButtons eButtons = EMessageButtons::Ok);
  // A message with a caption of its own ("HTTP file error", or empty).
  static CMessage Plain(std::string strText, std::string strCaption,
                        EMessageIcon eIcon = EMessageIcon::None,
                        EMessageButtons eButtons = EMessageButtons::Ok);
};

class CMessageService {
 public:
  virtual ~CMessageService() = default;
  // Shows the message and waits for the operator's answer (modal).
  virtual EMessageAnswer Show(const CMessage& message) = 0;
};
