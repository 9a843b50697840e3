// How fast a large log answer becomes selected rows: result extraction from the SOAP reply, the
// DOM of the result document, and the selection "//logs/log/logData/*". The answer is a 50 MB
// GetFromStore reply of a depth log as stores send it (escaped XMLout, CR/LF line ends).
// Reports MB/s of reply text per CPU second (the machine may be shared; waiting is not work).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "witsml/httptransport.h"
#include "witsml/soapenvelope.h"
#include "witsml/storeclient.h"
#include "witsml/storesession.h"
#include "witsml/storestack.h"
#include "witsml/storesettings.h"
#include "witsml/transportlog.h"

namespace {

constexpr size_t kReplyBytes = 50u * 1024 * 1024;
constexpr int kCurves = 12;

// A 1.4.1.1 depth log with kCurves curves, escaped into a GetFromStore reply of about nBytes.
std::string MakeLogReply(size_t nBytes, size_t* pRows) {
  std::string strReply =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap:Envelope "
      "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n<soap:Body>"
      "<WMLS_GetFromStoreResponse xmlns=\"http://www.witsml.org/message/120\">"
      "<Result>1</Result><XMLout xsi:type=\"xsd:string\">"
      "&lt;logs xmlns=\"http://www.witsml.org/schemas/1series\" version=\"1.4.1.1\"&gt;\r\n"
      "&lt;log uidWell=\"w-12\" uidWellbore=\"B-01\" uid=\"f34a\"&gt;&lt;name&gt;Bench&lt;/name&gt;\r\n";
  std::string strMnemonics = "DEPT";
  std::string strUnits = "m";
  for (int i = 1; i < kCurves; ++i) {
    strReply += "&lt;logCurveInfo uid=\"C" + std::to_string(i) + "\"&gt;&lt;mnemonic&gt;C" +
                std::to_string(i) + "&lt;/mnemonic&gt;&lt;unit&gt;m&lt;/unit&gt;&lt;/logCurveInfo&gt;\r\n";
    strMnemonics += ",C" + std::to_string(i);
    strUnits += ",m";
  }
  strReply += "&lt;logData&gt;&lt;mnemonicList&gt;" + strMnemonics + "&lt;/mnemonicList&gt;&lt;unitList&gt;" +
              strUnits + "&lt;/unitList&gt;\r\n";
  const std::string strTail =
      "&lt;/logData&gt;&lt;/log&gt;&lt;/logs&gt;</XMLout><SuppMsgOut /></WMLS_GetFromStoreResponse>"
      "</soap:Body></soap:Envelope>\r\n";
  strReply.reserve(nBytes + 256);
  char szRow[512];
  size_t nRows = 0;
  while (strReply.size() + strTail.size() < nBytes) {
    int n = std::snprintf(szRow, sizeof szRow, "&lt;data&gt;%.2f", 1000.0 + 0.5 * static_cast<double>(nRows));
    strReply.append(szRow, static_cast<size_t>(n));
    for (int i = 1; i < kCurves; ++i) {
      n = std::snprintf(szRow, sizeof szRow, ",%.4f", 0.001 * static_cast<double>((nRows * 7919 + i * 104729) % 100000));
      strReply.append(szRow, static_cast<size_t>(n));
    }
    strReply += "&lt;/data&gt;\r\n";
    ++nRows;
  }
  strReply += strTail;
  *pRows = nRows;
  return strReply;
}

// Hands over the prepared reply without copying it, as the real transport hands over what it read.
class CPreparedTransport : public CHttpTransport {
 public:
  CHttpReply Post(const CHttpRequest&) override {
    CHttpReply reply;
    reply.nHttpStatus = 200;
    reply.strBody = std::move(m_strNext);
    return reply;
  }
  std::string m_strNext;
};

void BM_LogAnswerToSelectedRows(benchmark::State& state) {
  size_t nRows = 0;
  const std::string strReply = MakeLogReply(kReplyBytes, &nRows);
  CStoreSettings settings;
  settings.strTransportLogPath = "/dev/null";
  CPreparedTransport* pTransport = nullptr;
  CStoreStack stack(settings, [&pTransport](const CStoreSettings&) {
    auto pPrepared = std::make_unique<CPreparedTransport>();
    pTransport = pPrepared.get();
    return pPrepared;
  });
  CPreparedTransport& transport = *pTransport;
  CStoreSession& session = stack.Session();
  (void)session.SetServer("localhost:1");
  const std::string strRequest = CSoapEnvelope::BuildGetVersion();

  auto HandleOneAnswer = [&]() {
    if (!session.PostToStore(strRequest).IsOk()) state.SkipWithError("PostToStore failed");
    CResponseDocument document = session.LoadResponseDocument();
    CResult<CNodeList> rows = document.SelectNodes("//logs/log/logData/*");
    if (!rows.IsOk() || rows.Value().size() != nRows + 2) state.SkipWithError("wrong selection");
    benchmark::DoNotOptimize(rows);
  };

  // One untimed answer first: the program handles answers all day, and the first one in a fresh
  // process mostly pays for the operating system handing out new memory pages, not for parsing.
  transport.m_strNext = strReply;
  HandleOneAnswer();

  for (auto _ : state) {
    state.PauseTiming();
    transport.m_strNext = strReply;  // what the network delivered
    state.ResumeTiming();
    HandleOneAnswer();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strReply.size()));
  state.counters["rows"] = static_cast<double>(nRows);
  state.counters["MB"] = static_cast<double>(strReply.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LogAnswerToSelectedRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
