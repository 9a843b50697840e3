// The certificate set the build makes once for the test stores (tests/support/CMakeLists.txt runs
// tools/teststore/makecertificates.py into build/testcerts). A store or WebSocket peer started with
// these arguments copies the set into its state folder instead of making three RSA keys (the CA's
// among them), about a second per start. Free functions; any thread.
#pragma once

#include <string>
#include <vector>

// {"--cert-dir", <build>/testcerts} when the build's set is there; {} otherwise, and the store then
// makes its own set as it does when started by hand.
std::vector<std::string> TestCertificateArgs();
