"""Tests of the WITSML test store: the real server on a free loopback port, spoken to over HTTPS with
the certificate of its own CA, with the requests the desktop client sends.

One store serves most tests; tests that change control.json put it back when they end. Objects that
"grow" tests extend (the Volve F-4 trajectory and ReamData log) are read by no other test.
"""

import base64
import gzip
import hashlib
import http.client
import json
import os
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
from contextlib import contextmanager
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]
TOOLS = REPOSITORY / "tools" / "teststore"
DEMO_DATA = TOOLS / "data" / "demo"
START_TIMEOUT_SECONDS = 60

F4_WELL = "5e023a7f-1b34-4948-81ca-286bba72793b"
F4_WELLBORE = "dbffce7a-74d8-4443-8b7e-b937e5fede95"

# The envelope pieces the desktop client wraps every request in, byte for byte.
ENVELOPE_HEAD = ("<?xml version='1.0' encoding='UTF-8'?><soapenv:Envelope "
                 "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                 "xsi:schemaLocation='http://schemas.xmlsoap.org/soap/envelope/ "
                 "http://schemas.xmlsoap.org/soap/envelope/' "
                 "xmlns:soapenv='http://schemas.xmlsoap.org/soap/envelope/'>")
BODY_OPEN = "<soapenv:Body soapenv:encodingStyle='http://www.w3.org/2003/05/soap-encoding' >"
ENVELOPE_CLOSE = "</soapenv:Body></soapenv:Envelope>"
Q1 = "xmlns:q1='http://www.witsml.org/message/120'"


def escape_query(query):
    """The client's own escaping: '&' stays as it is, both quote kinds become &quot;."""
    for old, new in (("<", "&lt;"), (">", "&gt;"), ("'", "&quot;"), ('"', "&quot;")):
        query = query.replace(old, new)
    return query


def envelope(operation):
    return (ENVELOPE_HEAD + BODY_OPEN + operation + ENVELOPE_CLOSE).encode("utf-8")


def get_from_store_body(wml_type, query, options="returnElements=requested"):
    return envelope("<q1:WMLS_GetFromStore %s><WMLtypeIn xsi:type='xsd:string'>%s</WMLtypeIn >"
                    "<QueryIn xsi:type='xsd:string'>%s</QueryIn><OptionsIn xsi:type='xsd:string'>%s</OptionsIn>"
                    "<CapabilitiesIn xsi:type='xsd:string'></CapabilitiesIn></q1:WMLS_GetFromStore>"
                    % (Q1, wml_type, escape_query(query), options))


GET_VERSION_BODY = envelope("<q1:WMLS_GetVersion %s></q1:WMLS_GetVersion>" % Q1)
WELLS_BODY = get_from_store_body("well", "<wells><well><name/></well></wells>", "returnElements=all")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def soap_parts(reply):
    """{part local name: text} of the operation element in a SOAP reply."""
    root = ET.fromstring(reply)
    body = next(child for child in root if local(child.tag) == "Body")
    return {local(part.tag): part.text or "" for part in body[0]}


def strip_ns(element):
    for node in element.iter():
        node.tag = local(node.tag)
    return element


def children(element, name):
    return [child for child in element if child.tag == name]


def basic(user="demo", password="demo"):
    return "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()


def python_with_spyne():
    """An interpreter that can import spyne (Debian installs it for the system python only), or None."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import spyne"], capture_output=True).returncode == 0:
            return candidate
    return None


class RunningStore:
    """A store process on a free port with its own state folder; stop() ends it and removes the folder."""

    def __init__(self, script="teststore.py", extra=(), interpreter=None, env=None, certificates_from=None):
        self.state = Path(tempfile.mkdtemp(prefix="teststore-"))
        if certificates_from is not None:
            for name in ("ca.pem", "ca.key", "server.pem", "server.key", "untrusted.pem", "untrusted.key"):
                shutil.copy(certificates_from / name, self.state / name)
        command = [interpreter or sys.executable, str(TOOLS / script), "--data", str(DEMO_DATA),
                   "--state-dir", str(self.state), "--port", "0", *extra]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=env)
        ready, _, _ = select.select([self.process.stdout], [], [], START_TIMEOUT_SECONDS)
        line = self.process.stdout.readline() if ready else ""
        if not line.startswith("READY port="):
            self.stop()
            raise RuntimeError("store did not start: %r %s" % (line, self.process.stderr.read()))
        self.port = int(line.split("=", 1)[1])
        self.ready = json.loads((self.state / "ready.json").read_text())
        self.tls = ssl.create_default_context(cafile=self.ready["ca"])

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        shutil.rmtree(self.state, ignore_errors=True)

    def connect(self, timeout=30):
        return http.client.HTTPSConnection("127.0.0.1", self.port, context=self.tls, timeout=timeout)

    def post(self, body, authorization=None, connection=None, timeout=30):
        """(status, headers, body) of one POST; authorization None sends the demo credentials."""
        own = connection is None
        connection = connection or self.connect(timeout)
        headers = {"Content-Type": "text/xml; charset=utf-8"}
        if authorization is None:
            headers["Authorization"] = basic()
        elif authorization:
            headers["Authorization"] = authorization
        try:
            connection.request("POST", "/", body=body, headers=headers)
            response = connection.getresponse()
            return response.status, response, response.read()
        finally:
            if own:
                connection.close()

    def get_from_store(self, wml_type, query, options="returnElements=requested"):
        """(Result, result document with namespaces dropped or None, SuppMsgOut)."""
        status, _, reply = self.post(get_from_store_body(wml_type, query, options))
        assert status == 200, (status, reply[:300])
        parts = soap_parts(reply)
        document = strip_ns(ET.fromstring(parts["XMLout"].encode("utf-8"))) if parts.get("XMLout") else None
        return int(parts["Result"]), document, parts.get("SuppMsgOut", "")

    @contextmanager
    def control(self, **settings):
        """Runs the block with control.json holding settings, written whole at once; removes it after."""
        path = self.state / "control.json"
        scratch = self.state / "control.json.tmp"
        scratch.write_text(json.dumps(settings))
        os.replace(scratch, path)
        try:
            yield
        finally:
            path.unlink(missing_ok=True)


STORE = None


def setUpModule():
    global STORE
    STORE = RunningStore()


def tearDownModule():
    if STORE is not None:
        STORE.stop()


class AuthAndRequestLogTest(unittest.TestCase):

    def test_missing_or_wrong_credentials_are_challenged_and_every_request_is_logged_raw(self):
        before = len(list((STORE.state / "requests").glob("*.head")))
        connection = STORE.connect()
        try:
            status, response, _ = STORE.post(GET_VERSION_BODY, authorization="", connection=connection)
            self.assertEqual(status, 401)
            self.assertEqual(response.getheader("WWW-Authenticate"), 'Basic realm="WITSML Store"')
            status, _, _ = STORE.post(GET_VERSION_BODY, authorization=basic("demo", "wrong"), connection=connection)
            self.assertEqual(status, 401)
            # The challenge is answered on the same connection, as HTTP clients do.
            status, _, reply = STORE.post(GET_VERSION_BODY, connection=connection)
            self.assertEqual(status, 200)
        finally:
            connection.close()
        logged = sorted((STORE.state / "requests").glob("*.head"))
        self.assertEqual(len(logged), before + 3)
        first = logged[before]
        self.assertEqual(first.name, "%04d.head" % (before + 1))
        head = first.read_bytes()
        self.assertTrue(head.startswith(b"POST / HTTP/1.1\r\n"), head)
        self.assertTrue(head.endswith(b"\r\n\r\n"), head)
        self.assertIn(b"Content-Length: %d\r\n" % len(GET_VERSION_BODY), head)
        self.assertNotIn(b"Authorization", head)
        self.assertEqual(first.with_suffix(".body").read_bytes(), GET_VERSION_BODY)
        self.assertIn(b"Authorization: " + basic().encode(), logged[before + 2].read_bytes())


class WireTest(unittest.TestCase):

    def post_with(self, connection, extra_headers):
        headers = {"Content-Type": "text/xml; charset=utf-8", "Authorization": basic(), **extra_headers}
        connection.request("POST", "/", body=GET_VERSION_BODY, headers=headers)
        response = connection.getresponse()
        return response, response.read()

    def newest_answer(self):
        newest = sorted((STORE.state / "requests").glob("*.json"))[-1]
        return json.loads(newest.read_text())

    def test_answers_are_gzipped_only_for_clients_that_accept_it_and_logged_with_their_connection(self):
        connection = STORE.connect()
        try:
            response, plain = self.post_with(connection, {})
            self.assertIsNone(response.getheader("Content-Encoding"))
            first = self.newest_answer()
            response, packed = self.post_with(connection, {"Accept-Encoding": "deflate, gzip"})
            self.assertEqual(response.getheader("Content-Encoding"), "gzip")
            self.assertEqual(gzip.decompress(packed), plain)
            second = self.newest_answer()
        finally:
            connection.close()
        self.assertEqual(first["connection"], second["connection"])
        self.assertEqual((first["status"], first["bodyBytes"], first["contentEncoding"]), (200, len(plain), ""))
        self.assertEqual((second["bodyBytes"], second["contentEncoding"]), (len(packed), "gzip"))
        with STORE.control(gzip=False):
            connection = STORE.connect()
            try:
                response, body = self.post_with(connection, {"Accept-Encoding": "gzip"})
            finally:
                connection.close()
        self.assertIsNone(response.getheader("Content-Encoding"))
        self.assertEqual(body, plain)

    def test_drop_idle_closes_the_connection_after_the_answer_without_saying_so(self):
        with STORE.control(dropIdle=True):
            connection = STORE.connect()
            try:
                response, _ = self.post_with(connection, {})
                self.assertEqual(response.status, 200)
                self.assertIsNone(response.getheader("Connection"))
                with self.assertRaises((http.client.RemoteDisconnected, ConnectionError, ssl.SSLError, OSError)):
                    self.post_with(connection, {})
            finally:
                connection.close()


class StoreAnswerTest(unittest.TestCase):

    def test_get_version_lists_both_versions_unless_control_overrides_it(self):
        status, _, reply = STORE.post(GET_VERSION_BODY)
        self.assertEqual(status, 200)
        self.assertIn(b"<Result", reply)
        self.assertEqual(soap_parts(reply)["Result"], "1.3.1.1,1.4.1.1")
        with STORE.control(versionText="1.3.1.0"):
            self.assertEqual(soap_parts(STORE.post(GET_VERSION_BODY)[2])["Result"], "1.3.1.0")

    def test_get_cap_lists_the_served_data_objects(self):
        body = envelope("<q1:WMLS_GetCap %s><OptionsIn>1.3.1.1</OptionsIn></q1:WMLS_GetCap>" % Q1)
        status, _, reply = STORE.post(body)
        self.assertEqual(status, 200)
        caps = strip_ns(ET.fromstring(soap_parts(reply)["CapabilitiesOut"]))
        self.assertEqual([d.text for d in caps.iter("dataObject")],
                         ["well", "wellbore", "rig", "trajectory", "log", "message"])
        for name in ("name", "vendor", "version", "schemaVersion"):
            self.assertTrue(caps.find("capServer/" + name).text, name)

    def test_wells_query_lists_every_demo_well_with_utf8_names_intact(self):
        status, response, reply = STORE.post(WELLS_BODY)
        self.assertEqual(status, 200)
        self.assertEqual(response.getheader("Content-Type"), "text/xml; charset=utf-8")
        # Clients take the first "&" as the start of the escaped result: nothing may come before it.
        self.assertEqual(reply.index(b"&"), reply.index(b"<XMLout") + len(b'<XMLout xsi:type="xsd:string">'))
        wells = strip_ns(ET.fromstring(soap_parts(reply)["XMLout"]))
        self.assertEqual(wells.tag, "wells")
        self.assertEqual({well.findtext("name") for well in wells}, {
            "6507/7-A-42", "Snøhvit Ærø-1", "62-TpX-11", "NO 15/9-F-4", "NO 15/9-F-7", "NO 15/9-F-9"})
        self.assertIn("Snøhvit Ærø-1".encode("utf-8"), reply)
        # returnElements=all gives the whole object, not only the asked-for name.
        self.assertIsNotNone(next(w for w in wells if w.get("uid") == "w-12").find("wellDatum"))

    def test_requested_returns_only_named_elements_and_the_uids(self):
        result, wellbores, _ = STORE.get_from_store(
            "wellbore", "<wellbores><wellbore uid='' uidWell='W-12' ><name/></wellbore></wellbores>")
        self.assertEqual(result, 1)
        self.assertEqual([(w.get("uid"), w.get("uidWell")) for w in wellbores], [("B-01", "W-12"), ("B-02", "W-12")])
        self.assertEqual([[child.tag for child in w] for w in wellbores], [["name"], ["name"]])

    def test_uid_and_value_criteria_select_objects(self):
        cases = [
            # (name, type, query, expected uids)
            ("uid ignores case", "well", "<wells><well uid='W-12'><name/></well></wells>", ["w-12"]),
            ("name value filters", "well", "<wells><well><name>NO 15/9-F-7</name></well></wells>",
             ["5da3aeeb-12c9-4732-a059-e3a8d7c32442"]),
            ("non-ASCII name value filters", "well", "<wells><well><name>Snøhvit Ærø-1</name></well></wells>",
             ["W-SNO-1"]),
            ("md compares as a number", "message",
             "<messages><message uid='' uidWell='W-12' uidWellbore='B-01'><md>2000.00</md><messageText/></message>"
             "</messages>", ["Q-MSG-B01-2000"]),
            ("no match gives an empty plural", "rig", "<rigs><rig uid='no-such-rig'/></rigs>", []),
        ]
        for name, wml_type, query, uids in cases:
            with self.subTest(name):
                result, document, _ = STORE.get_from_store(wml_type, query)
                self.assertEqual(result, 1)
                self.assertEqual([obj.get("uid") for obj in document], uids)

    def test_bad_requests_answer_negative_results_with_a_reason(self):
        cases = [
            ("unknown object type", "welly", "<wellys><welly/></wellys>", "returnElements=all", -401, "WMLtypeIn"),
            ("root not the type's plural", "well", "<wellbores><wellbore/></wellbores>", "returnElements=all",
             -465, "root"),
            ("bad returnElements", "well", "<wells><well/></wells>", "returnElements=most", -425, "returnElements"),
        ]
        for name, wml_type, query, options, code, reason in cases:
            with self.subTest(name):
                result, document, message = STORE.get_from_store(wml_type, query, options)
                self.assertEqual(result, code)
                self.assertIsNone(document)
                self.assertIn(reason, message)

    def test_query_with_a_raw_ampersand_gets_a_soap_fault(self):
        body = get_from_store_body("well", "<wells><well><name>A&B</name></well></wells>")
        status, _, reply = STORE.post(body)
        self.assertEqual(status, 500)
        self.assertEqual(local(strip_ns(ET.fromstring(reply)).find("Body")[0].tag), "Fault")


class LogDataTest(unittest.TestCase):

    def test_data_range_and_curve_order_follow_the_query(self):
        # lci-15 is the second "Max - Min TQ" column: a store mapping by mnemonic alone would answer lci-14's.
        result, logs, _ = STORE.get_from_store("log", (
            "<logs><log uid='f34a' uidWell='W-12' uidWellbore='B-01' ><startIndex>500</startIndex>"
            "<endIndex>503.01</endIndex><logCurveInfo uid='lci-15'><mnemonic>Max - Min TQ</mnemonic></logCurveInfo>"
            "<logCurveInfo uid='lci-4'><mnemonic>TQ on btm</mnemonic></logCurveInfo><logData><data/></logData>"
            "</log></logs>"))
        self.assertEqual(result, 1)
        log = logs[0]
        data = log.find("logData")
        self.assertEqual(data.findtext("mnemonicList"), "Mdepth,Max - Min TQ,TQ on btm")
        self.assertEqual(data.findtext("unitList"), "m,galUS,kft.lbf")
        self.assertEqual([row.text for row in children(data, "data")],
                         ["500.01,795.19,0.01", "501.03,796.68,0.02", "502.01,802.96,0.06", "503.01,801.19,0.11"])
        self.assertEqual((log.findtext("startIndex"), log.findtext("endIndex")), ("500.01", "503.01"))

    def test_time_log_rows_are_limited_by_date_time(self):
        result, logs, _ = STORE.get_from_store("log", (
            "<logs><log uid='47VIRG33' uidWell='%s' uidWellbore='%s'>"
            "<startDateTimeIndex>2016-10-04T14:22:17.000Z</startDateTimeIndex>"
            "<endDateTimeIndex>2016-10-04T14:50:57.000Z</endDateTimeIndex>"
            "<logCurveInfo uid='SURGE'><mnemonic>SURGE</mnemonic></logCurveInfo><logData/></log></logs>"
            % (F4_WELL, F4_WELLBORE)))
        self.assertEqual(result, 1)
        data = logs[0].find("logData")
        self.assertEqual(data.findtext("mnemonicList"), "Time,SURGE")
        self.assertEqual([row.text for row in children(data, "data")],
                         ["2016-10-04T14:22:17.000Z,0", "2016-10-04T14:50:57.000Z,0"])

    def test_no_data_without_log_data_in_the_template(self):
        result, logs, _ = STORE.get_from_store("log", (
            "<logs><log uid='f34a' uidWell='W-12' uidWellbore='B-01' ><logCurveInfo uid='lci-4'>"
            "<mnemonic>TQ on btm</mnemonic><maxIndex/></logCurveInfo></log></logs>"))
        self.assertEqual(result, 1)
        self.assertIsNone(logs[0].find("logData"))
        self.assertEqual([c.get("uid") for c in logs[0].findall("logCurveInfo")], ["lci-4"])
        self.assertEqual(logs[0].findtext("logCurveInfo/maxIndex"), "509.01")

    def test_row_cap_cuts_the_rows_and_answers_result_2(self):
        query = "<logs><log uid='490251090200_13345'><logCurveInfo uid='GRD'/><logData><data/></logData></log></logs>"
        with STORE.control(rowCap=3):
            result, logs, message = STORE.get_from_store("log", query)
        self.assertEqual(result, 2)
        self.assertIn("3 of 12401", message)
        rows = [row.text for row in children(logs[0].find("logData"), "data")]
        self.assertEqual(len(rows), 3)
        self.assertEqual(logs[0].findtext("endIndex"), rows[-1].split(",")[0])
        result, logs, message = STORE.get_from_store("log", query)
        self.assertEqual((result, message), (1, ""))
        self.assertEqual(len(children(logs[0].find("logData"), "data")), 12401)


class AnswerShapingTest(unittest.TestCase):
    """control.json makes answers look like other stores' (fixture data: tools/teststore/data/fixtures)."""

    SPARSE = ("<logs><log uid='L-SPARSE' uidWell='W-FIX' uidWellbore='WB-FIX' ><startIndex>101</startIndex>"
              "<endIndex>104</endIndex><logCurveInfo uid='GR'><mnemonic>GR</mnemonic></logCurveInfo>"
              "<logCurveInfo uid='ROP'><mnemonic>ROP</mnemonic></logCurveInfo><logData><data/></logData></log></logs>")

    @classmethod
    def setUpClass(cls):
        cls.store = RunningStore(extra=("--data", str(TOOLS / "data" / "fixtures")))

    @classmethod
    def tearDownClass(cls):
        cls.store.stop()

    def test_fixture_rows_come_as_stored_sparse_and_short(self):
        query = self.SPARSE.replace("<logData>", "<logCurveInfo uid='EMPTY'><mnemonic>EMPTY</mnemonic>"
                                    "<maxIndex/></logCurveInfo><logData>")
        result, logs, _ = self.store.get_from_store("log", query)
        self.assertEqual(result, 1)
        self.assertEqual([row.text for row in children(logs[0].find("logData"), "data")],
                         ["101,,21,", "102,12.5", "103,13.5,-999.25,", "104,,,"])
        self.assertIsNone(logs[0].find("logCurveInfo[@uid='EMPTY']/maxIndex"))

    def test_reversed_column_order_keeps_the_index_first(self):
        with self.store.control(columnOrder="reversed"):
            result, logs, _ = self.store.get_from_store("log", self.SPARSE)
        data = logs[0].find("logData")
        self.assertEqual((result, data.findtext("mnemonicList"), data.findtext("unitList")),
                         (1, "DEPT,ROP,GR", "m,m/h,gAPI"))
        self.assertEqual(children(data, "data")[0].text, "101,21,")

    def test_style_131_numbers_columns_and_cuts_rows_silently(self):
        with self.store.control(answerStyle="1.3.1.1", rowCap=2, columnOrder="reversed"):
            result, logs, message = self.store.get_from_store("log", self.SPARSE)
        log = logs[0]
        data = log.find("logData")
        self.assertEqual((result, message), (1, ""))
        self.assertIsNone(data.find("mnemonicList"))
        self.assertIsNone(data.find("unitList"))
        self.assertEqual((log.findtext("indexCurve"), log.find("indexCurve").get("columnIndex")), ("DEPT", "1"))
        self.assertEqual({c.get("uid"): c.findtext("columnIndex") for c in log.findall("logCurveInfo")},
                         {"GR": "3", "ROP": "2"})
        self.assertEqual([row.text for row in children(data, "data")], ["101,21,", "102,,12.5"])
        self.assertEqual(log.findtext("endIndex"), "102")

    def test_extra_data_row_comes_first(self):
        with self.store.control(extraDataRow="DEPT,GR,ROP"):
            _, logs, _ = self.store.get_from_store("log", self.SPARSE)
        self.assertEqual(children(logs[0].find("logData"), "data")[0].text, "DEPT,GR,ROP")

    def test_station_cap_cuts_trajectories_with_result_2_or_silently(self):
        query = ("<trajectorys><trajectory uid='T-DEEP' uidWell='W-FIX' uidWellbore='WB-FIX' >"
                 "<mdMn>200</mdMn></trajectory></trajectorys>")
        for style, expected in (("", 2), ("1.3.1.1", 1)):
            with self.subTest(style=style), self.store.control(stationCap=2, answerStyle=style):
                result, trajectories, message = self.store.get_from_store("trajectory", query, "returnElements=all")
                self.assertEqual(result, expected)
                self.assertEqual([s.findtext("md") for s in trajectories[0].findall("trajectoryStation")],
                                 ["200", "300"])
                self.assertEqual("md 300" in message, expected == 2)

    def test_station_range_is_read_in_its_unit_or_ignored(self):
        # T-DEEP holds stations at 100 .. 500 m.
        cases = (
            ("metres", "<mdMn uom='m'>300</mdMn>", {}, ["300", "400", "500"]),
            ("feet", "<mdMn uom='ft'>984.25</mdMn><mdMx uom='ft'>1312.34</mdMx>", {}, ["300", "400"]),
            ("no unit", "<mdMx>200</mdMx>", {}, ["100", "200"]),
            ("ignored", "<mdMn uom='m'>300</mdMn>", {"stationRange": "ignored"}, ["100", "200", "300", "400", "500"]),
        )
        for name, bounds, control, expected in cases:
            query = ("<trajectorys><trajectory uid='T-DEEP' uidWell='W-FIX' uidWellbore='WB-FIX' >%s"
                     "</trajectory></trajectorys>" % bounds)
            with self.subTest(name), self.store.control(**control):
                result, trajectories, _ = self.store.get_from_store("trajectory", query, "returnElements=all")
                self.assertEqual(result, 1)
                self.assertEqual([s.findtext("md") for s in trajectories[0].findall("trajectoryStation")], expected)


class GrowByTimeTest(unittest.TestCase):
    """A store started to grow the Volve F-4 well by the clock, as scripts/run.sh starts the demo store."""

    ROW_SECONDS = 0.25
    STATION_SECONDS = 0.5
    TRAJECTORY = ("trajectory", "<trajectorys><trajectory uid='%s' uidWell='%s' ></trajectory></trajectorys>",
                  lambda answer: len(answer[0].findall("trajectoryStation")))
    LOG = ("log", "<logs><log uid='%s' uidWell='%s'><logData><data/></logData></log></logs>",
           lambda answer: len(children(answer[0].find("logData"), "data")))

    @classmethod
    def setUpClass(cls):
        cls.store = RunningStore(extra=("--grow-well", F4_WELL, "--grow-rows-every", str(cls.ROW_SECONDS),
                                        "--grow-stations-every", str(cls.STATION_SECONDS), "--grow-depth-step", "0.2"))

    @classmethod
    def tearDownClass(cls):
        cls.store.stop()

    def size(self, kind, uid, well):
        wml_type, query, count = kind
        _, answer, _ = self.store.get_from_store(wml_type, query % (uid, well), "returnElements=all")
        return count(answer), answer

    def test_the_well_grows_with_the_time_between_reads_and_no_other_well_grows(self):
        objects = ((self.TRAJECTORY, "5VIRG33", F4_WELL, self.STATION_SECONDS),
                   (self.LOG, "48VIRG33", F4_WELL, self.ROW_SECONDS),
                   (self.TRAJECTORY, "5VFNI35", "5da3aeeb-12c9-4732-a059-e3a8d7c32442", None))
        started = time.monotonic()
        before = [self.size(kind, uid, well)[0] for kind, uid, well, _ in objects]
        read = time.monotonic()
        time.sleep(1.6)
        after = [self.size(kind, uid, well)[0] for kind, uid, well, _ in objects]
        # Growth is counted in whole periods of the time between the reads: at least the periods of
        # the sleep, at most those of everything measured around it.
        total = time.monotonic() - started
        for (kind, uid, _, seconds), first, second in zip(objects, before, after):
            with self.subTest(uid):
                if seconds is None:
                    self.assertEqual(second, first)
                else:
                    self.assertGreaterEqual(second - first, int(1.6 / seconds) - 1)
                    self.assertLessEqual(second - first, int(total / seconds) + 1)
        self.assertLess(read - started, 1.0, "the reads themselves are quick")
        _, log = self.size(self.LOG, "48VIRG33", F4_WELL)
        indexes = [row.text.split(",")[0] for row in children(log[0].find("logData"), "data")]
        self.assertEqual(indexes[4:7], ["2373", "2373.2", "2373.4"], "grown on from the last row by the step asked")
        self.assertEqual(log[0].findtext("endIndex"), indexes[-1])

    def test_control_entry_replaces_the_command_line(self):
        with self.store.control(growByTime={}):
            first = self.size(self.LOG, "48VIRG33", F4_WELL)[0]
            time.sleep(3 * self.ROW_SECONDS)
            self.assertEqual(self.size(self.LOG, "48VIRG33", F4_WELL)[0], first)
        with self.store.control(growByTime={"well": F4_WELL, "rowSeconds": 0.1, "depthStep": 0.2}):
            first = self.size(self.LOG, "48VIRG33", F4_WELL)[0]
            time.sleep(0.6)
            self.assertGreaterEqual(self.size(self.LOG, "48VIRG33", F4_WELL)[0] - first, 4)


class GrowTest(unittest.TestCase):

    def test_each_read_adds_stations_below_the_deepest_one(self):
        query = ("<trajectorys><trajectory uid='5VIRG33' uidWell='%s' uidWellbore='%s' ></trajectory></trajectorys>"
                 % (F4_WELL, F4_WELLBORE))
        _, before, _ = STORE.get_from_store("trajectory", query, "returnElements=all")
        with STORE.control(grow={"stations": 2}):
            _, first, _ = STORE.get_from_store("trajectory", query, "returnElements=all")
            _, second, _ = STORE.get_from_store("trajectory", query, "returnElements=all")
        mds = [float(s.findtext("md")) for s in second[0].findall("trajectoryStation")]
        self.assertEqual(len(before[0].findall("trajectoryStation")), 87)
        self.assertEqual(len(first[0].findall("trajectoryStation")), 89)
        self.assertEqual(len(mds), 91)
        self.assertEqual(mds, sorted(mds))
        step = mds[86] - mds[85]
        self.assertAlmostEqual(mds[-1], mds[86] + 4 * step, places=3)
        self.assertEqual(float(second[0].findtext("mdMx")), mds[-1])
        self.assertEqual(len({s.get("uid") for s in second[0].findall("trajectoryStation")}), 91)

    def test_each_read_adds_rows_past_the_end_index(self):
        query = ("<logs><log uid='48VIRG33' uidWell='%s' uidWellbore='%s'><endIndex/>"
                 "<logCurveInfo uid='HKLD_MAX'><mnemonic>HKLD_MAX</mnemonic><maxIndex/></logCurveInfo>"
                 "<logData><data/></logData></log></logs>" % (F4_WELL, F4_WELLBORE))
        with STORE.control(grow={"rows": 3}):
            _, logs, _ = STORE.get_from_store("log", query)
        rows = [row.text.split(",") for row in children(logs[0].find("logData"), "data")]
        # 2292 2292.6 2293.2 2294.4 2373, then on with the last step (78.6) and the last row's values.
        self.assertEqual([row[0] for row in rows[-4:]], ["2373", "2451.6", "2530.2", "2608.8"])
        self.assertEqual({row[1] for row in rows[-4:]}, {rows[-4][1]})
        self.assertEqual(logs[0].findtext("endIndex"), "2608.8")
        self.assertEqual(logs[0].findtext("logCurveInfo/maxIndex"), "2608.8")

    def test_growth_stops_at_the_size_asked(self):
        # Each case reads its object three times, growing by 2 up to a size reached half-way.
        trajectory = ("trajectory", "<trajectorys><trajectory uid='5VIRG33' uidWell='%s' uidWellbore='%s' >"
                      "</trajectory></trajectorys>" % (F4_WELL, F4_WELLBORE), "returnElements=all",
                      lambda answer: len(answer[0].findall("trajectoryStation")), "stations", "maxStations")
        log = ("log", "<logs><log uid='48VIRG33' uidWell='%s' uidWellbore='%s'><logData><data/></logData></log></logs>"
               % (F4_WELL, F4_WELLBORE), "returnElements=requested",
               lambda answer: len(children(answer[0].find("logData"), "data")), "rows", "maxRows")
        for wml_type, query, options, size, step_key, most_key in (trajectory, log):
            with self.subTest(wml_type):
                _, answer, _ = STORE.get_from_store(wml_type, query, options)
                start = size(answer)
                sizes = []
                with STORE.control(grow={step_key: 2, most_key: start + 3}):
                    for _ in range(3):
                        _, answer, _ = STORE.get_from_store(wml_type, query, options)
                        sizes.append(size(answer))
                self.assertEqual(sizes, [start + 2, start + 3, start + 3])


class FaultTest(unittest.TestCase):

    def test_fault_kinds(self):
        cases = [
            ("status", {"kind": "status", "status": 503, "body": "down for maintenance"},
             lambda s, r, b: (s, b) == (503, b"down for maintenance")),
            ("malformed", {"kind": "malformed"}, lambda s, r, b: s == 200 and not parses(b)),
            ("truncated", {"kind": "truncated"},
             lambda s, r, b: s == 200 and not parses(b) and b.startswith(b"<?xml")
             and int(r.getheader("Content-Length")) == len(b)),
            ("raw", {"kind": "raw", "body": "<x>exact</x>", "status": 200, "contentType": "text/plain"},
             lambda s, r, b: (s, b, r.getheader("Content-Type")) == (200, b"<x>exact</x>", "text/plain")),
            ("raw encoded", {"kind": "raw", "body": "<x>\u010a\u00f8</x>", "encoding": "utf-16-le"},
             lambda s, r, b: (s, b) == (200, "<x>\u010a\u00f8</x>".encode("utf-16-le"))),
            ("redirect", {"kind": "redirect", "status": 302, "location": "https://127.0.0.1:1/"},
             lambda s, r, b: (s, r.getheader("Location")) == (302, "https://127.0.0.1:1/")),
        ]
        for name, fault, check in cases:
            with self.subTest(name), STORE.control(fault=fault):
                status, response, body = STORE.post(WELLS_BODY)
                self.assertTrue(check(status, response, body), (status, body[:200]))

    def test_huge_answer_is_valid_and_about_the_asked_size(self):
        with STORE.control(fault={"kind": "huge", "megabytes": 2}):
            status, response, body = STORE.post(get_from_store_body(
                "log", "<logs><log uid='L1' uidWell='W1' uidWellbore='B1'><logCurveInfo uid='GR'><mnemonic>GR"
                       "</mnemonic></logCurveInfo><logData><data/></logData></log></logs>"))
        self.assertEqual(status, 200)
        self.assertEqual(int(response.getheader("Content-Length")), len(body))
        self.assertLess(abs(len(body) - 2 * 1024 * 1024), 4096)
        parts = soap_parts(body)
        log = strip_ns(ET.fromstring(parts["XMLout"]))[0]
        self.assertEqual((log.get("uid"), log.get("uidWell")), ("L1", "W1"))
        self.assertEqual(log.findtext("logData/mnemonicList"), "DEPT,GR")
        self.assertGreater(len(log.findall("logData/data")), 50000)

    def test_fault_count_spends_only_on_authorised_requests(self):
        with STORE.control(fault={"kind": "status", "status": 503}, faultCount=1):
            self.assertEqual(STORE.post(GET_VERSION_BODY, authorization="")[0], 401)
            self.assertEqual(STORE.post(GET_VERSION_BODY)[0], 503)
            self.assertEqual(STORE.post(GET_VERSION_BODY)[0], 200)

    def test_drop_closes_the_connection_without_an_answer(self):
        with STORE.control(fault={"kind": "drop"}):
            with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
                STORE.post(GET_VERSION_BODY, authorization="")

    def test_slow_answer_outlasts_a_short_client_timeout(self):
        with STORE.control(fault={"kind": "slow", "seconds": 8}, faultCount=1):
            with self.assertRaises(socket.timeout):
                STORE.post(GET_VERSION_BODY, timeout=2)
        self.assertEqual(STORE.post(GET_VERSION_BODY)[0], 200)

    def test_stall_sends_part_of_the_body_then_nothing(self):
        with STORE.control(fault={"kind": "stall", "seconds": 8}, faultCount=1):
            connection = STORE.connect(timeout=2)
            try:
                connection.request("POST", "/", body=WELLS_BODY, headers={"Authorization": basic()})
                response = connection.getresponse()
                self.assertEqual(response.status, 200)
                length = int(response.getheader("Content-Length"))
                received = b""
                with self.assertRaises(socket.timeout):
                    while True:
                        piece = response.read1(65536)
                        if not piece:
                            break
                        received += piece
                self.assertTrue(0 < len(received) < length, (len(received), length))
            finally:
                connection.close()

    def test_trickle_sends_one_blank_per_interval_then_the_whole_answer(self):
        with STORE.control(fault={"kind": "trickle", "interval": 0.1, "seconds": 1}, faultCount=1):
            connection = STORE.connect(timeout=5)
            try:
                connection.request("POST", "/", body=GET_VERSION_BODY, headers={"Authorization": basic()})
                response = connection.getresponse()
                self.assertEqual(response.status, 200)
                pieces = []
                while True:
                    piece = response.read1(65536)
                    if not piece:
                        break
                    pieces.append(piece)
            finally:
                connection.close()
        body = b"".join(pieces)
        self.assertEqual(int(response.getheader("Content-Length")), len(body))
        self.assertTrue(body.startswith(b" " * 10) and body[10:].startswith(b"<?xml"), body[:40])
        self.assertIn("1.4.1.1", soap_parts(body[10:])["Result"])
        # The blanks came one at a time, not as one block.
        self.assertGreater(len(pieces), 5)

    def test_untrusted_certificate_fails_verification_with_the_store_ca(self):
        with STORE.control(certificate="untrusted"):
            with self.assertRaises(ssl.SSLCertVerificationError):
                STORE.post(GET_VERSION_BODY)


def parses(body):
    try:
        ET.fromstring(body)
        return True
    except ET.ParseError:
        return False


class OtherServerTest(unittest.TestCase):

    def test_digest_auth_and_password_from_the_environment(self):
        store = RunningStore(extra=["--auth", "digest", "--user", "driller", "--password-env", "STORE_PW",
                                    "--version-text", "1.4.1.1"],
                             env=dict(os.environ, STORE_PW="s3cret"), certificates_from=STORE.state)
        try:
            connection = store.connect()
            status, response, _ = store.post(GET_VERSION_BODY, authorization="", connection=connection)
            self.assertEqual(status, 401)
            challenge = response.getheader("WWW-Authenticate")
            self.assertTrue(challenge.startswith("Digest "), challenge)
            fields = dict(part.strip().split("=", 1) for part in challenge[len("Digest "):].split(","))
            nonce, realm = fields["nonce"].strip('"'), fields["realm"].strip('"')

            def md5(text):
                return hashlib.md5(text.encode()).hexdigest()

            def digest(password):
                ha1, ha2 = md5("driller:%s:%s" % (realm, password)), md5("POST:/")
                answer = md5("%s:%s:00000001:abc:auth:%s" % (ha1, nonce, ha2))
                return ('Digest username="driller", realm="%s", nonce="%s", uri="/", qop=auth, nc=00000001, '
                        'cnonce="abc", response="%s"' % (realm, nonce, answer))

            self.assertEqual(store.post(GET_VERSION_BODY, authorization=digest("demo"), connection=connection)[0], 401)
            status, _, reply = store.post(GET_VERSION_BODY, authorization=digest("s3cret"), connection=connection)
            self.assertEqual(status, 200)
            self.assertEqual(soap_parts(reply)["Result"], "1.4.1.1")
        finally:
            connection.close()
            store.stop()

    def test_spyne_store_answers_through_spyne(self):
        interpreter = python_with_spyne()
        if interpreter is None:
            self.skipTest("spyne is not installed (Debian package python3-spyne)")
        store = RunningStore("spynestore.py", interpreter=interpreter, certificates_from=STORE.state)
        try:
            self.assertEqual(store.post(GET_VERSION_BODY, authorization="")[0], 401)
            status, _, reply = store.post(GET_VERSION_BODY)
            self.assertEqual(status, 200)
            self.assertEqual(soap_parts(reply)["Result"], "1.3.1.1,1.4.1.1")
            result, wells, _ = store.get_from_store("well", "<wells><well uid='W-SNO-1'><name/></well></wells>")
            self.assertEqual(result, 1)
            self.assertEqual([w.findtext("name") for w in wells], ["Snøhvit Ærø-1"])
            self.assertEqual(store.ready["pid"], store.process.pid)
        finally:
            store.stop()


class CertificateSetTest(unittest.TestCase):
    """--cert-dir: a set made once (as the build makes build/testcerts) is copied into each state
    folder instead of a new CA and keys at every start."""

    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="testcerts-"))
        subprocess.run([sys.executable, str(TOOLS / "makecertificates.py"), str(cls.folder)], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_store_serves_the_copied_set_with_private_keys(self):
        store = RunningStore(extra=["--cert-dir", str(self.folder)])
        try:
            for name in ("ca.pem", "ca.key", "server.pem", "server.key", "untrusted.pem", "untrusted.key"):
                self.assertEqual((store.state / name).read_bytes(), (self.folder / name).read_bytes(), name)
                mode = (store.state / name).stat().st_mode & 0o777
                self.assertEqual(mode, 0o600 if name.endswith(".key") else 0o644, name)
            self.assertEqual(store.ready["ca"], str(store.state / "ca.pem"))
            trusting_the_set = ssl.create_default_context(cafile=str(self.folder / "ca.pem"))
            with socket.create_connection(("127.0.0.1", store.port), timeout=10) as raw:
                with trusting_the_set.wrap_socket(raw, server_hostname="localhost") as tls:
                    served = tls.getpeercert(binary_form=True)
            self.assertEqual(served, ssl.PEM_cert_to_DER_cert((self.folder / "server.pem").read_text()))
            with store.control(certificate="untrusted"):
                with self.assertRaises(ssl.SSLCertVerificationError):
                    store.post(GET_VERSION_BODY)
            self.assertEqual(store.post(GET_VERSION_BODY)[0], 200)
        finally:
            store.stop()

    def test_made_set_holds_every_certificate_for_its_names(self):
        def text(name, *options):
            return subprocess.run(["openssl", "x509", "-in", str(self.folder / name), "-noout", *options],
                                  check=True, capture_output=True, text=True).stdout

        def verify(name):
            return subprocess.run(["openssl", "verify", "-CAfile", str(self.folder / "ca.pem"),
                                   str(self.folder / name)], capture_output=True, text=True).returncode

        self.assertIn("CA:TRUE", text("ca.pem", "-ext", "basicConstraints"))
        self.assertEqual(verify("server.pem"), 0)
        self.assertEqual(verify("wrongname.pem"), 0)
        self.assertNotEqual(verify("untrusted.pem"), 0)
        for name, alt_names in (("server.pem", "DNS:localhost, IP Address:127.0.0.1"),
                                ("untrusted.pem", "DNS:localhost, IP Address:127.0.0.1"),
                                ("wrongname.pem", "DNS:elsewhere.example")):
            self.assertIn(alt_names, text(name, "-ext", "subjectAltName"), name)
        # The module's store, started without --cert-dir, made a CA of its own.
        self.assertNotEqual((STORE.state / "ca.pem").read_bytes(), (self.folder / "ca.pem").read_bytes())
        self.assertEqual((STORE.state / "server.key").stat().st_mode & 0o777, 0o600)

    def test_incomplete_set_stops_the_start_naming_what_is_missing(self):
        partial = Path(tempfile.mkdtemp(prefix="testcerts-partial-"))
        try:
            shutil.copy(self.folder / "ca.pem", partial / "ca.pem")
            done = subprocess.run([sys.executable, str(TOOLS / "teststore.py"), "--data", str(DEMO_DATA),
                                   "--state-dir", str(partial / "state"), "--port", "0", "--cert-dir", str(partial)],
                                  capture_output=True, text=True, timeout=START_TIMEOUT_SECONDS)
            self.assertEqual(done.returncode, 2)
            self.assertIn("lacks ca.key, server.pem, server.key, untrusted.pem, untrusted.key", done.stderr)
            self.assertFalse((partial / "state").exists())
        finally:
            shutil.rmtree(partial, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
