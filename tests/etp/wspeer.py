#!/usr/bin/python3
"""WebSocket peer of the transport tests: TLS on loopback with the test store's certificates.

    /usr/bin/python3 tests/etp/wspeer.py --state-dir DIR [--cert-dir FOLDER]

Runs on Debian's python3-websockets (10.x). Listens on five loopback ports, written with the CA file
to state-dir/ready.json once all of them are open:
    port           TLS with server.pem (signed by ca.pem, for localhost and 127.0.0.1)
    untrustedPort  TLS with the self-signed untrusted.pem
    wrongNamePort  TLS with a certificate signed by ca.pem for another host name only
    plainPort      no TLS
    stallPort      accepts TCP connections and then says nothing

The upgrade path chooses the behaviour:
    /echo                 every message comes back as it came
    /fragments            every message comes back split into several frames (one of them empty)
    /nosubprotocol        the answer names no subprotocol; /othersubprotocol names "other-tp"
    /basic                HTTP Basic demo:secret required (401 otherwise), then /echo
    /bearer               "Authorization: Bearer token-123" required (401 otherwise), then /echo
    /send/N               one message of N bytes at once, then /echo
    /dropmidmessage       half a frame, then the TCP connection ends without a close
    /closeafter           the first message is answered by a close, code 4000 "session over"
    /deaf                 nothing is read any more (pings go unanswered) and nothing is sent
A query ("/echo?case=7") is ignored but names the connection in state-dir/closes.txt, which gets a
line "PATH CODE" when a connection ends (CODE: the close code the client sent, 1006 when none came).
Any other path is answered 404.
"""

import argparse
import asyncio
import base64
import http
import json
import os
import signal
import ssl
import sys

import websockets
import websockets.legacy.server

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "teststore"))
import storesetup  # noqa: E402  (certificates and the ready file, as the test store makes them)

SUBPROTOCOL = "energistics-tp"
BASIC = "Basic " + base64.b64encode(b"demo:secret").decode()
BEARER = "Bearer token-123"
CLOSES = None  # state-dir/closes.txt


def tls_context(state_dir, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(state_dir, name + ".pem"), os.path.join(state_dir, name + ".key"))
    return context


class PeerProtocol(websockets.legacy.server.WebSocketServerProtocol):
    async def process_request(self, path, headers):
        path = path.split("?")[0]
        wanted = {"/basic": BASIC, "/bearer": BEARER}.get(path)
        if wanted is not None and headers.get("Authorization") != wanted:
            return (http.HTTPStatus.UNAUTHORIZED, [("WWW-Authenticate", 'Basic realm="peer"')], b"no\n")
        known = ("/echo", "/fragments", "/nosubprotocol", "/othersubprotocol", "/basic", "/bearer",
                 "/dropmidmessage", "/closeafter", "/deaf")
        if path not in known and not path.startswith("/send/"):
            return (http.HTTPStatus.NOT_FOUND, [], b"unknown path\n")
        return None

    def process_subprotocol(self, headers, available):
        path = self.path.split("?")[0]
        if path == "/nosubprotocol":
            return None
        if path == "/othersubprotocol":
            return "other-tp"
        return super().process_subprotocol(headers, available)


async def echo(ws):
    async for message in ws:
        await ws.send(message)


async def serve(ws, full_path):
    path = full_path.split("?")[0]
    try:
        if path == "/fragments":
            async for message in ws:
                rest = message[1:]
                half = len(rest) // 2
                await ws.send([message[:1], b"", rest[:half], rest[half:]] if message else message)
        elif path.startswith("/send/"):
            await ws.send(os.urandom(int(path[len("/send/"):])))
            await echo(ws)
        elif path == "/dropmidmessage":
            # A binary frame announcing 1000 bytes of which 100 come.
            ws.transport.write(bytes([0x82, 126, 0x03, 0xE8]) + b"x" * 100)
            await asyncio.sleep(0.2)
            ws.transport.abort()
        elif path == "/closeafter":
            await ws.recv()
            await ws.close(4000, "session over")
        elif path == "/deaf":
            ws.transport.pause_reading()
            await asyncio.sleep(3600)
        else:
            await echo(ws)
    except websockets.ConnectionClosed:
        pass
    await ws.wait_closed()
    with open(CLOSES, "a") as out:
        out.write("%s %d\n" % (full_path, ws.close_code))


async def stall(reader, writer):
    await asyncio.sleep(3600)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--cert-dir", default=None, help="a certificate set to copy (makecertificates.py) "
                        "instead of making one")
    args = parser.parse_args()
    if args.cert_dir is not None and storesetup.missing_certificates(args.cert_dir):
        parser.error("--cert-dir %s lacks %s" % (args.cert_dir, ", ".join(storesetup.missing_certificates(args.cert_dir))))
    state_dir = os.path.abspath(args.state_dir)
    storesetup.prepare_state_dir(state_dir, args.cert_dir)
    storesetup.ensure_wrong_name_certificate(state_dir)
    global CLOSES
    CLOSES = os.path.join(state_dir, "closes.txt")

    common = dict(create_protocol=PeerProtocol, subprotocols=[SUBPROTOCOL], max_size=None,
                  compression=None, ping_interval=None)
    ports = {}
    for key, cert in (("port", "server"), ("untrustedPort", "untrusted"), ("wrongNamePort", "wrongname"),
                      ("plainPort", None)):
        context = tls_context(state_dir, cert) if cert else None
        server = await websockets.serve(serve, "127.0.0.1", 0, ssl=context, **common)
        ports[key] = server.sockets[0].getsockname()[1]
    stall_server = await asyncio.start_server(stall, "127.0.0.1", 0)
    ports["stallPort"] = stall_server.sockets[0].getsockname()[1]

    ready = os.path.join(state_dir, "ready.json")
    with open(ready + ".tmp", "w") as out:
        json.dump(dict(ports, ca=os.path.join(state_dir, "ca.pem")), out)
    os.replace(ready + ".tmp", ready)

    stop = asyncio.get_running_loop().create_future()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set_result, None)
    await stop


if __name__ == "__main__":
    asyncio.run(main())
