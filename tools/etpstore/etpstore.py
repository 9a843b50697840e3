#!/usr/bin/python3
"""ETP 1.1 test store: the test store's logs streamed over a WebSocket (wss on loopback), as a store
that offers ChannelStreaming as producer. Runs on Debian's python3 (python3-websockets, python3-avro).

    /usr/bin/python3 tools/etpstore/etpstore.py --data DIR --state-dir DIR [--port 0] [--soap-port 0]
        [--user NAME --password PW | --password-env VAR] [--bearer-token TOKEN] [--plain]
        [--scale N] [--fault JSON [--fault-count N]] [--grow-well UID --grow-rows-every SECONDS ...]

The data folder is loaded by the test store's own code (tools/teststore/witsmlstore.py), so both serve
the same wells and logs. With --soap-port the same process also serves the SOAP test store from the same
logs in memory: rows grown there (by a "grow" control or by the clock) stream here, and both always
agree. The state folder holds the certificates (made as the test store makes them), control.json
(read by both) and etp-ready.json, written once the port listens:
    {"port": P, "url": "wss://127.0.0.1:P/", "ca": ".../ca.pem", "pid": N, "soapPort": S, "soapUrl": "..."}

control.json keys read here (on every session and while streaming; write the file whole):
    "etpFault": {...}        a fault, as --fault; null or {} for none (overrides --fault)
    "etpFaultCount": N       the fault hits the next N sessions only
    "growByTime": {...}      as the test store: growth by the clock (overrides the --grow-* options)
Faults ("afterData": N counts data messages of the session; ChannelData, ChannelDataChange):
    {"kind": "refuse", "errorCode": 6, "message": "..."}   RequestSession gets a ProtocolException, then close
    {"kind": "multipart", "perPart": 1}                    ChannelMetadata in parts of perPart channels
    {"kind": "drop", "afterData": 3}                       the connection is cut (no close frame)
    {"kind": "disorder"}                                   every data message repeats the previous message's
                                                           last row first, then gives its rows last to first
    {"kind": "change", "afterData": 1, "mnemonic": M, "fromRow": 0, "rows": 3, "delta": 1000}
                       the stored values of channel M (default: the data message's last channel) in those rows
                       are changed in the store, then ChannelDataChange sends them
    {"kind": "remove", "afterData": 1, "mnemonic": M}      ChannelRemove for channel M (default as above); the
                                                           channel is gone for this and later sessions
    {"kind": "status", "afterData": 1, "mnemonic": M, "status": "Inactive"}   ChannelStatusChange for channel M
    {"kind": "slow", "queue": 4, "policy": "drop"|"pause", "seconds": 0.5}
                       at most queue data messages wait for a consumer that does not read; "drop" cuts the
                       connection when one has waited seconds for room, "pause" stops producing until there is
    {"kind": "oversize", "afterData": 0, "bytes": 17825792}   one ChannelData frame of at least that size
"""

import asyncio
import http
import json
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "teststore"))
sys.path.insert(0, HERE)

DEBIAN_PYTHON = "/usr/bin/python3"
try:
    import avro  # noqa: F401
    import websockets
except ImportError:
    # Another python3 first on PATH (as the C++ tests' store harness runs "python3") does not see Debian's
    # packages: start again on Debian's own.
    if os.path.exists(DEBIAN_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(DEBIAN_PYTHON):
        os.execv(DEBIAN_PYTHON, [DEBIAN_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])
    raise

import channels  # noqa: E402
import etpcodec  # noqa: E402
import storesetup  # noqa: E402
import witsmlstore  # noqa: E402

SUBPROTOCOL = "energistics-tp"
APPLICATION_NAME = "Quorvel ETP test store"
APPLICATION_VERSION = "1.0"
CHANNEL_STREAMING = 1
# Depth indexes go out x 10^3: the demo data's indexes have at most two decimals.
DEFAULT_SCALE = 3
# Items per ChannelData when the consumer's Start asks for no limit (maxDataItems 0).
DEFAULT_MAX_ITEMS = 10000
# How often streamed logs are looked at for new rows.
POLL_SECONDS = 0.05
# Data messages that may wait for a consumer before production pauses (no slow fault).
DEFAULT_QUEUE = 256
LARGEST_INCOMING_MESSAGE = 16 * 1024 * 1024
DEFAULT_OVERSIZE_BYTES = 17 * 1024 * 1024


def add_arguments(parser):
    parser.add_argument("--soap-port", type=int, default=None,
                        help="also serve the SOAP test store from the same logs on this port (0: any free)")
    parser.add_argument("--scale", type=int, default=DEFAULT_SCALE,
                        help="depth indexes go out as value x 10^scale (default %d)" % DEFAULT_SCALE)
    parser.add_argument("--plain", action="store_true", help="ws:// without TLS, for looking at the traffic")
    parser.add_argument("--bearer-token", default=None, help="also accept 'Authorization: Bearer TOKEN'")
    parser.add_argument("--schema", default=etpcodec.DEFAULT_SCHEMA_FILE, help="the ETP 1.1 .avpr file")
    parser.add_argument("--fault", type=json.loads, default=None, metavar="JSON",
                        help='a fault for every session, e.g. \'{"kind": "drop", "afterData": 3}\'')
    parser.add_argument("--fault-count", type=int, default=None, help="the fault hits the first N sessions only")


class ProtocolError(Exception):
    """A request this store refuses with a ProtocolException."""

    def __init__(self, code, text):
        super().__init__(text)
        self.code = code
        self.text = text


class ConnectionCut(Exception):
    """The session ends without a close handshake (a drop fault or a consumer too slow)."""


# ---------------------------------------------------------------------------------------------
# What all sessions share

class EtpPeer:
    """The store, its channels, the codec and the control file. Sessions run on one asyncio loop; the
    SOAP server (when there is one) runs on threads of its own and shares only the store and its lock."""

    def __init__(self, args, store):
        self.args = args
        self.store = store
        self.catalogue = channels.ChannelCatalogue(store, args.scale)
        self.codec = etpcodec.EtpCodec(args.schema)
        self.control = storesetup.ControlFile(args.state_dir)
        self.auth = storesetup.Authenticator(args.user, args.password, "basic")

    def note_live_rows(self, log, rows):
        """Appends to state-dir/etp-live.jsonl when rows of a log were taken for live streaming (the moment
        a row reaches a consumer's session), for latency figures: {"time": seconds since 1970, "log": uri,
        "rows": n, "first": scaled index, "last": scaled index}."""
        line = json.dumps({"time": time.time(), "log": channels.log_uri(log), "rows": len(rows),
                           "first": rows[0].index, "last": rows[-1].index})
        with open(os.path.join(self.args.state_dir, "etp-live.jsonl"), "a") as out:
            out.write(line + "\n")

    def take_fault(self):
        """The fault of a new session ({} for none): control.json's when it has one, else the command line's."""
        control = self.control.read()
        if "etpFault" in control:
            setting = {"fault": control.get("etpFault"), "faultCount": control.get("etpFaultCount")}
        else:
            setting = {"fault": self.args.fault, "faultCount": self.args.fault_count}
        return self.control.take_fault(setting) or {}

    def timed_growth(self):
        """The growth by the clock in force, chosen as the SOAP side chooses it so that both grow alike."""
        setting = self.control.read().get("growByTime")
        if setting is None:
            args = self.args
            setting = {"well": args.grow_well, "rowSeconds": args.grow_rows_every,
                       "stationSeconds": args.grow_stations_every, "depthStep": args.grow_depth_step}
        return witsmlstore.TimedGrowth.from_setting(setting)

    def current_table(self, log, timed):
        """The log as it stands now, grown by what the clock made due (the caller holds store.lock)."""
        self.store._grow_by_time("log", log, timed)
        return witsmlstore.LogTable(log)

    async def check_upgrade(self, path, headers):
        """None to go on with the WebSocket upgrade, else the HTTP answer (status, headers, body)."""
        offered = [p.strip() for p in ",".join(headers.get_all("Sec-WebSocket-Protocol")).split(",")]
        if SUBPROTOCOL not in offered:
            return (http.HTTPStatus.BAD_REQUEST, [("Content-Type", "text/plain")],
                    b"WebSocket subprotocol energistics-tp required\n")
        authorization = headers.get("Authorization", "")
        token = self.args.bearer_token
        if token and authorization.strip() == "Bearer " + token:
            return None
        if not self.auth.check("GET", authorization):
            return (http.HTTPStatus.UNAUTHORIZED, [("WWW-Authenticate", 'Basic realm="%s"' % storesetup.REALM),
                                                   ("Content-Type", "text/plain")], b"Authorization required\n")
        return None

    async def serve_session(self, websocket, path=None):
        await Session(self, websocket).run()


# ---------------------------------------------------------------------------------------------
# One session

class Session:
    """One consumer connection: the Core handshake, then ChannelStreaming. Every message goes out through
    one queue, so message ids rise in the order messages reach the wire; data messages also take a place
    of a bounded number, so a consumer that stops reading stops the production (or loses the connection)
    instead of filling memory."""

    def __init__(self, peer, websocket):
        self.peer = peer
        self.codec = peer.codec
        self.catalogue = peer.catalogue
        self.ws = websocket
        self.fault = peer.take_fault()
        self.kind = self.fault.get("kind")
        slow = self.fault if self.kind == "slow" else {}
        self.queue_policy = str(slow.get("policy", "pause"))
        self.queue_wait = float(slow.get("seconds", 0.5))
        self.room = asyncio.Semaphore(int(slow.get("queue", 4)) if slow else DEFAULT_QUEUE)
        self.outbox = asyncio.Queue()
        self.next_id = 1
        self.started = False
        self.max_items = DEFAULT_MAX_ITEMS
        self.message_rate = 0
        self.streams = {}  # channel id -> position of the next row to send
        self.wake = asyncio.Event()
        self.data_made = 0
        self.data_sent = 0
        self.fault_done = False
        self.last_row = None  # the disorder fault repeats it
        self.tasks = []
        self.stream_task = None

    async def run(self):
        if self.kind == "slow":
            self._shrink_send_buffer()
        sender = asyncio.ensure_future(self._send_loop())
        self.tasks.append(sender)
        try:
            if await self._read_loop():
                await sender  # ends once the close it was given is sent
        except websockets.ConnectionClosed:
            pass
        finally:
            for task in self.tasks + [self.stream_task]:
                if task is not None:
                    task.cancel()

    def _shrink_send_buffer(self):
        # A consumer that stops reading should fill the peer's queue within a test's time, not after the
        # megabytes of socket buffer loopback grants.
        sock = self.ws.transport.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
        self.ws.transport.set_write_buffer_limits(high=4096)

    # Receiving ---------------------------------------------------------------------------------

    async def _read_loop(self):
        """Reads until the consumer goes (False) or an answer ends the session (True)."""
        opened = False
        async for frame in self.ws:
            if isinstance(frame, str):
                self.post_error(etpcodec.ERROR_INVALID_ARGUMENT, "messages are binary frames", 0)
                continue
            try:
                message = self.codec.decode(frame)
            except ValueError as error:
                self.post_error(etpcodec.ERROR_INVALID_ARGUMENT, str(error), 0)
                continue
            try:
                if not opened:
                    opened = self.open_session(message)
                    if not opened:
                        return True
                    continue
                if not self.handle(message):
                    return True
            except ProtocolError as error:
                self.post_error(error.code, error.text, message.message_id)
            except (KeyError, TypeError, ValueError) as error:
                # A request that decodes but makes no sense here: answered, the session goes on.
                logging.exception("request %s failed", message.name)
                self.post_error(etpcodec.ERROR_INVALID_ARGUMENT, "%s: %s" % (type(error).__name__, error),
                                message.message_id)
        return False

    def open_session(self, message):
        """Answers the first message; False when the session ends with it."""
        if message.name != "Energistics.Protocol.Core.RequestSession":
            raise ProtocolError(etpcodec.ERROR_INVALID_STATE, "the first message must be RequestSession")
        if self.kind == "refuse":
            self.post_error(int(self.fault.get("errorCode", etpcodec.ERROR_PERMISSION_DENIED)),
                            str(self.fault.get("message", "the store refuses new sessions")), message.message_id)
            self.post_close(1000, "session refused")
            return False
        if not any(p["protocol"] == CHANNEL_STREAMING for p in message.body["requestedProtocols"]):
            self.post_error(etpcodec.ERROR_NO_SUPPORTED_PROTOCOLS,
                            "this store offers only ChannelStreaming (protocol 1) as producer", message.message_id)
            self.post_close(1000, "no protocol in common")
            return False
        self.post("Core.OpenSession", {
            "applicationName": APPLICATION_NAME, "applicationVersion": APPLICATION_VERSION,
            "sessionId": str(uuid.uuid4()),
            "supportedProtocols": [{"protocol": CHANNEL_STREAMING,
                                    "protocolVersion": {"major": 1, "minor": 1, "revision": 0, "patch": 0},
                                    "role": "producer", "protocolCapabilities": {}}],
            "supportedObjects": []}, message.message_id)
        return True

    def handle(self, message):
        """Answers one message of an open session; False when the session ends."""
        short = message.name.rsplit(".", 1)[-1]
        if message.name == "Energistics.Protocol.Core.CloseSession":
            self.post_close(1000, "session closed")
            return False
        if message.protocol != CHANNEL_STREAMING or short not in ("Start", "ChannelDescribe", "ChannelStreamingStart",
                                                                  "ChannelStreamingStop", "ChannelRangeRequest"):
            raise ProtocolError(etpcodec.ERROR_INVALID_MESSAGE_TYPE,
                                "message %d/%d is not served here" % (message.protocol, message.message_type))
        if short == "Start":
            self.max_items = message.body["maxDataItems"] if message.body["maxDataItems"] > 0 else DEFAULT_MAX_ITEMS
            self.message_rate = max(0, message.body["maxMessageRate"])
            self.started = True
            return True
        if not self.started:
            raise ProtocolError(etpcodec.ERROR_INVALID_STATE, "Start must come before %s" % short)
        getattr(self, "on_" + short)(message)
        return True

    def on_ChannelDescribe(self, message):
        found = []
        for uri in message.body["uris"]:
            named = self.catalogue.find(uri)
            if not named:
                code = etpcodec.ERROR_INVALID_URI if not uri.startswith("eml://") else etpcodec.ERROR_NOT_FOUND
                self.post_error(code, "no channel at %s" % uri, message.message_id)
            found += [channel for channel in named if channel not in found]
        if not found:
            return
        timed = self.peer.timed_growth()
        records = {}
        with self.peer.store.lock:
            for log_channels in group_by_log(found):
                table = self.peer.current_table(log_channels[0].log, timed)
                rows = self.catalogue.read_rows(table, log_channels)
                for channel in log_channels:
                    records[channel.channel_id] = self.catalogue.metadata(table, channel, rows)
        records = [records[channel.channel_id] for channel in found]
        per_part = max(1, int(self.fault.get("perPart", 1))) if self.kind == "multipart" else len(records)
        parts = [records[n:n + per_part] for n in range(0, len(records), per_part)]
        for number, part in enumerate(parts):
            self.post("ChannelStreaming.ChannelMetadata", {"channels": part}, message.message_id,
                      part_flags(number, len(parts)))

    def on_ChannelStreamingStart(self, message):
        timed = self.peer.timed_growth()
        for info in message.body["channels"]:
            channel = self.catalogue.get(info["channelId"])
            if channel is None:
                self.post_error(etpcodec.ERROR_NOT_FOUND, "no channel %d" % info["channelId"], message.message_id)
                continue
            start = info["startIndex"]["item"]
            with self.peer.store.lock:
                table = self.peer.current_table(channel.log, timed)
                self.streams[channel.channel_id] = self._start_position(table, start)
        if self.streams and self.stream_task is None:
            self.stream_task = asyncio.ensure_future(guarded(self._stream_loop()))
        self.wake.set()

    def _start_position(self, table, start):
        """The first row to stream: none of the stored rows for no start (the latest), the last count rows
        for an int, the first row at or past the index for a long."""
        if start is None or start.value is None:
            return len(table.rows)
        if start.name == "int":
            return max(0, len(table.rows) - max(0, start.value))
        for row in self.catalogue.read_rows(table, []):
            if (row.index <= start.value) if table.decreasing else (row.index >= start.value):
                return row.position
        return len(table.rows)

    def on_ChannelStreamingStop(self, message):
        for channel_id in message.body["channels"]:
            self.streams.pop(channel_id, None)

    def on_ChannelRangeRequest(self, message):
        self.tasks.append(asyncio.ensure_future(guarded(self._answer_ranges(message))))

    # Producing data ------------------------------------------------------------------------------

    async def _answer_ranges(self, message):
        """ChannelData for every range asked, in index order, as the parts of one answer."""
        items = []
        timed = self.peer.timed_growth()
        for wanted in message.body["channelRanges"]:
            named = [self.catalogue.get(channel_id) for channel_id in wanted["channelId"]]
            missing = [i for i, c in zip(wanted["channelId"], named) if c is None]
            if missing:
                self.post_error(etpcodec.ERROR_NOT_FOUND, "no channel %s" % missing, message.message_id)
            low, high = sorted((wanted["startIndex"], wanted["endIndex"]))
            for log_channels in group_by_log([c for c in named if c is not None]):
                with self.peer.store.lock:
                    table = self.peer.current_table(log_channels[0].log, timed)
                    rows = self.catalogue.read_rows_between(table, log_channels, low, high)
                items += channels.item_triples(self.shape(rows))
        chunks = [items[n:n + self.max_items] for n in range(0, len(items), self.max_items)] or [[]]
        for number, chunk in enumerate(chunks):
            flags = part_flags(number, len(chunks)) | (etpcodec.FLAG_NO_DATA if not items else 0)
            await self.post_data(chunk, message.message_id, flags)

    async def _stream_loop(self):
        """Sends the rows past each streamed channel's position as they appear, log by log."""
        while True:
            try:
                await asyncio.wait_for(self.wake.wait(), POLL_SECONDS)
            except asyncio.TimeoutError:
                pass
            self.wake.clear()
            timed = self.peer.timed_growth()
            streamed = [self.catalogue.get(channel_id) for channel_id in list(self.streams)]
            for log_channels in group_by_log([c for c in streamed if c is not None]):
                first = min(self.streams[c.channel_id] for c in log_channels)
                with self.peer.store.lock:
                    table = self.peer.current_table(log_channels[0].log, timed)
                    rows = self.catalogue.read_rows(table, log_channels, first)
                    end = len(table.rows)
                for channel in log_channels:
                    for row in rows:
                        if row.position < self.streams.get(channel.channel_id, end):
                            row.values.pop(channel.channel_id, None)
                    if channel.channel_id in self.streams:
                        self.streams[channel.channel_id] = end
                fresh = [row for row in rows if row.values]
                if fresh:
                    self.peer.note_live_rows(log_channels[0].log, fresh)
                items = channels.item_triples(self.shape(fresh))
                for n in range(0, len(items), self.max_items):
                    await self.post_data(items[n:n + self.max_items])

    def shape(self, rows):
        """Rows as they go out: unchanged, or for the disorder fault the previous batch's last row again
        (a duplicate) followed by the rows last to first (out of order)."""
        if self.kind != "disorder" or not rows:
            return rows
        repeated = self.last_row if self.last_row is not None else rows[0]
        self.last_row = rows[-1]
        return [repeated] + rows[::-1]

    async def post_data(self, items, correlation_id=0, flags=0):
        """Queues a ChannelData of items (channels.item_triples) once there is room for it. Raises
        ConnectionCut when the slow fault's "drop" policy gives up on the consumer."""
        if self.queue_policy == "drop":
            try:
                await asyncio.wait_for(self.room.acquire(), self.queue_wait)
            except asyncio.TimeoutError:
                self.cut("consumer too slow")
                raise ConnectionCut()
        else:
            await self.room.acquire()
        self.outbox.put_nowait(("data", items, correlation_id, flags))
        self.data_made += 1
        self._store_fault_after(items)

    def _store_fault_after(self, items):
        """The change, remove and status faults, once the session has made afterData data messages."""
        if self.kind not in ("change", "remove", "status") or self.fault_done or not items:
            return
        if self.data_made < int(self.fault.get("afterData", 1)):
            return
        self.fault_done = True
        channel = self._fault_channel(items[-1][1])
        if channel is None:
            return
        if self.kind == "status":
            self.post("ChannelStreaming.ChannelStatusChange", {"channelId": channel.channel_id,
                                                               "status": str(self.fault.get("status", "Inactive"))})
            return
        if self.kind == "remove":
            channel.removed = True
            self.streams.pop(channel.channel_id, None)
            self.post("ChannelStreaming.ChannelRemove", {"channelId": channel.channel_id,
                                                         "removeReason": "the curve was removed from the log"})
            return
        change = self._change_stored_values(channel)
        if change is not None:
            self.outbox.put_nowait(("change", "ChannelStreaming.ChannelDataChange", change, 0, 0))
            self.data_made += 1

    def _fault_channel(self, channel_id):
        """The fault's channel: the one named by its mnemonic in the log of channel_id, else channel_id."""
        mnemonic = self.fault.get("mnemonic")
        if mnemonic:
            log = self.catalogue.get(channel_id).log
            return next((c for c in self.catalogue.channels if c.log is log and c.mnemonic == mnemonic
                         and not c.removed), None)
        return self.catalogue.get(channel_id)

    def _change_stored_values(self, channel):
        """Adds delta to the stored numeric values of channel in the fault's rows (in the store, so the
        SOAP side serves them too) and returns the ChannelDataChange body, or None without such rows."""
        first = int(self.fault.get("fromRow", 0))
        count = int(self.fault.get("rows", 3))
        delta = float(self.fault.get("delta", 1000))
        with self.peer.store.lock:
            table = witsmlstore.LogTable(channel.log)
            column = table.curve_columns.get(id(channel.curve))
            holding = {row.position for row in self.catalogue.read_rows(table, [channel], first)[:count]
                       if row.values}  # null values stay null
            for position in sorted(holding):
                element = table.rows[position]
                fields = element.text.split(",")
                number = witsmlstore.parse_number(fields[column])
                if number is not None:
                    decimals = witsmlstore.decimals_of(fields[column].strip())
                    fields[column] = witsmlstore.format_number(number + delta, decimals)
                    element.text = ",".join(fields)
            rows = [row for row in self.catalogue.read_rows(table, [channel], first)[:count] if row.values]
        if not rows:
            return None
        low, high = sorted((rows[0].index, rows[-1].index))
        return {"channelId": channel.channel_id, "startIndex": low, "endIndex": high,
                "data": channels.data_items(rows)}

    # Sending -----------------------------------------------------------------------------------

    def post(self, name, body, correlation_id=0, flags=0):
        self.outbox.put_nowait(("message", name, body, correlation_id, flags))

    def post_error(self, code, text, correlation_id):
        self.post("Core.ProtocolException", {"errorCode": code, "errorMessage": text}, correlation_id)

    def post_close(self, code, reason):
        self.outbox.put_nowait(("close", code, reason))

    def cut(self, why):
        """Ends the connection at once, without a close frame, as a network or a store that gives up does."""
        print("etpstore: connection cut: %s" % why, file=sys.stderr, flush=True)
        self.ws.transport.abort()

    async def _send_loop(self):
        while True:
            entry = await self.outbox.get()
            if entry[0] == "close":
                await self.ws.close(entry[1], entry[2])
                return
            if entry[0] == "data":
                await self._send_data_faults_before()
                kind, items, correlation_id, flags = entry
                await self.ws.send(self.encode_channel_data(items, correlation_id, flags))
            else:
                kind, name, body, correlation_id, flags = entry
                if kind == "change":
                    await self._send_data_faults_before()
                await self.ws.send(self.codec.encode(name, body, self._take_id(), correlation_id, flags))
            if kind in ("data", "change"):
                if kind == "data":
                    self.room.release()
                self.data_sent += 1
                if self.kind == "drop" and self.data_sent >= int(self.fault.get("afterData", 3)):
                    self.cut("drop fault after %d data messages" % self.data_sent)
                    return
                if self.message_rate > 0:
                    await asyncio.sleep(1.0 / self.message_rate)

    async def _send_data_faults_before(self):
        if self.kind != "oversize" or self.fault_done or self.data_sent < int(self.fault.get("afterData", 0)):
            return
        self.fault_done = True
        size = int(self.fault.get("bytes", DEFAULT_OVERSIZE_BYTES))
        channel_id = min(self.streams) if self.streams else 1
        body = {"data": [{"indexes": [0], "channelId": channel_id, "value": {"item": "x" * size},
                          "valueAttributes": []}]}
        await self.ws.send(self.codec.encode("ChannelStreaming.ChannelData", body, self._take_id()))

    def encode_channel_data(self, items, correlation_id, flags):
        body = etpcodec.encode_item_triples(items)
        if body is None:  # a value of a type the shortcut does not write
            return self.codec.encode("ChannelStreaming.ChannelData", {"data": channels.data_items_of(items)},
                                     self._take_id(), correlation_id, flags)
        return self.codec.encode_encoded("ChannelStreaming.ChannelData", body, self._take_id(), correlation_id, flags)

    def _take_id(self):
        number = self.next_id
        self.next_id += 1
        return number


async def guarded(work):
    """Runs a producer of a session; a connection that goes or is cut ends it quietly."""
    try:
        await work
    except (websockets.ConnectionClosed, ConnectionCut):
        pass


def part_flags(number, count):
    """messageFlags of part number (from 0) of an answer in count parts: an answer in one message is its
    own final part; the parts of a longer one are all marked multipart."""
    if count <= 1:
        return etpcodec.FLAG_FINAL_PART
    flags = etpcodec.FLAG_MULTIPART
    return flags | etpcodec.FLAG_FINAL_PART if number == count - 1 else flags


def group_by_log(named):
    """Channels grouped by the log they belong to, in first-seen order."""
    groups = {}
    for channel in named:
        groups.setdefault(id(channel.log), []).append(channel)
    return list(groups.values())


# ---------------------------------------------------------------------------------------------
# Start-up

def start_soap_store(args, store):
    """The SOAP test store on args.soap_port, sharing store; serves on a thread of its own."""
    import teststore
    soap_args = argparse_copy(args, port=args.soap_port)
    server = teststore.StoreServer(soap_args, store)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()
    return server


def argparse_copy(args, **changes):
    copied = type(args)(**vars(args))
    for name, value in changes.items():
        setattr(copied, name, value)
    return copied


def write_ready_file(args, port, soap_server):
    """etp-ready.json, then with a SOAP side the test store's own ready.json (so that the test store's
    harnesses can start this peer too) and its READY line; else the READY line of the ETP port."""
    scheme = "ws" if args.plain else "wss"
    content = {"port": port, "url": "%s://%s:%d/" % (scheme, args.host, port),
               "ca": os.path.join(args.state_dir, "ca.pem"), "pid": os.getpid()}
    if soap_server is not None:
        soap_port = soap_server.server_address[1]
        content.update({"soapPort": soap_port, "soapUrl": "https://%s:%d/" % (args.host, soap_port)})
    scratch = os.path.join(args.state_dir, "etp-ready.json.tmp")
    with open(scratch, "w") as out:
        json.dump(content, out)
    os.replace(scratch, os.path.join(args.state_dir, "etp-ready.json"))
    if soap_server is not None:
        storesetup.write_ready_file(args.state_dir, args.host, soap_server.server_address[1])
    else:
        print("READY port=%d" % port, flush=True)


async def serve(args, peer, soap_server):
    tls = None
    if not args.plain:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(os.path.join(args.state_dir, "server.pem"), os.path.join(args.state_dir, "server.key"))
    stop = asyncio.get_running_loop().create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        asyncio.get_running_loop().add_signal_handler(signum, stop.set_result, None)
    async with websockets.serve(peer.serve_session, args.host, args.port, ssl=tls, subprotocols=[SUBPROTOCOL],
                                process_request=peer.check_upgrade, max_size=LARGEST_INCOMING_MESSAGE,
                                compression=None) as server:
        port = next(iter(server.sockets)).getsockname()[1]
        write_ready_file(args, port, soap_server)
        await stop
    storesetup.remove_ready_file(args.state_dir)
    try:
        os.remove(os.path.join(args.state_dir, "etp-ready.json"))
    except OSError:
        pass


def main(argv=None):
    args = storesetup.parse_command_line("ETP 1.1 test store over wss", argv, add_arguments)
    logging.basicConfig(level=logging.WARNING, format="etpstore: %(message)s")  # handler errors to stderr
    if args.soap_port is not None:
        storesetup.prepare_state_dir(args.state_dir, args.cert_dir)  # the SOAP side's request log starts empty
    else:
        os.makedirs(args.state_dir, exist_ok=True)
        if args.cert_dir is not None:
            storesetup.copy_certificates(args.cert_dir, args.state_dir)
        storesetup.ensure_certificates(args.state_dir)
    store = witsmlstore.WitsmlStore(args.data, args.version_text or witsmlstore.DEFAULT_VERSIONS)
    peer = EtpPeer(args, store)
    for uri, text in peer.catalogue.inexact_indexes():
        print("etpstore: index %s of %s is not exact at scale %d" % (text, uri, args.scale), file=sys.stderr)
    soap_server = start_soap_store(args, store) if args.soap_port is not None else None
    asyncio.run(serve(args, peer, soap_server))
    if soap_server is not None:
        soap_server.shutdown()
        soap_server.server_close()


if __name__ == "__main__":
    main()
