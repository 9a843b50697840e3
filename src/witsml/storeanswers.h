// Readers of the answers Connect asks for: the version text of a GetVersion reply, the
// capabilities of a GetCap answer and the wells of a well-list answer. They fill records the
// caller owns and keep nothing. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "witsml/capserverobj.h"
#include "witsml/responsedocument.h"
#include "witsml/wellobj.h"

// The version list of a GetVersion reply: the text of the element whose local name is exactly
// "Result" (so "ns1:Result" counts and "result" does not). When the reply is not XML, the
// classic text rule: from "<Result" on, after the first ">", before "</Result>". nullopt when
// there is no Result at all.
std::optional<std::string> FindVersionText(const std::string& strReply);

// Walks the whole document depth first; the text inside an element named (any case) name,
// email, phone, description, vendor, version or schemaversion fills that field, the last one in
// document order winning; each dataobject text is appended to dataObjects.
void ReadCapabilities(const CResponseDocument& document, CCapServerObj& capabilities);

// One record per child of a top-level "wells" element (any case), in order, whether or not any
// field was found; each field is the complete text of the child element of that name (any
// case; a wellLocation's parts are joined by blanks). Other children are skipped. Empty when the
// document has no "wells" element.
std::vector<CWellObj> ParseWells(const CResponseDocument& document);
// The texts inside element, each trimmed, joined by single blanks in document order ("WGS 84
// 31.402117 -103.611842" for a location of datum, latitude and longitude).
std::string JoinedLeafTexts(pugi::xml_node element);

// Whether the document's top level holds a "wells" element (any case, any prefix): a well-list
// answer that lacks one is no result document.
bool HasWellsElement(const CResponseDocument& document);
