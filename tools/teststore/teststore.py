#!/usr/bin/env python3
"""WITSML test store: HTTPS on loopback, HTTP Basic (or Digest) auth, Store API 1.2.0 as SOAP 1.1 RPC.

    python3 tools/teststore/teststore.py --data DIR --state-dir DIR [--host 127.0.0.1] [--port 0]
        [--user NAME --password PW | --password-env VAR] [--auth basic|digest] [--version-text TEXT]
        [--row-cap N] [--grow-well UID] [--grow-rows-every SECONDS] [--grow-stations-every SECONDS]
        [--grow-depth-step STEP] [--cert-dir FOLDER]

The state folder gets a private CA, a server certificate it signs for localhost and 127.0.0.1 and a
self-signed one nobody trusts; --cert-dir copies a set made beforehand (makecertificates.py, which the
build runs once into build/testcerts for the tests) instead of making new keys at every start.

HTTP/1.1 is handled here on plain sockets so that every request can be logged byte for byte
(state-dir/requests/NNNN.head and NNNN.body, from 0001, 401s included) and so that faults can be
injected at any point of an answer. One thread per connection; connections are kept alive, so a client
can answer an auth challenge on the same connection.

state-dir/control.json is read on every request (write it whole, e.g. write a scratch file and rename):
    "fault": {"kind": "status", "status": 503, "body": "text"} | {"kind": "malformed"} | {"kind": "truncated"}
             | {"kind": "slow", "seconds": 5} | {"kind": "stall", "seconds": 30} | {"kind": "drop"}
             | {"kind": "trickle", "interval": 0.5, "seconds": 30}
             | {"kind": "huge", "megabytes": 100} | {"kind": "gzipbomb", "megabytes": 1024} | {"kind": "raw", "body": "...", "status": 200,
             "contentType": "text/xml", "encoding": "utf-16"}
             | {"kind": "redirect", "status": 302, "location": "https://..."}
    "faultCount": N          the fault hits the next N requests only (drop and slow act before the
                             credentials are checked, the others after, on authorised requests only)
    "faultType": "log"       the fault hits only GetFromStore requests for this data object type
                             (others are answered as usual and spend no faultCount)
    "rowCap": N              most data rows per log answer; a cut answer has Result 2
    "grow": {"stations": K, "rows": M}   every GetFromStore extends the trajectories / logs it reads
                             (add "maxStations": S / "maxRows": R to stop them at that size)
    "growByTime": {"well": UID, "rowSeconds": R, "stationSeconds": S, "depthStep": D}
                             growth by the clock: each log of well UID gets a row every R seconds, each
                             trajectory a station every S seconds, counted from the first read after this
                             setting came (replaces --grow-well, --grow-rows-every, --grow-stations-every
                             and --grow-depth-step; {} stops it)
    "stationRange": "ignored"   mdMn and mdMx of trajectory queries bound nothing (every station is sent)
    "stationCap": N          most stations per trajectory answer; a cut answer has Result 2
    "answerStyle": "1.3.1.1" cut answers keep Result 1 and say nothing; log data answers name their columns by
                             columnIndex (logCurveInfo, indexCurve) instead of mnemonicList and unitList
    "columnOrder": "reversed"   log data answers give the curve columns in the reverse of the order asked
    "extraDataRow": "TEXT"   every log data answer starts with this data row (a mnemonic list sent as a row)
    "versionText": "..."     GetVersion Result text
    "certificate": "untrusted"   new connections get the self-signed untrusted.pem (read at connect)
    "gzip": false            answers are sent uncompressed even to a client that accepts gzip
    "dropIdle": true         after each answer the connection is closed without saying so, as a
                             store does that drops idle connections; the client finds it dead

Every request also gets state-dir/requests/NNNN.json: the connection it came on (numbered from 1 in
the order connections were accepted), the status answered, and the body bytes sent on the wire
(compressed when the answer was).
"""

import email.utils
import gzip
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import traceback
import zlib
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import storesetup  # noqa: E402
import witsmlstore  # noqa: E402

MESSAGE_NAMESPACE = "http://www.witsml.org/message/120"
SOAP_ENVELOPE = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP_ENCODING = "http://schemas.xmlsoap.org/soap/encoding/"
XML_CONTENT_TYPE = "text/xml; charset=utf-8"
SERVER_NAME = "QuorvelTestStore/1.0"

MAX_HEAD_BYTES = 64 * 1024
IDLE_TIMEOUT_SECONDS = 300
STREAM_CHUNK_BYTES = 256 * 1024

REASONS = {100: "Continue", 200: "OK", 301: "Moved Permanently", 302: "Found", 303: "See Other",
           307: "Temporary Redirect", 308: "Permanent Redirect", 400: "Bad Request", 401: "Unauthorized",
           403: "Forbidden", 404: "Not Found", 405: "Method Not Allowed", 407: "Proxy Authentication Required",
           411: "Length Required", 413: "Payload Too Large", 415: "Unsupported Media Type",
           500: "Internal Server Error", 502: "Bad Gateway", 503: "Service Unavailable",
           504: "Gateway Timeout"}

# WMLS_GetBaseMsg texts for the Result values this store gives.
BASE_MESSAGES = {
    1: "Function completed successfully",
    2: "Function completed successfully but some data was not returned",
    witsmlstore.ERR_BAD_TYPE: "The WMLtypeIn is not supported by the server",
    witsmlstore.ERR_MISSING_QUERY: "Missing input template (QueryIn)",
    witsmlstore.ERR_QUERY_NOT_XML: "The input template is not well-formed XML",
    witsmlstore.ERR_BAD_OPTIONS: "OptionsIn is not encoded as name=value pairs",
    witsmlstore.ERR_BAD_RETURN_ELEMENTS: "The returnElements value is not supported",
    witsmlstore.ERR_QUERY_ROOT: "The input template root does not match WMLtypeIn",
}


class SoapFault(Exception):
    """A request that cannot be answered as a Store API call; becomes a SOAP Fault with HTTP 500."""

    def __init__(self, code, text):
        super().__init__(text)
        self.code = code
        self.text = text


class ClientGone(Exception):
    """The client closed the connection or sent something that is not HTTP."""


# ---------------------------------------------------------------------------------------------
# SOAP

def parse_soap_request(body):
    """(operation name, {part name: text}) of a SOAP 1.1 request, matched by local names only.

    Clients differ in prefixes and declarations (one sends xsi:type='xsd:string' without declaring xsd),
    so nothing here depends on namespaces. A body that is not XML raises SoapFault.
    """
    try:
        envelope = ET.fromstring(body)
    except ET.ParseError as error:
        raise SoapFault("Client", "Request is not well-formed XML: %s" % error)
    if witsmlstore.local_name(envelope.tag) != "Envelope":
        raise SoapFault("Client", "Request is not a SOAP envelope")
    soap_body = next((child for child in envelope if witsmlstore.local_name(child.tag) == "Body"), None)
    if soap_body is None or not len(soap_body):
        raise SoapFault("Client", "SOAP envelope has no Body content")
    operation = soap_body[0]
    parts = {witsmlstore.local_name(part.tag): part.text or "" for part in operation}
    return witsmlstore.local_name(operation.tag), parts


def soap_envelope(inner):
    return ('<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="%s" xmlns:SOAP-ENC="%s" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">'
            '<SOAP-ENV:Body SOAP-ENV:encodingStyle="%s">%s</SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (SOAP_ENVELOPE, SOAP_ENCODING, SOAP_ENCODING, inner))


def soap_response_open(operation):
    return '<ns1:%sResponse xmlns:ns1="%s">' % (operation, MESSAGE_NAMESPACE)


def soap_response(operation, parts):
    """A whole RPC response: parts is a list of (name, xsd type, text), text escaped here."""
    inner = soap_response_open(operation)
    for name, xsd_type, text in parts:
        inner += '<%s xsi:type="xsd:%s">%s</%s>' % (name, xsd_type, escape(str(text)), name)
    inner += "</ns1:%sResponse>" % operation
    return soap_envelope(inner)


def soap_fault(code, text):
    return soap_envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:%s</faultcode><faultstring>%s</faultstring>"
                         "</SOAP-ENV:Fault>" % (code, escape(text)))


# ---------------------------------------------------------------------------------------------
# HTTP requests

class Request:
    """One HTTP request as read from the connection: the raw head and body bytes and their parsed parts."""

    def __init__(self, head, body, content, method, target, version, headers):
        self.head = head
        self.body = body  # as received, chunk framing included
        self.content = content  # the body with any chunk framing removed
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers

    def header(self, name, default=""):
        return self.headers.get(name.lower(), default)

    def keep_alive(self):
        connection = self.header("connection").lower()
        if "close" in connection:
            return False
        return self.version != "HTTP/1.0" or "keep-alive" in connection


def read_head(reader):
    """The bytes of a request line and its header lines up to the empty line, or None at end of input."""
    head = b""
    while True:
        line = reader.readline(MAX_HEAD_BYTES + 1)
        if not line:
            if head.strip():
                raise ClientGone("connection closed inside a request head")
            return None
        if not head and line in (b"\r\n", b"\n"):
            continue  # blank lines between requests are allowed
        head += line
        if len(head) > MAX_HEAD_BYTES:
            raise ClientGone("request head too long")
        if line in (b"\r\n", b"\n"):
            return head


def read_exactly(reader, count):
    data = reader.read(count)
    if len(data) != count:
        raise ClientGone("connection closed inside a request body")
    return data


def read_chunked(reader):
    """Raw bytes of a chunked body (framing kept, as received) and the decoded content."""
    raw, content = b"", b""
    while True:
        line = reader.readline(1024)
        if not line:
            raise ClientGone("connection closed inside a chunked body")
        raw += line
        size = int(line.split(b";")[0].strip() or b"0", 16)
        if size == 0:
            while True:
                trailer = reader.readline(MAX_HEAD_BYTES)
                raw += trailer
                if trailer in (b"\r\n", b"\n", b""):
                    return raw, content
        chunk = read_exactly(reader, size)
        raw += chunk
        content += chunk
        raw += reader.readline(8)


def read_request(reader, writer):
    """Reads one whole request. Answers Expect: 100-continue first, so that clients send the body
    before they learn whether their credentials are good, and every request is logged whole."""
    head = read_head(reader)
    if head is None:
        return None
    lines = head.decode("latin-1").splitlines()
    try:
        method, target, version = lines[0].split(" ", 2)
    except ValueError:
        raise ClientGone("bad request line")
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            name = name.strip().lower()
            headers[name] = headers[name] + ", " + value.strip() if name in headers else value.strip()
    if "100-continue" in headers.get("expect", "").lower():
        writer.write(b"HTTP/1.1 100 Continue\r\n\r\n")
        writer.flush()
    if "chunked" in headers.get("transfer-encoding", "").lower():
        raw, content = read_chunked(reader)
    else:
        length = int(headers.get("content-length", "0") or "0")
        raw = content = read_exactly(reader, length) if length > 0 else b""
    return Request(head, raw, content, method, target, version.strip(), headers)


# ---------------------------------------------------------------------------------------------
# The server

class StoreServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    """The listening socket, the store and everything the connection threads share."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, args, store):
        self.args = args
        self.store = store
        self.control = storesetup.ControlFile(args.state_dir)
        self.auth = storesetup.Authenticator(args.user, args.password, args.auth)
        self.tls = self._context("server")
        self.untrusted_tls = self._context("untrusted")
        self.request_log = os.path.join(args.state_dir, "requests")
        self.request_count = 0
        self.connection_count = 0
        self.count_lock = threading.Lock()
        self.address_family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
        super().__init__((args.host, args.port), ConnectionHandler)

    def _context(self, name):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(self.args.state_dir, name + ".pem"),
                                os.path.join(self.args.state_dir, name + ".key"))
        return context

    def next_connection(self):
        with self.count_lock:
            self.connection_count += 1
            return self.connection_count

    def log_request(self, request):
        """Stores the request's raw head and body as the next NNNN pair of the request log; returns
        the file stem, where log_answer adds what was answered."""
        with self.count_lock:
            self.request_count += 1
            number = self.request_count
        stem = os.path.join(self.request_log, "%04d" % number)
        with open(stem + ".head", "wb") as out:
            out.write(request.head)
        with open(stem + ".body", "wb") as out:
            out.write(request.body)
        return stem

    @staticmethod
    def log_answer(stem, connection, status, sent_bytes, encoding):
        with open(stem + ".json.tmp", "w") as out:
            json.dump({"connection": connection, "status": status, "bodyBytes": sent_bytes,
                       "contentEncoding": encoding}, out)
        os.replace(stem + ".json.tmp", stem + ".json")


class ConnectionHandler(socketserver.BaseRequestHandler):
    """One client connection: TLS handshake, then requests until the client stops or a fault ends it."""

    def handle(self):
        server = self.server
        control = server.control.read()
        context = server.untrusted_tls if control.get("certificate") == "untrusted" else server.tls
        self.request.settimeout(IDLE_TIMEOUT_SECONDS)
        try:
            self.tls = context.wrap_socket(self.request, server_side=True)
        except (ssl.SSLError, OSError):
            return  # a client that refuses the certificate ends here; nothing to answer
        self.reader = self.tls.makefile("rb")
        self.writer = self.tls.makefile("wb")
        self.connection = server.next_connection()
        try:
            while True:
                request = read_request(self.reader, self.writer)
                if request is None:
                    break
                self.request_stem = server.log_request(request)
                self.current = request
                # Decided when the request arrives: a client may change the control as soon as it
                # has the answer, before this thread looks again.
                drop_after = bool(server.control.read().get("dropIdle"))
                keep = self.answer(request)
                if not keep or not request.keep_alive() or drop_after:
                    break
        except (ClientGone, OSError, ValueError):
            pass
        finally:
            self.close()

    def close(self):
        for stream in (self.writer, self.reader):
            try:
                stream.close()
            except OSError:
                pass
        try:
            self.tls.close()
        except OSError:
            pass

    # Answers -----------------------------------------------------------------------------------

    def answer(self, request):
        """Answers one request; False when the connection is to be closed afterwards."""
        server = self.server
        control = server.control.read()
        kind = (control.get("fault") or {}).get("kind") if isinstance(control.get("fault"), dict) else None
        if kind and control.get("faultType") and not self.is_get_from_store_of(request, control.get("faultType")):
            kind = None
        # drop and slow act before authentication: they stand for a network or a server that is down
        # or busy, which a client meets before any credential is looked at.
        if kind in ("drop", "slow"):
            fault = server.control.take_fault(control)
            if fault and kind == "drop":
                return False
            if fault:
                time.sleep(float(fault.get("seconds", 5)))
        if not server.auth.check(request.method, request.header("authorization")):
            self.send(401, [("WWW-Authenticate", server.auth.challenge()), ("Content-Type", "text/plain")],
                      b"Authorization required\n")
            return True
        if kind and kind not in ("drop", "slow"):
            fault = server.control.take_fault(control)
            if fault:
                return self.apply_fault(fault, request, control)
        if request.method != "POST":
            self.send(405, [("Allow", "POST"), ("Content-Type", "text/plain")], b"Only POST is served here\n")
            return True
        status, body = self.store_answer(request, control)
        self.send(status, [("Content-Type", XML_CONTENT_TYPE)], body.encode("utf-8"))
        return True

    def store_answer(self, request, control):
        """(HTTP status, SOAP text) for a Store API request."""
        server = self.server
        try:
            operation, parts = parse_soap_request(request.content)
            if operation == "WMLS_GetVersion":
                text = control.get("versionText") or server.args.version_text or server.store.get_version()
                return 200, soap_response(operation, [("Result", "string", text)])
            if operation == "WMLS_GetCap":
                answer = server.store.get_cap(parts.get("OptionsIn", ""))
                return 200, soap_response(operation, [("Result", "short", answer.result),
                                                      ("CapabilitiesOut", "string", answer.xml),
                                                      ("SuppMsgOut", "string", answer.message)])
            if operation == "WMLS_GetFromStore":
                answer = server.store.get_from_store(
                    parts.get("WMLtypeIn", ""), parts.get("QueryIn", ""), parts.get("OptionsIn", ""),
                    parts.get("CapabilitiesIn", ""), row_cap=self.row_cap(control), grow=control.get("grow"),
                    shaping=witsmlstore.AnswerShaping.from_control(control), timed=self.timed_growth(control))
                return 200, soap_response(operation, [("Result", "short", answer.result),
                                                      ("XMLout", "string", answer.xml),
                                                      ("SuppMsgOut", "string", answer.message)])
            if operation == "WMLS_GetBaseMsg":
                number = int((parts.get("ReturnValueIn") or "0").strip() or "0")
                return 200, soap_response(operation, [("Result", "string", BASE_MESSAGES.get(number, ""))])
            raise SoapFault("Client", "Operation not supported by this store: %s" % operation)
        except SoapFault as fault:
            return 500, soap_fault(fault.code, fault.text)
        except Exception as error:  # noqa: BLE001 - a store bug or a bad control.json must still get an answer
            traceback.print_exc(file=sys.stderr)
            return 500, soap_fault("Server", "%s: %s" % (type(error).__name__, error))

    @staticmethod
    def is_get_from_store_of(request, wml_type):
        """Whether request is a GetFromStore for data objects of type wml_type."""
        try:
            operation, parts = parse_soap_request(request.content)
        except Exception:  # noqa: BLE001 - a request that is not SOAP is no GetFromStore
            return False
        return operation == "WMLS_GetFromStore" and parts.get("WMLtypeIn", "") == wml_type

    def timed_growth(self, control):
        """The growth by the clock in force: control.json's, else the command line's."""
        args = self.server.args
        setting = control.get("growByTime")
        if setting is None:
            setting = {"well": args.grow_well, "rowSeconds": args.grow_rows_every,
                       "stationSeconds": args.grow_stations_every, "depthStep": args.grow_depth_step}
        return witsmlstore.TimedGrowth.from_setting(setting)

    def row_cap(self, control):
        cap = control.get("rowCap")
        return int(cap) if cap is not None else self.server.args.row_cap

    # Faults ------------------------------------------------------------------------------------

    def apply_fault(self, fault, request, control):
        """Answers request with the configured fault; False when the connection is closed after it."""
        kind = fault.get("kind")
        if kind == "status":
            status = int(fault.get("status", 503))
            text = fault.get("body")
            body = (text if text is not None else "%d %s\n" % (status, REASONS.get(status, ""))).encode("utf-8")
            self.send(status, [("Content-Type", "text/plain; charset=utf-8")], body)
            return True
        if kind == "malformed":
            self.send(200, [("Content-Type", XML_CONTENT_TYPE)], b"Store maintenance in progress <<< not XML >>>\n")
            return True
        if kind == "truncated":
            status, body = self.store_answer(request, control)
            data = body.encode("utf-8")
            cut = max(1, len(data) // 2)
            while cut > 1 and data[cut - 1:cut] in (b">", b"<"):
                cut -= 1  # end inside a tag or text, never right at an element boundary
            self.send(status, [("Content-Type", XML_CONTENT_TYPE)], data[:cut])
            return True
        if kind == "stall":
            status, body = self.store_answer(request, control)
            data = body.encode("utf-8")
            self.send_head(status, [("Content-Type", XML_CONTENT_TYPE)], len(data))
            self.writer.write(data[:max(1, len(data) // 3)])
            self.writer.flush()
            time.sleep(float(fault.get("seconds", 30)))
            return False
        if kind == "trickle":
            # Never silent long enough for a stall time-out: one blank per interval, then the answer.
            status, body = self.store_answer(request, control)
            data = body.encode("utf-8")
            interval = max(0.01, float(fault.get("interval", 0.5)))
            blanks = max(1, int(float(fault.get("seconds", 30)) / interval))
            self.send_head(status, [("Content-Type", XML_CONTENT_TYPE)], blanks + len(data))
            self.writer.flush()
            for _ in range(blanks):
                time.sleep(interval)
                self.writer.write(b" ")
                self.writer.flush()
            self.writer.write(data)
            self.writer.flush()
            return True
        if kind == "huge":
            self.send_huge(request, float(fault.get("megabytes", 100)))
            return True
        if kind == "gzipbomb":
            # A small compressed reply that unpacks to megabytes MB of blanks, sent as gzip whether
            # the client asked for it or not: a hostile store's way to exhaust its client's memory.
            packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            chunk = b" " * (1024 * 1024)
            body = b"".join(packer.compress(chunk) for _ in range(int(fault.get("megabytes", 1024)))) + packer.flush()
            self.send_head(200, [("Content-Type", XML_CONTENT_TYPE), ("Content-Encoding", "gzip")], len(body))
            self.writer.write(body)
            self.writer.flush()
            return True
        if kind == "raw":
            body = str(fault.get("body", "")).encode(fault.get("encoding", "utf-8"))
            self.send(int(fault.get("status", 200)), [("Content-Type", fault.get("contentType", XML_CONTENT_TYPE))],
                      body)
            return True
        if kind == "redirect":
            status = int(fault.get("status", 302))
            self.send(status, [("Location", fault.get("location", "https://127.0.0.1:1/")),
                               ("Content-Type", "text/plain")], b"Moved\n")
            return True
        self.send(500, [("Content-Type", "text/plain")], ("Unknown fault kind: %s\n" % kind).encode("utf-8"))
        return True

    def send_huge(self, request, megabytes):
        """A valid GetFromStore answer whose XMLout holds a synthetic log of about megabytes MB, written
        row by row with its exact Content-Length."""
        uids, mnemonics = {}, []
        try:
            _, parts = parse_soap_request(request.content)
            query = ET.fromstring(parts.get("QueryIn", "").encode("utf-8"))
            template = next(iter(query), None)
            if template is not None:
                uids = {witsmlstore.local_name(k): v for k, v in template.attrib.items()}
                mnemonics = [(m.text or "").strip() for m in template.iter()
                             if witsmlstore.local_name(m.tag) == "mnemonic"]
        except (SoapFault, ET.ParseError):
            pass
        log = witsmlstore.HugeLog(int(megabytes * 1024 * 1024), uids.get("uidWell", ""),
                                  uids.get("uidWellbore", ""), uids.get("uid", ""), mnemonics,
                                  measure=lambda text: len(escape(text).encode("utf-8")))
        envelope = soap_envelope(soap_response_open("WMLS_GetFromStore") + '<Result xsi:type="xsd:short">1</Result>'
                                 '<XMLout xsi:type="xsd:string">\x00</XMLout><SuppMsgOut xsi:type="xsd:string">'
                                 '</SuppMsgOut></ns1:WMLS_GetFromStoreResponse>')
        before, after = envelope.split("\x00")
        prefix = (before + escape(log.head)).encode("utf-8")
        suffix = (escape(log.tail) + after).encode("utf-8")
        row_length = len(escape(log.row(0)).encode("utf-8"))
        self.send_head(200, [("Content-Type", XML_CONTENT_TYPE)], len(prefix) + row_length * log.count + len(suffix))
        self.writer.write(prefix)
        batch = []
        size = 0
        for number in range(log.count):
            batch.append(escape(log.row(number)))
            size += row_length
            if size >= STREAM_CHUNK_BYTES:
                self.writer.write("".join(batch).encode("utf-8"))
                batch, size = [], 0
        self.writer.write("".join(batch).encode("utf-8"))
        self.writer.write(suffix)
        self.writer.flush()

    # Writing -----------------------------------------------------------------------------------

    def send_head(self, status, headers, length):
        lines = ["HTTP/1.1 %d %s" % (status, REASONS.get(status, "Status"))]
        lines += ["%s: %s" % pair for pair in headers]
        lines += ["Content-Length: %d" % length, "Date: " + email.utils.formatdate(usegmt=True),
                  "Server: " + SERVER_NAME]
        self.writer.write(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))

    def send(self, status, headers, body):
        # Answers are compressed for clients that accept gzip, as most stores behind a web server do.
        encoding = ""
        accepted = self.current.header("accept-encoding").lower() if getattr(self, "current", None) else ""
        if "gzip" in accepted and self.server.control.read().get("gzip", True) is not False and body:
            body = gzip.compress(body, compresslevel=6)
            headers = list(headers) + [("Content-Encoding", "gzip")]
            encoding = "gzip"
        # Logged before it is sent, so a client that has the answer finds its record.
        self.server.log_answer(self.request_stem, self.connection, status, len(body), encoding)
        self.send_head(status, headers, len(body))
        self.writer.write(body)
        self.writer.flush()


def main(argv=None):
    args = storesetup.parse_command_line("WITSML 1.4.1.1 test store over HTTPS", argv)
    storesetup.prepare_state_dir(args.state_dir, args.cert_dir)
    store = witsmlstore.WitsmlStore(args.data, args.version_text or witsmlstore.DEFAULT_VERSIONS)
    server = StoreServer(args, store)
    storesetup.serve_until_terminated(server, args.state_dir, args.host)


if __name__ == "__main__":
    main()
