// CSoapEnvelope: the fixed texts of a store request (envelope pieces, operation elements and the
// GetFromStore wrapper) and their assembly into the body that is posted. Stores compare these
// texts closely enough that they are kept byte for byte as the store client has always sent
// them. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

// Which elements a GetFromStore answer carries: everything, or only what the query names.
enum class EReturnElements { All, Requested };

class CSoapEnvelope {
 public:
  // XML declaration and Envelope start tag.
  static const std::string& EnvelopeHead();
  // Body start tag (it ends in "' >").
  static const std::string& BodyOpen();
  // Body and Envelope end tags.
  static const std::string& EnvelopeClose();

  // The posted body: head, body start, the operation element, close; nothing between them.
  static std::string BuildBody(std::string_view strRequest);

  static std::string BuildGetVersion();
  static std::string BuildGetCap();
  // strEscapedQuery must already have been through EscapeQuery; strType ("well", "log"...) is
  // placed as given.
  static std::string BuildGetFromStore(std::string_view strType, std::string_view strEscapedQuery,
                                       EReturnElements eReturn);
};
