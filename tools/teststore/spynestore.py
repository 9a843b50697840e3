#!/usr/bin/env python3
"""The test store's data served through spyne's own SOAP 1.1 stack: a store whose SOAP layer nobody
here wrote, so its replies carry whatever prefixes, quoting and layout spyne chooses.

    python3 tools/teststore/spynestore.py --data DIR --state-dir DIR [--host 127.0.0.1] [--port 0]
        [--user NAME --password PW | --password-env VAR] [--auth basic|digest] [--version-text TEXT]
        [--row-cap N] [--strict-xsi-type]

Same command line, certificates and ready file as teststore.py. control.json is read on every request
for versionText, rowCap and grow; faults and the request log are not offered here. HTTP is wsgiref's
(one request per connection); every connection runs on its own thread.

By default spyne resolves xsi:type attributes and refuses a request whose xsi:type uses an undeclared
prefix (as xsi:type='xsd:string' without an xmlns:xsd); that check is off unless --strict-xsi-type.
"""

import os
import socketserver
import ssl
import sys
from wsgiref.simple_server import WSGIRequestHandler, WSGIServer

try:
    import spyne  # noqa: F401
except ImportError:
    # Debian installs spyne for the system interpreter only; a python3 from elsewhere first on PATH
    # hands over to it (same process id, so ready.json stays right).
    system_python = "/usr/bin/python3"
    if os.path.exists(system_python) and os.path.realpath(sys.executable) != os.path.realpath(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    raise

from spyne import Application, Integer16, ServiceBase, Unicode, rpc  # noqa: E402
from spyne.protocol.soap import Soap11  # noqa: E402
from spyne.server.wsgi import WsgiApplication  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import storesetup  # noqa: E402
import witsmlstore  # noqa: E402

MESSAGE_NAMESPACE = "http://www.witsml.org/message/120"


class StoreContext:
    """What the service methods reach: the store, the command line and the control file. Set once
    before the server starts; shared read-only by the connection threads (the store locks itself)."""
    store = None
    args = None
    control = None


class WmlsService(ServiceBase):
    """The Store API operations the client uses, with the part names of the Store API WSDL."""

    @rpc(_returns=Unicode, _out_variable_name="Result")
    def WMLS_GetVersion(ctx):
        control = StoreContext.control.read()
        return control.get("versionText") or StoreContext.store.get_version()

    @rpc(Unicode, _returns=(Integer16, Unicode, Unicode),
         _out_variable_names=("Result", "CapabilitiesOut", "SuppMsgOut"))
    def WMLS_GetCap(ctx, OptionsIn):
        answer = StoreContext.store.get_cap(OptionsIn or "")
        return answer.result, answer.xml, answer.message

    @rpc(Unicode, Unicode, Unicode, Unicode, _returns=(Integer16, Unicode, Unicode),
         _out_variable_names=("Result", "XMLout", "SuppMsgOut"))
    def WMLS_GetFromStore(ctx, WMLtypeIn, QueryIn, OptionsIn, CapabilitiesIn):
        control = StoreContext.control.read()
        cap = control.get("rowCap")
        answer = StoreContext.store.get_from_store(
            WMLtypeIn or "", QueryIn or "", OptionsIn or "", CapabilitiesIn or "",
            row_cap=int(cap) if cap is not None else StoreContext.args.row_cap, grow=control.get("grow"))
        return answer.result, answer.xml, answer.message


class AuthMiddleware:
    """Answers 401 with a challenge unless the request carries the configured credentials."""

    def __init__(self, app, authenticator):
        self.app = app
        self.authenticator = authenticator

    def __call__(self, environ, start_response):
        if not self.authenticator.check(environ.get("REQUEST_METHOD", ""), environ.get("HTTP_AUTHORIZATION", "")):
            body = b"Authorization required\n"
            start_response("401 Unauthorized", [("WWW-Authenticate", self.authenticator.challenge()),
                                                 ("Content-Type", "text/plain"),
                                                 ("Content-Length", str(len(body)))])
            return [body]
        return self.app(environ, start_response)


class QuietHandler(WSGIRequestHandler):
    """wsgiref's handler with the TLS handshake done on the connection's own thread and no access log."""

    def setup(self):
        self.request.do_handshake()
        super().setup()

    def log_message(self, format, *args):
        pass


class TlsWsgiServer(socketserver.ThreadingMixIn, WSGIServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, context):
        self.context = context
        super().__init__(address, QuietHandler)

    def get_request(self):
        sock, address = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # a client that drops the connection or refuses the certificate is not the store's fault


def build_application(strict_xsi_type=False):
    return Application([WmlsService], tns=MESSAGE_NAMESPACE, name="StoreSoapPort",
                       in_protocol=Soap11(parse_xsi_type=strict_xsi_type), out_protocol=Soap11())


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    strict = "--strict-xsi-type" in argv
    if strict:
        argv.remove("--strict-xsi-type")
    args = storesetup.parse_command_line("WITSML 1.4.1.1 test store served through spyne", argv)
    storesetup.prepare_state_dir(args.state_dir, args.cert_dir)
    StoreContext.args = args
    StoreContext.store = witsmlstore.WitsmlStore(args.data, args.version_text or witsmlstore.DEFAULT_VERSIONS)
    StoreContext.control = storesetup.ControlFile(args.state_dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.state_dir, "server.pem"), os.path.join(args.state_dir, "server.key"))
    server = TlsWsgiServer((args.host, args.port), context)
    authenticator = storesetup.Authenticator(args.user, args.password, args.auth)
    server.set_app(AuthMiddleware(WsgiApplication(build_application(strict)), authenticator))
    storesetup.serve_until_terminated(server, args.state_dir, args.host)


if __name__ == "__main__":
    main()
