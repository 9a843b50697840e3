"""Tests of the ETP 1.1 test store: the real peer on a free loopback port, spoken to as a consumer over
wss with the certificate of its own CA, messages made and read with python3-avro from the same schema.

Runs on Debian's /usr/bin/python3 (python3-websockets, python3-avro). One peer serves most tests; it
grows the W-12 log by the clock, and tests that set control.json put it back when they end. Exact data
comes from the Teapot Dome log, which nothing grows.
"""

import asyncio
import base64
import io
import json
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest
import urllib.request
from pathlib import Path

import avro.io
import websockets

REPOSITORY = Path(__file__).resolve().parents[2]
PEER = REPOSITORY / "tools" / "etpstore" / "etpstore.py"
DEMO_DATA = REPOSITORY / "tools" / "teststore" / "data" / "demo"
sys.path.insert(0, str(PEER.parent))
import etpcodec  # noqa: E402

START_TIMEOUT_SECONDS = 60
RECEIVE_SECONDS = 5

GROWING_LOG = "eml://witsml14/well(W-12)/wellbore(B-01)/log(f34a)"
TEAPOT_LOG = "eml://witsml14/well(490251090200)/wellbore(62-TpX-11)/log(490251090200_13345)"


def basic(user="demo", password="demo"):
    return "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()


class RunningPeer:
    """A peer process with its own state folder; stop() ends it and removes the folder."""

    def __init__(self, *extra):
        self.state = Path(tempfile.mkdtemp(prefix="etpstore-"))
        command = ["/usr/bin/python3", str(PEER), "--data", str(DEMO_DATA), "--state-dir", str(self.state),
                   "--port", "0", *extra]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], START_TIMEOUT_SECONDS)
        line = self.process.stdout.readline() if ready else ""
        if not line.startswith("READY port="):
            self.stop()
            raise RuntimeError("peer did not start: %r %s" % (line, self.process.stderr.read()))
        self.ready = json.loads((self.state / "etp-ready.json").read_text())
        self.tls = ssl.create_default_context(cafile=self.ready["ca"])

    def set_control(self, control):
        scratch = self.state / "control.json.tmp"
        scratch.write_text(json.dumps(control))
        scratch.replace(self.state / "control.json")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        shutil.rmtree(self.state, ignore_errors=True)


class Consumer:
    """A consumer's end of one session: messages numbered from 1, answers read one at a time."""

    codec = etpcodec.EtpCodec()
    connected = []  # every consumer of the running test; run() cuts them when it ends

    def __init__(self, websocket):
        self.ws = websocket
        self.next_id = 1
        Consumer.connected.append(self)

    @staticmethod
    async def connect(peer, authorization=None, subprotocols=("energistics-tp",), sock=None, **options):
        headers = {"Authorization": authorization or basic()}
        url = peer.ready["url"].replace("127.0.0.1", "localhost")
        tls = peer.tls if url.startswith("wss:") else None
        websocket = await websockets.connect(url, ssl=tls, subprotocols=list(subprotocols),
                                             extra_headers=headers, max_size=None, compression=None, sock=sock,
                                             server_hostname="localhost" if sock and tls else None, **options)
        return Consumer(websocket)

    async def send(self, name, body):
        number = self.next_id
        self.next_id += 1
        await self.ws.send(self.codec.encode(name, body, number))
        return number

    async def receive(self, seconds=RECEIVE_SECONDS):
        return self.codec.decode(await asyncio.wait_for(self.ws.recv(), seconds))

    async def receive_until(self, done, seconds=RECEIVE_SECONDS):
        """Messages until done(list so far) holds; fails the test when it does not within seconds."""
        got = []
        deadline = asyncio.get_running_loop().time() + seconds
        while not done(got):
            left = deadline - asyncio.get_running_loop().time()
            if left <= 0:
                raise AssertionError("gave up after %d messages: %s" % (len(got), [m.name for m in got][-5:]))
            got.append(await self.receive(left))
        return got

    async def open(self, protocols=(1,)):
        """RequestSession; returns the answer."""
        await self.send("Core.RequestSession", {
            "applicationName": "consumer test", "applicationVersion": "1",
            "requestedProtocols": [{"protocol": p, "protocolVersion": {"major": 1, "minor": 1, "revision": 0,
                                                                       "patch": 0},
                                    "role": "producer", "protocolCapabilities": {}} for p in protocols],
            "supportedObjects": []})
        return await self.receive()

    async def start(self, max_items=1000, rate=0):
        await self.send("ChannelStreaming.Start", {"maxMessageRate": rate, "maxDataItems": max_items})

    async def describe(self, *uris):
        """ChannelMetadata records of a ChannelDescribe, gathered over every part."""
        request = await self.send("ChannelStreaming.ChannelDescribe", {"uris": list(uris)})
        parts = await self.receive_until(lambda got: got and got[-1].flags & etpcodec.FLAG_FINAL_PART)
        for part in parts:
            assert part.correlation_id == request, part
        return [record for part in parts for record in part.body["channels"]], parts

    async def stream(self, channel_ids, start=None):
        await self.send("ChannelStreaming.ChannelStreamingStart", {"channels": [
            {"channelId": i, "startIndex": {"item": start}, "receiveChangeNotification": True}
            for i in channel_ids]})

    async def close(self):
        await self.ws.close()


def items_of(messages):
    return [item for message in messages if message.name.endswith(".ChannelData")
            for item in message.body["data"]]


def value(item):
    return item["value"]["item"].value


def run(coroutine):
    """Runs a test's coroutine (30 s at most), then cuts its connections: a close handshake with a peer
    that is still streaming takes seconds."""
    async def bounded():
        try:
            return await asyncio.wait_for(coroutine, 30)
        finally:
            for consumer in Consumer.connected:
                consumer.ws.transport.abort()
            Consumer.connected.clear()
    return asyncio.run(bounded())


class ChannelDataBytesTest(unittest.TestCase):
    """The peer writes ChannelData bodies by hand for speed: they must be python3-avro's bytes."""

    def test_hand_written_bytes_equal_python_avro(self):
        def item(indexes, value, channel=7):
            return {"indexes": indexes, "channelId": channel, "value": {"item": value}, "valueAttributes": []}
        cases = [("no items", []),
                 ("double", [item([2292600], 1.25)]),
                 ("negative and huge indexes", [item([-1], -0.0, channel=2 ** 40), item([-2 ** 63], 1.0),
                                                item([2 ** 63 - 1], 2.0)]),
                 ("special doubles", [item([0], float("inf")), item([1], float("-inf"))]),
                 ("string, non-ASCII", [item([5], "Snøhvit Ærø"), item([6], "")]),
                 ("no value", [item([5], None)]),
                 ("many items", [item([n * 500], n / 7.0, n % 5) for n in range(300)])]
        codec = etpcodec.EtpCodec()
        schema = codec.schemas[etpcodec.CHANNEL_DATA_TYPE]
        for name, items in cases:
            with self.subTest(name):
                body = {"data": items}
                by_hand = etpcodec.encode_channel_data(body)
                out = io.BytesIO()
                codec.writer.write_data(schema, body, avro.io.BinaryEncoder(out))
                self.assertEqual(by_hand, out.getvalue())

    def test_items_the_shortcut_does_not_take_are_left_to_the_generic_writer(self):
        for name, item in [("two indexes", {"indexes": [1, 2], "channelId": 1, "value": {"item": 1.0}}),
                           ("an int value", {"indexes": [1], "channelId": 1, "value": {"item": 3}}),
                           ("value attributes", {"indexes": [1], "channelId": 1, "value": {"item": 1.0},
                                                 "valueAttributes": [{"attributeId": 1,
                                                                      "attributeValue": {"item": 2.0}}]})]:
            with self.subTest(name):
                item.setdefault("valueAttributes", [])
                body = {"data": [item]}
                self.assertIsNone(etpcodec.encode_channel_data(body))
                decoded = Consumer.codec.decode(Consumer.codec.encode("ChannelStreaming.ChannelData", body, 1))
                self.assertEqual(decoded.body["data"][0]["indexes"], item["indexes"])

    def test_stock_writer_agrees_where_the_branch_is_unambiguous(self):
        # python3-avro's own writer picks the last branch a value fits: the same as ours for text and null.
        body = {"data": [{"indexes": [1], "channelId": 1, "value": {"item": v}, "valueAttributes": []}
                         for v in ("text", None)]}
        out = io.BytesIO()
        avro.io.DatumWriter(Consumer.codec.schemas[etpcodec.CHANNEL_DATA_TYPE]).write(body, avro.io.BinaryEncoder(out))
        self.assertEqual(etpcodec.encode_channel_data(body), out.getvalue())


class EtpStoreTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peer = RunningPeer("--grow-well", "W-12", "--grow-rows-every", "0.05", "--bearer-token", "t0ken")

    @classmethod
    def tearDownClass(cls):
        cls.peer.stop()

    def tearDown(self):
        self.peer.set_control({})

    async def session(self, max_items=1000):
        consumer = await Consumer.connect(self.peer)
        opened = await consumer.open()
        self.assertEqual(opened.name, "Energistics.Protocol.Core.OpenSession")
        await consumer.start(max_items)
        return consumer

    async def teapot_channels(self, consumer, *mnemonics):
        records, _ = await consumer.describe(*("%s/logCurveInfo(%s)" % (TEAPOT_LOG, m) for m in mnemonics))
        return {record["channelName"]: record["channelId"] for record in records}

    # Session -----------------------------------------------------------------------------------

    def test_open_session_answers_with_channel_streaming_as_producer(self):
        async def case():
            consumer = await Consumer.connect(self.peer, authorization="Bearer t0ken")
            opened = await consumer.open()
            self.assertEqual((opened.protocol, opened.message_type, opened.correlation_id), (0, 2, 1))
            self.assertEqual([(p["protocol"], p["role"]) for p in opened.body["supportedProtocols"]], [(1, "producer")])
            await consumer.send("Core.CloseSession", {"reason": None})
            with self.assertRaises(websockets.ConnectionClosedOK):
                await consumer.receive()
        run(case())

    def test_upgrade_refused(self):
        cases = [("wrong password", basic("demo", "nope"), ["energistics-tp"], 401),
                 ("wrong token", "Bearer other", ["energistics-tp"], 401),
                 ("no energistics-tp subprotocol", basic(), ["chat"], 400)]
        for name, authorization, subprotocols, status in cases:
            with self.subTest(name):
                async def case():
                    with self.assertRaises(websockets.InvalidStatusCode) as refused:
                        await Consumer.connect(self.peer, authorization, subprotocols)
                    self.assertEqual(refused.exception.status_code, status)
                run(case())

    def test_session_refused_by_protocol_exception_then_close(self):
        cases = [("refuse fault", {"etpFault": {"kind": "refuse", "errorCode": 6}}, (), 6),
                 ("no channel streaming asked", {}, (3,), 2)]
        for name, control, protocols, code in cases:
            with self.subTest(name):
                self.peer.set_control(control)

                async def case():
                    consumer = await Consumer.connect(self.peer)
                    answer = await consumer.open(protocols or (1,))
                    self.assertEqual((answer.name, answer.body["errorCode"], answer.correlation_id),
                                     ("Energistics.Protocol.Core.ProtocolException", code, 1))
                    with self.assertRaises(websockets.ConnectionClosed):
                        await consumer.receive()
                run(case())

    def test_fault_count_limits_the_sessions_refused(self):
        self.peer.set_control({"etpFault": {"kind": "refuse"}, "etpFaultCount": 1})

        async def case():
            names = []
            for _ in range(2):
                consumer = await Consumer.connect(self.peer)
                names.append((await consumer.open()).name.rsplit(".", 1)[-1])
                await consumer.close()
            self.assertEqual(names, ["ProtocolException", "OpenSession"])
        run(case())

    def test_requests_out_of_order_or_unknown_get_protocol_exceptions(self):
        async def case():
            consumer = await Consumer.connect(self.peer)
            await consumer.open()
            await consumer.send("ChannelStreaming.ChannelDescribe", {"uris": [TEAPOT_LOG]})
            self.assertEqual((await consumer.receive()).body["errorCode"], etpcodec.ERROR_INVALID_STATE)
            await consumer.start()
            await consumer.send("ChannelStreaming.ChannelDescribe", {"uris": [TEAPOT_LOG + "/logCurveInfo(NOPE)"]})
            self.assertEqual((await consumer.receive()).body["errorCode"], etpcodec.ERROR_NOT_FOUND)
            await consumer.send("Discovery.GetResources", {"uri": "eml://"})
            self.assertEqual((await consumer.receive()).body["errorCode"], etpcodec.ERROR_INVALID_MESSAGE_TYPE)
            # A ChannelDescribe that claims a thousand million URIs and holds none: answered, the session lives.
            await consumer.ws.send(bytes([2, 2, 0, 0, 0]) + b"\xfe\xff\xff\xff\x0f")
            self.assertEqual((await consumer.receive()).body["errorCode"], etpcodec.ERROR_INVALID_ARGUMENT)
            self.assertEqual(len(await self.teapot_channels(consumer, "CN")), 1)
        run(case())

    # Metadata ----------------------------------------------------------------------------------

    def test_describe_a_log_gives_every_curve_but_the_index(self):
        async def case():
            consumer = await self.session()
            records, parts = await consumer.describe(TEAPOT_LOG)
            self.assertEqual([p.flags for p in parts], [etpcodec.FLAG_FINAL_PART])
            self.assertEqual(len(records), 16)
            gr = next(r for r in records if r["channelName"] == "GRD")
            self.assertEqual(gr["channelUri"], TEAPOT_LOG + "/logCurveInfo(GRD)")
            self.assertEqual(gr["uom"], "gAPI")
            index = gr["indexes"][0]
            self.assertEqual((index["indexType"], index["uom"], index["scale"], index["direction"], index["mnemonic"]),
                             ("Depth", "ft", 3, "Increasing", "DEPT"))
            # GRD holds values from 36.0 ft to 6223.0 ft; the rows around them hold its null value.
            self.assertEqual((gr["startIndex"], gr["endIndex"]), (36000, 6223000))
            self.assertEqual(len({r["channelId"] for r in records}), 16)
        run(case())

    def test_metadata_in_several_parts(self):
        self.peer.set_control({"etpFault": {"kind": "multipart", "perPart": 7}})

        async def case():
            consumer = await self.session()
            records, parts = await consumer.describe(TEAPOT_LOG)
            multi, final = etpcodec.FLAG_MULTIPART, etpcodec.FLAG_MULTIPART | etpcodec.FLAG_FINAL_PART
            self.assertEqual([p.flags for p in parts], [multi, multi, final])
            self.assertEqual([len(p.body["channels"]) for p in parts], [7, 7, 2])
            self.assertEqual(len({r["channelId"] for r in records}), 16)
        run(case())

    # Data --------------------------------------------------------------------------------------

    def test_range_request_gives_the_stored_rows_in_parts(self):
        async def case():
            consumer = await self.session(max_items=2)
            ids = await self.teapot_channels(consumer, "GRD", "CN")
            request = await consumer.send("ChannelStreaming.ChannelRangeRequest", {"channelRanges": [
                {"channelId": [ids["GRD"], ids["CN"]], "startIndex": 35500, "endIndex": 36500}]})
            parts = await consumer.receive_until(lambda got: got and got[-1].flags & etpcodec.FLAG_FINAL_PART)
            self.assertEqual({p.correlation_id for p in parts}, {request})
            got = [(i["indexes"][0], i["channelId"], value(i)) for i in items_of(parts)]
            # From the file: 35.5 has CN only (GRD null), 36.0 and 36.5 have both.
            self.assertEqual(got, [(35500, ids["CN"], 0.3572), (36000, ids["GRD"], 56.3379), (36000, ids["CN"], 0.3572),
                                   (36500, ids["GRD"], 56.3543), (36500, ids["CN"], 0.3576)])
            self.assertEqual([len(p.body["data"]) for p in parts], [2, 2, 1])
            ids_seen = [p.message_id for p in parts]
            self.assertEqual(ids_seen, sorted(ids_seen))
        run(case())

    def test_live_rows_arrive_as_the_log_grows(self):
        async def case():
            consumer = await self.session()
            records, _ = await consumer.describe(GROWING_LOG + "/logCurveInfo(ROP)")
            rop = records[0]
            await consumer.stream([rop["channelId"]], start=etpcodec.Branch("int", 2))
            messages = await consumer.receive_until(lambda got: len(items_of(got)) >= 8)
            indexes = [i["indexes"][0] for i in items_of(messages)]
            self.assertEqual(indexes, sorted(set(indexes)))
            # The two stored rows asked for come first; the log's step stays 1 m (509.01 - 508.01).
            self.assertLessEqual(indexes[0], rop["endIndex"])
            self.assertEqual({b - a for a, b in zip(indexes, indexes[1:])}, {1000})
            self.assertEqual({p.correlation_id for p in messages}, {0})
            # Each live batch is noted, with the time it was taken, for latency figures.
            noted = [json.loads(line) for line in (self.peer.state / "etp-live.jsonl").read_text().splitlines()]
            self.assertIn(indexes[-1], [n["last"] for n in noted if n["log"] == GROWING_LOG])
        run(case())

    def test_streaming_starts_at_an_index_and_stops(self):
        async def case():
            consumer = await self.session()
            records, _ = await consumer.describe(GROWING_LOG + "/logCurveInfo(ROP)")
            channel = records[0]["channelId"]
            await consumer.stream([channel], start=etpcodec.Branch("long", 500010))
            messages = await consumer.receive_until(lambda got: len(items_of(got)) >= 3)
            self.assertEqual(items_of(messages)[0]["indexes"][0], 500010)
            await consumer.send("ChannelStreaming.ChannelStreamingStop", {"channels": [channel]})
            await asyncio.sleep(0.3)  # what was on its way when the stop came
            while True:
                try:
                    await consumer.receive(0.3)
                except asyncio.TimeoutError:
                    break
        run(case())

    def test_growth_by_the_soap_side_streams_here(self):
        peer = RunningPeer("--soap-port", "0")
        try:
            async def case():
                consumer = await Consumer.connect(peer)
                await consumer.open()
                await consumer.start()
                records, _ = await consumer.describe(GROWING_LOG + "/logCurveInfo(ROP)")
                await consumer.stream([records[0]["channelId"]])
                peer.set_control({"grow": {"rows": 3}})
                await asyncio.get_running_loop().run_in_executor(None, soap_read_log, peer, "W-12", "f34a")
                messages = await consumer.receive_until(lambda got: len(items_of(got)) >= 3)
                self.assertEqual([i["indexes"][0] for i in items_of(messages)], [510010, 511010, 512010])
            run(case())
        finally:
            peer.stop()

    def test_scale_and_fault_from_the_command_line(self):
        peer = RunningPeer("--scale", "5", "--fault", '{"kind": "refuse"}', "--fault-count", "1")
        try:
            async def case():
                refused = await Consumer.connect(peer)
                self.assertEqual((await refused.open()).name, "Energistics.Protocol.Core.ProtocolException")
                consumer = await Consumer.connect(peer)
                self.assertEqual((await consumer.open()).name, "Energistics.Protocol.Core.OpenSession")
                await consumer.start()
                records, _ = await consumer.describe(TEAPOT_LOG + "/logCurveInfo(GRD)")
                self.assertEqual((records[0]["indexes"][0]["scale"], records[0]["startIndex"]), (5, 3600000))
            run(case())
        finally:
            peer.stop()

    # Faults while streaming --------------------------------------------------------------------

    async def stream_growing(self, mnemonics=("ROP", "HKLD"), count=2, max_items=1000):
        consumer = await self.session(max_items)
        records, _ = await consumer.describe(*("%s/logCurveInfo(%s)" % (GROWING_LOG, m) for m in mnemonics))
        ids = {r["channelName"]: r["channelId"] for r in records}
        await consumer.stream(list(ids.values()), start=etpcodec.Branch("int", count))
        return consumer, ids

    def test_connection_dropped_mid_stream(self):
        self.peer.set_control({"etpFault": {"kind": "drop", "afterData": 2}})

        async def case():
            consumer, _ = await self.stream_growing()
            got = []
            with self.assertRaises(websockets.ConnectionClosedError) as closed:
                while True:
                    got.append(await consumer.receive())
            self.assertEqual(len(got), 2)
            self.assertEqual(closed.exception.code, 1006)  # no close frame
        run(case())

    def test_duplicate_and_out_of_order_indexes(self):
        self.peer.set_control({"etpFault": {"kind": "disorder"}})

        async def case():
            consumer, ids = await self.stream_growing(("ROP",), count=3)
            first, second = await consumer.receive(), await consumer.receive()
            indexes = [[i["indexes"][0] for i in m.body["data"]] for m in (first, second)]
            # The first message: its first row again, then its rows (3 stored, perhaps a new one) last to first.
            self.assertGreaterEqual(len(indexes[0]), 4)
            self.assertEqual(indexes[0][0], indexes[0][-1])
            self.assertEqual(indexes[0][1:], sorted(indexes[0][1:], reverse=True))
            # The next one starts with a row sent before.
            self.assertEqual(indexes[1][0], indexes[0][1])
        run(case())

    def test_channel_data_change_over_a_stored_range(self):
        async def case():
            consumer = await self.session()
            ids = await self.teapot_channels(consumer, "CN")
            # Rows 100 to 102 of the log: 85.5 ft to 86.5 ft.
            before = await self.range_values(consumer, ids["CN"], 85500, 86500)
            self.peer.set_control({"etpFault": {"kind": "change", "afterData": 1, "mnemonic": "CN", "fromRow": 100,
                                                "rows": 2, "delta": 1000}})
            changed = await Consumer.connect(self.peer)
            await changed.open()
            await changed.start()
            await changed.stream([ids["CN"]], start=etpcodec.Branch("long", 85500))
            messages = await changed.receive_until(lambda got: any(m.name.endswith("DataChange") for m in got))
            change = messages[-1].body
            self.assertEqual((change["channelId"], change["startIndex"], change["endIndex"]), (ids["CN"], 85500, 86000))
            self.assertEqual([value(i) for i in change["data"]], [v + 1000 for v in before[:2]])
            # The store itself holds the new values: a range request afterwards gets them.
            after = await self.range_values(consumer, ids["CN"], 85500, 86500)
            self.assertEqual(after, [v + 1000 for v in before[:2]] + before[2:])
        run(case())

    async def range_values(self, consumer, channel, start, end):
        request = await consumer.send("ChannelStreaming.ChannelRangeRequest", {"channelRanges": [
            {"channelId": [channel], "startIndex": start, "endIndex": end}]})
        answer = await consumer.receive_until(lambda got: got and got[-1].flags & etpcodec.FLAG_FINAL_PART)
        self.assertEqual({m.correlation_id for m in answer}, {request})
        return [value(i) for i in items_of(answer)]

    def test_removed_channel_stops_and_the_others_go_on(self):
        async def case():
            self.peer.set_control({"etpFault": {"kind": "remove", "afterData": 1, "mnemonic": "WOP"}})
            consumer, ids = await self.stream_growing(("ROP", "WOP"))
            self.peer.set_control({})
            messages = await consumer.receive_until(lambda got: any(m.name.endswith("ChannelRemove") for m in got))
            self.assertEqual(messages[-1].body["channelId"], ids["WOP"])
            later = await consumer.receive_until(lambda got: len(items_of(got)) >= 3)
            self.assertEqual({i["channelId"] for i in items_of(later)}, {ids["ROP"]})
            records, _ = await consumer.describe(GROWING_LOG)
            self.assertNotIn(ids["WOP"], [r["channelId"] for r in records])
        run(case())

    def test_status_change_mid_stream(self):
        self.peer.set_control({"etpFault": {"kind": "status", "afterData": 1, "mnemonic": "HKLD", "status": "Closed"}})

        async def case():
            consumer, ids = await self.stream_growing()
            messages = await consumer.receive_until(lambda got: any(m.name.endswith("StatusChange") for m in got))
            self.assertEqual((messages[-1].message_type, messages[-1].body),
                             (10, {"channelId": ids["HKLD"], "status": "Closed"}))
        run(case())

    def test_oversized_message(self):
        self.peer.set_control({"etpFault": {"kind": "oversize", "bytes": 2 * 1024 * 1024}})

        async def case():
            consumer, _ = await self.stream_growing()
            frame = await asyncio.wait_for(consumer.ws.recv(), RECEIVE_SECONDS)
            self.assertGreater(len(frame), 2 * 1024 * 1024)
            self.assertEqual(consumer.codec.decode(frame).name, "Energistics.Protocol.ChannelStreaming.ChannelData")
        run(case())

    def test_slow_consumer(self):
        """A consumer that stops reading: the peer queues at most a few data messages, then either drops the
        connection or waits, and a consumer that reads again gets every row, in order. Over plain ws: TLS
        layers buffer a quarter megabyte on each side, which would take the peer many seconds to fill."""
        peer = RunningPeer("--plain")
        try:
            for policy in ("drop", "pause"):
                with self.subTest(policy):
                    peer.set_control({"etpFault": {"kind": "slow", "queue": 2, "policy": policy, "seconds": 0.3}})
                    indexes, closed = run(self.read_after_a_pause(peer, 3000))
                    if policy == "drop":
                        self.assertLess(len(indexes), 3000)
                        self.assertEqual(closed, 1006)
                    else:
                        self.assertEqual((len(indexes), closed), (3000, None))
                        self.assertEqual({b - a for a, b in zip(indexes, indexes[1:])}, {500})
        finally:
            peer.stop()

    async def read_after_a_pause(self, peer, rows):
        """Streams the Teapot log's CN (a value in each of its first 3000 rows) one item per message, reads
        nothing for 1.5 s, then up to rows items: (their indexes, the close code or None)."""
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.connect(("127.0.0.1", peer.ready["port"]))
        # Small buffers on the consumer's side too, so that it holds few messages unread.
        consumer = await Consumer.connect(peer, sock=sock, max_queue=1, read_limit=1024)
        await consumer.open()
        await consumer.start(max_items=1)
        ids = await self.teapot_channels(consumer, "CN")
        await consumer.stream([ids["CN"]], start=etpcodec.Branch("long", 35500))
        await asyncio.sleep(1.5)
        indexes = []
        try:
            while len(indexes) < rows:
                indexes += [i["indexes"][0] for i in items_of([await consumer.receive()])]
        except websockets.ConnectionClosedError as error:
            return indexes, error.code
        return indexes, None


def soap_read_log(peer, well, log):
    """One GetFromStore of a log's data from the SOAP side of a peer started with --soap-port."""
    query = ("<logs xmlns='http://www.witsml.org/schemas/1series' version='1.4.1.1'><log uidWell='%s' uid='%s'/>"
             "</logs>" % (well, log))
    body = ("<?xml version='1.0'?><soap:Envelope xmlns:soap='http://schemas.xmlsoap.org/soap/envelope/'><soap:Body>"
            "<q:WMLS_GetFromStore xmlns:q='http://www.witsml.org/message/120'><WMLtypeIn>log</WMLtypeIn>"
            "<QueryIn>%s</QueryIn><OptionsIn>returnElements=all</OptionsIn><CapabilitiesIn/>"
            "</q:WMLS_GetFromStore></soap:Body></soap:Envelope>"
            % query.replace("<", "&lt;").replace(">", "&gt;"))
    request = urllib.request.Request(peer.ready["soapUrl"].replace("127.0.0.1", "localhost"), body.encode(),
                                     {"Content-Type": "text/xml", "Authorization": basic()})
    with urllib.request.urlopen(request, context=peer.tls, timeout=10) as answer:
        return answer.read()


if __name__ == "__main__":
    unittest.main()
