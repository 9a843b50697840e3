"""Makes a fresh certificate set for the test stores once, into a folder they copy from (--cert-dir):

    python3 tools/teststore/makecertificates.py FOLDER

The set: a private CA (ca.pem/.key), a server certificate it signs for DNS:localhost and IP:127.0.0.1
(server.pem/.key), a self-signed one nobody trusts (untrusted.pem/.key) and one the CA signs for
elsewhere.example only (wrongname.pem/.key, for the WebSocket peer). The build runs this into
build/testcerts; a store started without --cert-dir still makes its own set in its state folder.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import storesetup  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print("usage: makecertificates.py FOLDER", file=sys.stderr)
        return 2
    folder = os.path.abspath(argv[1])
    os.makedirs(folder, exist_ok=True)
    # A fresh set every time: the build runs this again only when the generation code changed.
    for name in storesetup.CERTIFICATE_FILES + storesetup.WRONG_NAME_FILES:
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    storesetup.ensure_certificates(folder)
    storesetup.ensure_wrong_name_certificate(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
