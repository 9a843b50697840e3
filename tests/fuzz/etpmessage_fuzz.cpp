// A WebSocket frame as any ETP store may send it: it is refused with a reason or read, and a
// message read encodes to a frame that reads back to the same message and encodes to the same
// bytes again (the first encoding may differ from the input: varints with spare bytes, blocks
// with sizes and maps with a key twice all read, and are written in the one short form).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "etp/etpmessage.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::span<const uint8_t> frame(pData, nSize);
  CResult<CEtpFrame> split = ReadEtpFrame(frame);
  CResult<CEtpMessage> message = DecodeEtpMessage(frame);
  if (!message.IsOk()) {
    FUZZ_CHECK(!message.Status().Message().empty());
    return 0;
  }
  FUZZ_CHECK(split.IsOk());
  FUZZ_CHECK(split.Value().nBodyIndex == message.Value().body.index());
  const std::vector<uint8_t> arrEncoded = EncodeEtpMessage(message.Value());
  FUZZ_CHECK(arrEncoded.size() <= nSize);
  CResult<CEtpMessage> again = DecodeEtpMessage(arrEncoded);
  FUZZ_CHECK(again.IsOk());
  FUZZ_CHECK(again.Value().body.index() == message.Value().body.index());
  FUZZ_CHECK(again.Value().header == message.Value().header);
  FUZZ_CHECK(EncodeEtpMessage(again.Value()) == arrEncoded);
  return 0;
}
