// A frame payload as any local peer may send it: it is refused or read, and a frame read encodes
// back to exactly the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dde/ddeframe.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string_view strPayload(reinterpret_cast<const char*>(pData), nSize);
  if (nSize >= CDdeFrame::kLengthBytes) (void)CDdeFrame::ReadLength(strPayload.data());
  CResult<CDdeFrame> frame = CDdeFrame::Decode(strPayload);
  if (!frame.IsOk()) return 0;
  FUZZ_CHECK(frame.Value().strService.size() <= CDdeFrame::kMaxNameBytes);
  FUZZ_CHECK(frame.Value().strData.size() <= CDdeFrame::kMaxDataBytes);
  CResult<std::string> encoded = frame.Value().Encode();
  FUZZ_CHECK(encoded.IsOk());
  FUZZ_CHECK(encoded.Value().size() == CDdeFrame::kLengthBytes + nSize);
  FUZZ_CHECK(CDdeFrame::ReadLength(encoded.Value().data()) == nSize);
  FUZZ_CHECK(std::string_view(encoded.Value()).substr(CDdeFrame::kLengthBytes) == strPayload);
  return 0;
}
