// An answer document as any store may send it, searched with the selections the importers use
// (and, from the input's first line, any other), walked node by node and summarised.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzcheck.h"
#include "witsml/responsedocument.h"

namespace {

constexpr const char* kSelections[] = {
    "//logs/log",
    "//logs/log/logCurveInfo/*",
    "//logs/log/logData/*",
    "//rigs/rig/*",
    "//trajectorys/trajectory/mdMx",
    "//trajectorys/trajectory/trajectoryStation/md",
    "//trajectorys/trajectory/trajectoryStation[md > 1500.5]",
    "//wells/well | //wellbores/wellbore",
    "//*[@uid]",
};

void Inspect(const CResponseDocument& document, const CNodeList& arrNodes) {
  for (pugi::xml_node node : arrNodes) {
    (void)GetNodeText(node);
    std::string strUid;
    (void)GetAttributeText(node, &strUid);
    (void)LocalName(node.name());
  }
  (void)document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strInput(reinterpret_cast<const char*>(pData), nSize);
  size_t nBreak = strInput.find('\n');
  std::string_view strExpression = nBreak == std::string_view::npos ? std::string_view() : strInput.substr(0, nBreak);
  std::string_view strText = nBreak == std::string_view::npos ? strInput : strInput.substr(nBreak + 1);

  CResponseDocument document = CResponseDocument::Load(strText);
  FUZZ_CHECK(document.IsLoaded() == document.ParseError().empty());
  for (const char* pszSelection : kSelections) {
    CResult<CNodeList> nodes = document.SelectNodes(pszSelection);
    FUZZ_CHECK(nodes.IsOk());
    Inspect(document, nodes.Value());
  }
  if (!strExpression.empty()) {
    CResult<CNodeList> nodes = document.SelectNodes(strExpression);
    if (nodes.IsOk()) Inspect(document, nodes.Value());
  }
  // The walk visits every node once and ends.
  size_t nWalked = 0;
  pugi::xml_node root = document.Document();
  for (pugi::xml_node node = NextInSubtree(root, root); node; node = NextInSubtree(node, root)) ++nWalked;
  FUZZ_CHECK(nWalked <= strText.size() + 1);
  // A document moved to another owner keeps its nodes valid.
  CResponseDocument moved = std::move(document);
  CResult<CNodeList> all = moved.SelectNodes("//*");
  FUZZ_CHECK(all.IsOk());
  Inspect(moved, all.Value());
  return 0;
}
