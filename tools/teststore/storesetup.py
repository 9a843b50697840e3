"""What both test store servers share: the command line, the state folder (certificates, ready file,
control file) and HTTP authentication.

Everything here runs on the server's start-up thread except Authenticator and ControlFile, which the
connection threads share (both guard their state with a lock).
"""

import argparse
import base64
import hashlib
import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

REALM = "WITSML Store"


def parse_command_line(description, argv=None, add_arguments=None):
    """The servers' command line; --password-env names an environment variable holding the password.
    add_arguments(parser), when given, adds a server's own options."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--data", required=True, help="folder of WITSML documents to serve")
    parser.add_argument("--state-dir", required=True, help="certificates, ready.json, control.json, request log")
    parser.add_argument("--cert-dir", default=None,
                        help="a certificate set made beforehand (makecertificates.py; the build keeps one in "
                        "testcerts) copied into the state folder instead of making a new CA and keys")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--user", default="demo")
    parser.add_argument("--password", default=None)
    parser.add_argument("--password-env", default=None, help="take the password from this environment variable")
    parser.add_argument("--auth", choices=("basic", "digest"), default="basic")
    parser.add_argument("--version-text", default=None, help="GetVersion Result text")
    parser.add_argument("--row-cap", type=int, default=0, help="most data rows per log answer (0: no cap)")
    parser.add_argument("--grow-well", default="", help="uid of the well that --grow-rows-every and "
                        "--grow-stations-every grow (default: every well)")
    parser.add_argument("--grow-rows-every", type=float, default=0, metavar="SECONDS",
                        help="each log gets a row every SECONDS, as while drilling (0: no timed growth)")
    parser.add_argument("--grow-stations-every", type=float, default=0, metavar="SECONDS",
                        help="each trajectory gets a station every SECONDS (0: none)")
    parser.add_argument("--grow-depth-step", type=float, default=0, metavar="STEP",
                        help="index step of the rows grown into depth logs (default: the log's last step)")
    if add_arguments is not None:
        add_arguments(parser)
    args = parser.parse_args(argv)
    if args.password is not None and args.password_env is not None:
        parser.error("give --password or --password-env, not both")
    if args.password_env is not None:
        if args.password_env not in os.environ:
            parser.error("environment variable %s is not set" % args.password_env)
        args.password = os.environ[args.password_env]
    elif args.password is None:
        args.password = "demo"
    if not os.path.isdir(args.data):
        parser.error("data folder not found: %s" % args.data)
    args.state_dir = os.path.abspath(args.state_dir)
    if args.cert_dir is not None:
        args.cert_dir = os.path.abspath(args.cert_dir)
        missing = missing_certificates(args.cert_dir)
        if missing:
            parser.error("--cert-dir %s lacks %s" % (args.cert_dir, ", ".join(missing)))
    return args


# ---------------------------------------------------------------------------------------------
# Certificates

def _openssl(*arguments, cwd):
    """Runs the openssl command line; a failure stops the start with openssl's own message."""
    done = subprocess.run(["openssl", *arguments], cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("openssl %s failed: %s" % (arguments[0], done.stderr.strip()))


# The set every store serves from: a private CA, a server certificate it signs and a self-signed one
# nobody trusts. The WebSocket peer of the transport tests adds one the CA signs for another host.
CERTIFICATE_FILES = ("ca.pem", "ca.key", "server.pem", "server.key", "untrusted.pem", "untrusted.key")
WRONG_NAME_FILES = ("wrongname.pem", "wrongname.key")


def missing_certificates(folder):
    """The files of CERTIFICATE_FILES not in folder."""
    return [name for name in CERTIFICATE_FILES if not os.path.exists(os.path.join(folder, name))]


def ensure_certificates(state_dir):
    """Creates, when missing, a private CA (ca.pem/ca.key), a server certificate it signs
    (server.pem/server.key) and a self-signed certificate nobody trusts (untrusted.pem/.key), all for
    DNS:localhost and IP:127.0.0.1. Files are made in a scratch folder and moved in when complete, so a
    start that dies half-way leaves no half set behind."""
    if not missing_certificates(state_dir):
        return
    alt_names = "subjectAltName=DNS:localhost,IP:127.0.0.1"
    with tempfile.TemporaryDirectory(dir=state_dir) as scratch:
        _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                 "-days", "3650", "-subj", "/CN=Quorvel Test Store CA",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=scratch)
        _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                 "-subj", "/CN=localhost", cwd=scratch)
        with open(os.path.join(scratch, "server.ext"), "w") as ext:
            ext.write(alt_names + "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage=serverAuth\n")
        _openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-out", "server.pem", "-days", "825", "-sha256", "-extfile", "server.ext", cwd=scratch)
        _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "untrusted.key",
                 "-out", "untrusted.pem", "-days", "825", "-subj", "/CN=localhost",
                 "-addext", alt_names, cwd=scratch)
        for name in CERTIFICATE_FILES:
            os.replace(os.path.join(scratch, name), os.path.join(state_dir, name))


def ensure_wrong_name_certificate(state_dir):
    """Creates, when missing, wrongname.pem/.key: signed by the folder's CA (ensure_certificates first)
    for elsewhere.example only, so trusted but not for localhost."""
    if all(os.path.exists(os.path.join(state_dir, name)) for name in WRONG_NAME_FILES):
        return
    with tempfile.TemporaryDirectory(dir=state_dir) as scratch:
        _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "wrongname.key", "-out", "wrongname.csr",
                 "-subj", "/CN=elsewhere.example", cwd=scratch)
        with open(os.path.join(scratch, "wrongname.ext"), "w") as ext:
            ext.write("subjectAltName=DNS:elsewhere.example\nbasicConstraints=CA:FALSE\n"
                      "extendedKeyUsage=serverAuth\n")
        _openssl("x509", "-req", "-in", "wrongname.csr", "-CA", os.path.join(state_dir, "ca.pem"),
                 "-CAkey", os.path.join(state_dir, "ca.key"), "-CAserial", "ca.srl", "-CAcreateserial",
                 "-out", "wrongname.pem",
                 "-days", "825", "-sha256", "-extfile", "wrongname.ext", cwd=scratch)
        for name in WRONG_NAME_FILES:
            os.replace(os.path.join(scratch, name), os.path.join(state_dir, name))


def copy_certificates(cert_dir, state_dir):
    """Copies a set made beforehand into the state folder: making a CA and three RSA keys costs about a
    second, which a test run starting hundreds of stores pays once instead. Keys stay readable by their
    owner only. The wrong-name pair comes along when the set has it; one left from another CA goes."""
    for name in CERTIFICATE_FILES + WRONG_NAME_FILES:
        source = os.path.join(cert_dir, name)
        target = os.path.join(state_dir, name)
        if not os.path.exists(source):
            if os.path.exists(target):
                os.remove(target)
            continue
        scratch = target + ".tmp"
        shutil.copyfile(source, scratch)
        os.chmod(scratch, 0o600 if name.endswith(".key") else 0o644)
        os.replace(scratch, target)


def prepare_state_dir(state_dir, cert_dir=None):
    """Creates the state folder, its certificates (copied from cert_dir when given, else made when
    missing) and an empty request log; drops a ready file left by an earlier run so that nobody
    mistakes it for this run's."""
    os.makedirs(state_dir, exist_ok=True)
    ready = os.path.join(state_dir, "ready.json")
    if os.path.exists(ready):
        os.remove(ready)
    if cert_dir is not None:
        copy_certificates(cert_dir, state_dir)
    ensure_certificates(state_dir)
    requests = os.path.join(state_dir, "requests")
    os.makedirs(requests, exist_ok=True)
    for name in os.listdir(requests):
        os.remove(os.path.join(requests, name))


def write_ready_file(state_dir, host, port):
    """Writes ready.json atomically (readers never see half a file) and announces READY on stdout."""
    url_host = "[%s]" % host if ":" in host else host
    content = {"port": port, "ca": os.path.join(state_dir, "ca.pem"), "pid": os.getpid(),
               "url": "https://%s:%d/" % (url_host, port)}
    scratch = os.path.join(state_dir, "ready.json.tmp")
    with open(scratch, "w") as out:
        json.dump(content, out)
    os.replace(scratch, os.path.join(state_dir, "ready.json"))
    print("READY port=%d" % port, flush=True)


def remove_ready_file(state_dir):
    try:
        os.remove(os.path.join(state_dir, "ready.json"))
    except OSError:
        pass


# ---------------------------------------------------------------------------------------------
# Control file

class ControlFile:
    """state-dir/control.json, read on every request so that tests can change behaviour between two
    requests. Also keeps the faultCount budget: it starts again whenever fault or faultCount change."""

    def __init__(self, state_dir):
        self.path = os.path.join(state_dir, "control.json")
        self.lock = threading.Lock()
        self.budget_key = None
        self.budget_left = None

    def read(self):
        """The control settings, {} when the file is missing. A file caught while being rewritten in
        place is read again a few times before it counts as empty."""
        for attempt in range(5):
            try:
                with open(self.path, encoding="utf-8") as source:
                    text = source.read()
            except FileNotFoundError:
                return {}
            except OSError:
                text = ""
            try:
                control = json.loads(text) if text.strip() else {}
                return control if isinstance(control, dict) else {}
            except ValueError:
                time.sleep(0.05)
        print("teststore: control.json is not valid JSON; ignored", file=sys.stderr, flush=True)
        return {}

    def take_fault(self, control):
        """The fault to apply to this request, or None. Spends one unit of faultCount when given."""
        fault = control.get("fault")
        if not isinstance(fault, dict) or not fault.get("kind"):
            return None
        count = control.get("faultCount")
        if count is None:
            return fault
        with self.lock:
            key = json.dumps([fault, count], sort_keys=True)
            if key != self.budget_key:
                self.budget_key = key
                self.budget_left = int(count)
            if self.budget_left <= 0:
                return None
            self.budget_left -= 1
            return fault


# ---------------------------------------------------------------------------------------------
# Authentication

class Authenticator:
    """Checks the Authorization header of a request against one user and password, Basic or Digest
    (MD5, qop auth or none). Digest nonces are remembered for the life of the server."""

    def __init__(self, user, password, scheme="basic"):
        self.user = user
        self.password = password
        self.scheme = scheme
        self.nonces = set()
        self.lock = threading.Lock()

    def challenge(self):
        """The WWW-Authenticate value of a 401 answer."""
        if self.scheme == "digest":
            nonce = secrets.token_hex(16)
            with self.lock:
                self.nonces.add(nonce)
            return 'Digest realm="%s", qop="auth", nonce="%s", opaque="%s", algorithm=MD5' % (
                REALM, nonce, hashlib.md5(REALM.encode()).hexdigest())
        return 'Basic realm="%s"' % REALM

    def check(self, method, authorization):
        """True when the Authorization header value proves the configured credentials."""
        if not authorization:
            return False
        scheme, _, value = authorization.strip().partition(" ")
        if self.scheme == "basic":
            if scheme.lower() != "basic":
                return False
            try:
                decoded = base64.b64decode(value.strip(), validate=True).decode("utf-8")
            except (ValueError, UnicodeDecodeError):
                return False
            user, _, password = decoded.partition(":")
            return secrets.compare_digest(user, self.user) and secrets.compare_digest(password, self.password)
        if scheme.lower() != "digest":
            return False
        fields = parse_digest_fields(value)
        with self.lock:
            known = fields.get("nonce") in self.nonces
        if not known or fields.get("username") != self.user or fields.get("realm") != REALM:
            return False

        def md5(text):
            return hashlib.md5(text.encode("utf-8")).hexdigest()

        ha1 = md5("%s:%s:%s" % (self.user, REALM, self.password))
        ha2 = md5("%s:%s" % (method, fields.get("uri", "")))
        if fields.get("qop"):
            expected = md5(":".join((ha1, fields["nonce"], fields.get("nc", ""), fields.get("cnonce", ""),
                                     fields["qop"], ha2)))
        else:
            expected = md5("%s:%s:%s" % (ha1, fields["nonce"], ha2))
        return secrets.compare_digest(expected, fields.get("response", ""))


def serve_until_terminated(server, state_dir, host):
    """Announces the server in the ready file, serves until SIGTERM or Ctrl-C, then closes it and
    removes the ready file, so a client never finds the file of a store that has gone."""
    def stop(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    write_ready_file(state_dir, host, server.server_address[1])
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        remove_ready_file(state_dir)


def parse_digest_fields(value):
    """name=value and name="value" pairs of a Digest header, split at commas outside quotes."""
    fields = {}
    name, current, quoted, in_value = "", "", False, False
    for char in value + ",":
        if quoted:
            if char == '"':
                quoted = False
            else:
                current += char
        elif char == '"':
            quoted = True
        elif char == "=" and not in_value:
            name, current, in_value = current.strip(), "", True
        elif char == ",":
            if name:
                fields[name.lower()] = current.strip()
            name, current, in_value = "", "", False
        else:
            current += char
    return fields
