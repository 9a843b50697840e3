"""WITSML 1.4.1.1 store logic for the test store: no HTTP, no SOAP.

WitsmlStore loads a folder of WITSML documents once, keeps every data object in memory and answers
WMLS_GetVersion, WMLS_GetCap and WMLS_GetFromStore for well, wellbore, rig, trajectory, log and message
the way a query-by-example store does. Callers on several threads share one store: every public method
takes the store's lock, because "grow" changes objects while they are being read.
"""

import bisect
import copy
import datetime
import os
import re
import threading
import time
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from xml.sax.saxutils import escape

DATA_NAMESPACE = "http://www.witsml.org/schemas/1series"
CAP_NAMESPACE = "http://www.witsml.org/api/141"
XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance"
DATA_VERSION = "1.4.1.1"
DEFAULT_VERSIONS = "1.3.1.1,1.4.1.1"

# Object type -> plural root of its documents. "trajectorys" is the standard's own spelling.
PLURALS = {
    "well": "wells",
    "wellbore": "wellbores",
    "rig": "rigs",
    "trajectory": "trajectorys",
    "log": "logs",
    "message": "messages",
}

# Store API return values used here. Positive values are successes, negative values failures.
RESULT_OK = 1
RESULT_PARTIAL = 2
ERR_BAD_TYPE = -401
ERR_MISSING_QUERY = -408
ERR_QUERY_NOT_XML = -409
ERR_BAD_OPTIONS = -411
ERR_BAD_RETURN_ELEMENTS = -425
ERR_QUERY_ROOT = -465

RETURN_ELEMENTS = ("all", "requested", "id-only", "header-only", "data-only")

# Elements that name an object beside its uids: what returnElements=id-only keeps.
ID_ELEMENTS = ("nameWell", "nameWellbore", "name")

# Template elements of a log that bound the data rows instead of filtering logs.
LOG_RANGE_ELEMENTS = ("startIndex", "endIndex", "startDateTimeIndex", "endDateTimeIndex")
# Template elements of a trajectory that bound the stations instead of filtering trajectories.
TRAJECTORY_RANGE_ELEMENTS = ("mdMn", "mdMx")

# Steps used when an object has too few rows or stations to tell its own step.
DEFAULT_DEPTH_STEP = 1.0
DEFAULT_STATION_STEP = 30.0
DEFAULT_TIME_STEP = datetime.timedelta(seconds=10)


@dataclass
class AnswerShaping:
    """How answers differ from this store's plain ones, as other stores' answers do.

    style "1.3.1.1": cut answers keep Result 1 and say nothing, and log data answers carry no mnemonicList or
    unitList: each returned logCurveInfo has its columnIndex in the answer and indexCurve its columnIndex.
    column_order "reversed": the curve columns of log data answers come in the reverse of the order asked
    (the index column stays first). station_cap > 0: most stations per trajectory answer. station_range
    "ignored": mdMn and mdMx of a query bound nothing (every station comes), as stores that do not implement
    them answer. extra_data_row: a text returned as the first data row of every log data answer (stores that send their
    mnemonic list as a row).
    """
    style: str = ""
    column_order: str = ""
    station_cap: int = 0
    extra_data_row: str = None
    station_range: str = ""

    @staticmethod
    def from_control(control):
        return AnswerShaping(str(control.get("answerStyle") or ""), str(control.get("columnOrder") or ""),
                             int(control.get("stationCap") or 0), control.get("extraDataRow"),
                             str(control.get("stationRange") or ""))


@dataclass(frozen=True)
class TimedGrowth:
    """Growth by the clock, as a well being drilled: every row_seconds each log of well gets one row, and
    every station_seconds each trajectory of it one station, counted from when the store first got this
    setting. Objects grow when they are read, by what fell due since their last read, so every answer
    shows the well as it stands at that moment. depth_step > 0 is the index step of new depth log rows
    (else the log's last step). Empty well: every well."""
    well: str = ""
    row_seconds: float = 0.0
    station_seconds: float = 0.0
    depth_step: float = 0.0

    @staticmethod
    def from_setting(setting):
        """From a control or command-line dict ({"well", "rowSeconds", "stationSeconds", "depthStep"}); None
        when it asks for no growth."""
        if not isinstance(setting, dict):
            return None
        growth = TimedGrowth(str(setting.get("well") or ""), float(setting.get("rowSeconds") or 0),
                             float(setting.get("stationSeconds") or 0), float(setting.get("depthStep") or 0))
        return growth if growth.row_seconds > 0 or growth.station_seconds > 0 else None


@dataclass
class StoreAnswer:
    """One Store API answer: the Result value, the XML text (XMLout or CapabilitiesOut) and SuppMsgOut."""
    result: int
    xml: str = ""
    message: str = ""


class QueryError(Exception):
    """A request the store refuses; carries the negative Result value."""

    def __init__(self, result, message):
        super().__init__(message)
        self.result = result
        self.message = message


# ---------------------------------------------------------------------------------------------
# XML helpers

def local_name(tag):
    """Tag or attribute name without its namespace: '{ns}well' -> 'well'."""
    return tag.rsplit("}", 1)[-1] if tag.startswith("{") else tag


def strip_namespaces(element):
    """Drops namespaces from every tag and attribute name below element (in place).

    xsi attributes keep their prefix so that they can be written back; whitespace-only text between
    elements is dropped, as a store that keeps objects in a database would not keep indentation.
    """
    for node in element.iter():
        if not isinstance(node.tag, str):
            continue
        node.tag = local_name(node.tag)
        if any(name.startswith("{") for name in node.attrib):
            renamed = {}
            for name, value in node.attrib.items():
                if name.startswith("{" + XSI_NAMESPACE + "}"):
                    renamed["xsi:" + local_name(name)] = value
                else:
                    renamed[local_name(name)] = value
            node.attrib.clear()
            node.attrib.update(renamed)
        if len(node) and node.text is not None and not node.text.strip():
            node.text = None
        if node.tail is not None and not node.tail.strip():
            node.tail = None
    return element


def element_text(element):
    """Text of an element with surrounding blanks removed, or "" when it has none."""
    return (element.text or "").strip() if element is not None else ""


def children_named(element, name):
    """Children of element whose local name equals name, ignoring case."""
    lowered = name.lower()
    return [child for child in element if isinstance(child.tag, str) and child.tag.lower() == lowered]


def first_child(element, name):
    lowered = name.lower()
    for child in element:
        if isinstance(child.tag, str) and child.tag.lower() == lowered:
            return child
    return None


def escape_attribute(value):
    return escape(value, {'"': "&quot;", "\n": "&#10;", "\r": "&#13;", "\t": "&#9;"})


def serialize(element, out):
    """Appends element as compact XML text to the list out (no declaration, no namespaces)."""
    out.append("<" + element.tag)
    for name, value in element.attrib.items():
        out.append(' %s="%s"' % (name, escape_attribute(value)))
    children = [child for child in element if isinstance(child.tag, str)]
    if not children and not element.text:
        out.append("/>")
        return
    out.append(">")
    if element.text:
        out.append(escape(element.text))
    for child in children:
        serialize(child, out)
        if child.tail:
            out.append(escape(child.tail))
    out.append("</%s>" % element.tag)


def plural_document(wml_type, objects):
    """The result document for a list of object elements: the plural root in the data namespace."""
    plural = PLURALS[wml_type]
    uses_xsi = any(name.startswith("xsi:") for obj in objects for node in obj.iter() for name in node.attrib)
    out = ['<%s xmlns="%s"' % (plural, DATA_NAMESPACE)]
    if uses_xsi:
        out.append(' xmlns:xsi="%s"' % XSI_NAMESPACE)
    out.append(' version="%s"' % DATA_VERSION)
    if not objects:
        out.append("/>")
        return "".join(out)
    out.append(">")
    for obj in objects:
        serialize(obj, out)
    out.append("</%s>" % plural)
    return "".join(out)


# ---------------------------------------------------------------------------------------------
# Values

_NUMBER = re.compile(r"^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$")
_DATE_TIME = re.compile(
    r"^\s*(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:[.,](\d+))?\s*(Z|[-+]\d{2}:?\d{2})?\s*$")


def parse_number(text):
    """The float a text holds, or None when it is not a plain decimal number."""
    if text is None or not _NUMBER.match(text):
        return None
    return float(text)


def parse_date_time(text):
    """The moment a date-time text names, or None. No zone counts as UTC; fractions past 6 digits are cut."""
    match = _DATE_TIME.match(text or "")
    if not match:
        return None
    year, month, day, hour, minute, second, fraction, zone = match.groups()
    micro = int((fraction or "0")[:6].ljust(6, "0"))
    tz = datetime.timezone.utc
    if zone and zone != "Z":
        sign = -1 if zone[0] == "-" else 1
        digits = zone[1:].replace(":", "")
        tz = datetime.timezone(sign * datetime.timedelta(hours=int(digits[:2]), minutes=int(digits[2:])))
    try:
        return datetime.datetime(int(year), int(month), int(day), int(hour), int(minute), int(second),
                                 micro, tzinfo=tz)
    except ValueError:
        return None


def format_date_time(moment):
    """The form real stores write: 2016-10-04T14:13:18.000Z."""
    utc = moment.astimezone(datetime.timezone.utc)
    return utc.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (utc.microsecond // 1000)


def decimals_of(text):
    """Number of digits after the decimal point in a number text (exponent forms count as 6)."""
    if "e" in text.lower():
        return 6
    return len(text.split(".", 1)[1]) if "." in text else 0


def format_number(value, decimals):
    text = "%.*f" % (decimals, value)
    return "0" if decimals == 0 and text == "-0" else text


def values_equal(template_text, object_text):
    """Selection-criterion equality: numbers by value (2000.00 equals 2000), other text ignoring case."""
    left, right = parse_number(template_text), parse_number(object_text)
    if left is not None and right is not None:
        return left == right
    return template_text.strip().lower() == object_text.strip().lower()


def is_uid_attribute(name):
    return name.lower() in ("uid", "uidwell", "uidwellbore")


# ---------------------------------------------------------------------------------------------
# Logs

class LogTable:
    """Column view of one stored log: which curve sits in which column of its data rows.

    The log element keeps owning its logData; LogTable reads it and writes grown rows back.
    """

    def __init__(self, log):
        self.log = log
        self.is_time = element_text(first_child(log, "indexType")).lower() in ("date time", "elapsed time") \
            or first_child(log, "startDateTimeIndex") is not None
        # An upward log (logged while pulling out) grows towards smaller indexes.
        self.decreasing = element_text(first_child(log, "direction")).strip().lower() == "decreasing"
        self.curves = children_named(log, "logCurveInfo")
        self.log_data = first_child(log, "logData")
        self.mnemonics = []
        self.units = []
        self.rows = []
        if self.log_data is not None:
            self.mnemonics = [m.strip() for m in element_text(first_child(self.log_data, "mnemonicList")).split(",")] \
                if first_child(self.log_data, "mnemonicList") is not None else []
            self.units = [u.strip() for u in (first_child(self.log_data, "unitList").text or "").split(",")] \
                if first_child(self.log_data, "unitList") is not None else []
            self.rows = list(data_rows(self.log_data))  # grow() appends to its own list
        self.curve_columns = self._map_curves_to_columns()
        self.index_column = self._find_index_column()

    def _map_curves_to_columns(self):
        """logCurveInfo element -> column number. A mnemonic listed twice maps its k-th curve to its k-th column."""
        columns = {}
        taken = set()
        for curve in self.curves:
            mnemonic = element_text(first_child(curve, "mnemonic"))
            column = None
            if self.mnemonics:
                for position, name in enumerate(self.mnemonics):
                    if name == mnemonic and position not in taken:
                        column = position
                        break
            else:
                # Logs written without a mnemonicList place curves by their 1-based columnIndex.
                number = parse_number(element_text(first_child(curve, "columnIndex")))
                if number is not None:
                    column = int(number) - 1
            if column is not None:
                taken.add(column)
                columns[id(curve)] = column
        return columns

    def _find_index_column(self):
        index_curve = element_text(first_child(self.log, "indexCurve"))
        for curve in self.curves:
            if element_text(first_child(curve, "mnemonic")) == index_curve and id(curve) in self.curve_columns:
                return self.curve_columns[id(curve)]
        if index_curve in self.mnemonics:
            return self.mnemonics.index(index_curve)
        return 0

    def index_curve(self):
        for curve in self.curves:
            if self.curve_columns.get(id(curve)) == self.index_column:
                return curve
        return None

    def index_value(self, text):
        return parse_date_time(text) if self.is_time else parse_number(text)

    def column_name(self, column):
        if column < len(self.mnemonics):
            return self.mnemonics[column]
        for curve in self.curves:
            if self.curve_columns.get(id(curve)) == column:
                return element_text(first_child(curve, "mnemonic"))
        return ""

    def column_unit(self, column):
        if column < len(self.units):
            return self.units[column]
        for curve in self.curves:
            if self.curve_columns.get(id(curve)) == column:
                return element_text(first_child(curve, "unit"))
        return ""

    def header_range_names(self):
        return ("startDateTimeIndex", "endDateTimeIndex") if self.is_time else ("startIndex", "endIndex")

    def curve_range_names(self):
        return ("minDateTimeIndex", "maxDateTimeIndex") if self.is_time else ("minIndex", "maxIndex")

    # Growing -----------------------------------------------------------------------------------

    def grow(self, count, most=0, step=None):
        """Appends count rows past the last one, as while drilling: the index goes on with the last step
        (or step, for a depth log), every other value repeats the last row. Header end index and curve max
        indexes follow. most > 0 stops the log at that many rows, so a test knows the state it ends in."""
        if most > 0:
            count = min(count, most - len(self.rows))
        if count <= 0 or not self.rows:
            return
        step_asked = step
        last = self.rows[-1].text.split(",")
        previous = self.rows[-2].text.split(",") if len(self.rows) > 1 else None
        last_index_text = last[self.index_column].strip()
        null_value = element_text(first_child(self.log, "nullValue"))
        new_texts = []
        if self.is_time:
            moment = parse_date_time(last_index_text)
            if moment is None:
                return
            step = DEFAULT_TIME_STEP
            if previous is not None:
                before = parse_date_time(previous[self.index_column])
                if before is not None and moment > before:
                    step = moment - before
            for n in range(1, count + 1):
                new_texts.append(format_date_time(moment + step * n))
        else:
            value = parse_number(last_index_text)
            if value is None:
                return
            step = DEFAULT_DEPTH_STEP
            decimals = decimals_of(last_index_text)
            if previous is not None:
                before = parse_number(previous[self.index_column])
                if before is not None and value != before:
                    step = value - before
                    decimals = max(decimals, decimals_of(previous[self.index_column].strip()))
            if step_asked:
                step = -step_asked if self.decreasing else step_asked
                decimals = max(decimals, decimals_of(("%.6f" % step_asked).rstrip("0")))
            for n in range(1, count + 1):
                new_texts.append(format_number(value + step * n, decimals))
        for text in new_texts:
            fields = list(last)
            fields[self.index_column] = text
            row = ET.SubElement(self.log_data, "data")
            row.text = ",".join(fields)
            self.rows.append(row)
        end_text = new_texts[-1]
        self._set_text(self.header_range_names()[1], end_text)
        # The bound a growing log moves: maxIndex, or minIndex for an upward log.
        max_name = self.curve_range_names()[0 if self.decreasing else 1]
        for curve in self.curves:
            column = self.curve_columns.get(id(curve))
            value = last[column].strip() if column is not None and column < len(last) else ""
            bound = first_child(curve, max_name)
            if bound is not None and value and value != null_value:
                bound.text = end_text

    def _set_text(self, name, text):
        element = first_child(self.log, name)
        if element is not None:
            element.text = text


# ---------------------------------------------------------------------------------------------
# Query templates

@dataclass
class Options:
    return_elements: str = "requested"


def parse_options(options_in):
    """OptionsIn "name=value;name=value". Unknown keywords are ignored, as the standard allows."""
    options = Options()
    for part in (options_in or "").split(";"):
        part = part.strip()
        if not part:
            continue
        if "=" not in part:
            raise QueryError(ERR_BAD_OPTIONS, "OptionsIn must be name=value pairs: " + part)
        name, value = (piece.strip() for piece in part.split("=", 1))
        if name == "returnElements":
            if value not in RETURN_ELEMENTS:
                raise QueryError(ERR_BAD_RETURN_ELEMENTS, "returnElements value not supported: " + value)
            options.return_elements = value
    return options


def parse_query(wml_type, query_in):
    """The templates of a query document. Query documents come with or without the data namespace."""
    if not (query_in or "").strip():
        raise QueryError(ERR_MISSING_QUERY, "QueryIn is empty")
    try:
        root = ET.fromstring(query_in.encode("utf-8") if isinstance(query_in, str) else query_in)
    except ET.ParseError as error:
        raise QueryError(ERR_QUERY_NOT_XML, "QueryIn is not well-formed XML: %s" % error)
    strip_namespaces(root)
    if root.tag.lower() != PLURALS[wml_type]:
        raise QueryError(ERR_QUERY_ROOT, "QueryIn root must be <%s> for WMLtypeIn %s, not <%s>"
                         % (PLURALS[wml_type], wml_type, root.tag))
    return [child for child in root if isinstance(child.tag, str)]


def object_matches(obj, template, skip):
    """True when obj meets the criteria of a template: non-empty uid attributes (ignoring case) and
    non-empty leaf child values (selection by example). Elements in skip bound ranges instead."""
    for name, value in template.attrib.items():
        if is_uid_attribute(name) and value.strip():
            if obj.get(next((a for a in obj.attrib if a.lower() == name.lower()), name), "").strip().lower() \
                    != value.strip().lower():
                return False
    for criterion in template:
        if not isinstance(criterion.tag, str) or len(criterion) or criterion.tag in skip:
            continue
        wanted = element_text(criterion)
        if not wanted:
            continue
        if not any(values_equal(wanted, element_text(candidate))
                   for candidate in children_named(obj, criterion.tag)):
            return False
    return True


def node_selected(node, template):
    """True when a recurring element (a logCurveInfo, a station) meets its template's criteria."""
    return object_matches(node, template, ())


def copy_element(element, attributes=True):
    clone = ET.Element(element.tag, dict(element.attrib) if attributes else {})
    clone.text = element.text
    return clone


def project(source, template):
    """The part of source a returnElements=requested template asks for, in source order.

    An empty template element asks for the whole element; one with children asks for those children
    of every source element that meets its criteria.
    """
    result = copy_element(source)
    result.text = None
    wanted = {}
    for child in template:
        if isinstance(child.tag, str):
            wanted.setdefault(child.tag.lower(), []).append(child)
    for child in source:
        if not isinstance(child.tag, str):
            continue
        templates = wanted.get(child.tag.lower())
        if not templates:
            continue
        for candidate in templates:
            if len(candidate) == 0 and not any(v.strip() for k, v in candidate.attrib.items() if is_uid_attribute(k)):
                result.append(child)
                break
            if node_selected(child, candidate):
                result.append(project(child, candidate) if len(candidate) else child)
                break
    return result


# ---------------------------------------------------------------------------------------------
# The store

class WitsmlStore:
    """In-memory WITSML store over a folder of documents (see module comment)."""

    def __init__(self, data_dir, version_text=DEFAULT_VERSIONS, name="Quorvel test store", clock=time.monotonic):
        self.version_text = version_text
        self.name = name
        self.objects = {wml_type: [] for wml_type in PLURALS}
        self.sources = []
        self.lock = threading.Lock()
        self.clock = clock
        # Timed growth: the setting in force, when it came, and per object the rows or stations given.
        self._timed = None
        self._timed_since = 0.0
        self._timed_done = {}
        self._load(data_dir)

    def _load(self, data_dir):
        """Reads every .xml file below data_dir whose root is a plural of a served type.

        A file that does not parse stops the start: a broken data set should not look like an empty one.
        """
        plurals = {plural: wml_type for wml_type, plural in PLURALS.items()}
        for folder, subfolders, files in os.walk(data_dir):
            subfolders.sort()
            for file_name in sorted(files):
                if not file_name.lower().endswith(".xml"):
                    continue
                path = os.path.join(folder, file_name)
                root = strip_namespaces(ET.parse(path).getroot())
                wml_type = plurals.get(root.tag)
                if wml_type is None:
                    continue
                for obj in root:
                    if isinstance(obj.tag, str) and obj.tag == wml_type:
                        self.objects[wml_type].append(obj)
                self.sources.append(path)

    # WMLS_GetVersion / WMLS_GetCap ---------------------------------------------------------------

    def get_version(self):
        return self.version_text

    def get_cap(self, options_in=""):
        """The capServers document of this store. OptionsIn may name a data version with or without the
        dataVersion keyword; both served versions get the same 1.4.1 capabilities."""
        doc = ET.Element("capServers", {"xmlns": CAP_NAMESPACE, "version": "1.4.1"})
        server = ET.SubElement(doc, "capServer", {"apiVers": "1.4.1"})
        contact = ET.SubElement(server, "contact")
        for tag, text in (("name", "Store Operator"), ("email", "operator@store.invalid"), ("phone", "+47 00000000")):
            ET.SubElement(contact, tag).text = text
        for tag, text in (("description", "WITSML 1.4.1.1 test store on loopback"), ("name", self.name),
                          ("vendor", "Quorvel"), ("version", "2016.0.1.2"),
                          ("schemaVersion", DEFAULT_VERSIONS)):
            ET.SubElement(server, tag).text = text
        ET.SubElement(server, "growingTimeoutPeriod", {"dataObject": "log"}).text = "600"
        ET.SubElement(server, "maxRequestLatestValues").text = "0"
        get_from_store = ET.SubElement(server, "function", {"name": "WMLS_GetFromStore"})
        for wml_type in PLURALS:
            ET.SubElement(get_from_store, "dataObject").text = wml_type
        ET.SubElement(server, "function", {"name": "WMLS_GetVersion"})
        ET.SubElement(server, "function", {"name": "WMLS_GetCap"})
        out = []
        serialize(doc, out)
        return StoreAnswer(RESULT_OK, "".join(out), "")

    # WMLS_GetFromStore ---------------------------------------------------------------------------

    def get_from_store(self, wml_type, query_in, options_in="", capabilities_in="", row_cap=0, grow=None,
                       shaping=None, timed=None):
        """Answers one GetFromStore. Refusals come back as a negative Result with SuppMsgOut, never raised.

        row_cap > 0 limits the data rows per log (Result 2 when cut); grow = {"stations": K, "rows": M}
        extends every matched trajectory and log before it is read; timed (see TimedGrowth) grows them by
        the clock. shaping (see AnswerShaping) makes the answers look like those of other stores.
        """
        shaping = shaping if isinstance(shaping, AnswerShaping) else AnswerShaping()
        wml_type = (wml_type or "").strip()
        if wml_type not in PLURALS:
            return StoreAnswer(ERR_BAD_TYPE, "", "WMLtypeIn not supported by this store: '%s'" % wml_type)
        try:
            options = parse_options(options_in)
            templates = parse_query(wml_type, query_in)
        except QueryError as error:
            return StoreAnswer(error.result, "", error.message)
        with self.lock:
            answers = []
            notes = []
            for template in templates:
                for obj in self.objects[wml_type]:
                    if not object_matches(obj, template, self._range_elements(wml_type)):
                        continue
                    self._grow(wml_type, obj, grow if isinstance(grow, dict) else {})
                    self._grow_by_time(wml_type, obj, timed)
                    answers.append(self._shape(wml_type, obj, template, options, row_cap, notes, shaping))
            if shaping.style == "1.3.1.1":
                notes = []  # such stores cut answers without saying so
            result = RESULT_PARTIAL if notes else RESULT_OK
            return StoreAnswer(result, plural_document(wml_type, answers), " ".join(notes))

    @staticmethod
    def _range_elements(wml_type):
        if wml_type == "log":
            return LOG_RANGE_ELEMENTS
        if wml_type == "trajectory":
            return TRAJECTORY_RANGE_ELEMENTS
        return ()

    @staticmethod
    def _grow(wml_type, obj, grow):
        if wml_type == "trajectory":
            grow_trajectory(obj, int(grow.get("stations", 0) or 0), int(grow.get("maxStations", 0) or 0))
        elif wml_type == "log":
            LogTable(obj).grow(int(grow.get("rows", 0) or 0), int(grow.get("maxRows", 0) or 0))

    def _grow_by_time(self, wml_type, obj, timed):
        """Grows obj by what timed growth made due since it was last read (the lock is held)."""
        if timed != self._timed:
            self._timed, self._timed_since, self._timed_done = timed, self.clock(), {}
        if timed is None or (timed.well and obj.get("uidWell") != timed.well):
            return
        seconds = timed.station_seconds if wml_type == "trajectory" else timed.row_seconds if wml_type == "log" else 0
        if seconds <= 0:
            return
        due = int((self.clock() - self._timed_since) / seconds)
        count = due - self._timed_done.get(id(obj), 0)
        if count <= 0:
            return
        self._timed_done[id(obj)] = due
        if wml_type == "trajectory":
            grow_trajectory(obj, count)
        else:
            LogTable(obj).grow(count, step=timed.depth_step or None)

    def _shape(self, wml_type, obj, template, options, row_cap, notes, shaping):
        """The answer element for one matched object under the returnElements option."""
        mode = options.return_elements
        if mode == "all":
            shaped = copy_whole(obj)
        elif mode == "id-only":
            shaped = copy_element(obj)
            shaped.text = None
            for child in obj:
                if isinstance(child.tag, str) and child.tag in ID_ELEMENTS:
                    shaped.append(child)
            return shaped
        elif mode == "header-only":
            shaped = copy_whole(obj)
            for child in list(shaped):
                if child.tag in ("logData", "trajectoryStation"):
                    shaped.remove(child)
            return shaped
        elif mode == "data-only":
            shaped = copy_element(obj)
            shaped.text = None
        else:
            # project() keeps every attribute of the object, its uids among them.
            shaped = project(obj, template)
        if wml_type == "trajectory":
            if shaping.station_range != "ignored":
                limit_stations(shaped, template)
            cap_stations(shaped, shaping.station_cap, notes)
        elif wml_type == "log":
            wants_data = mode in ("all", "data-only") or first_child(template, "logData") is not None
            shaped = shape_log_data(obj, shaped, template, mode, wants_data, row_cap, notes, shaping)
        return shaped


def copy_whole(obj):
    """A shallow-per-level copy: the object's own element list can be changed without touching the store."""
    clone = copy_element(obj)
    for child in obj:
        if isinstance(child.tag, str):
            clone.append(child)
    return clone


# ---------------------------------------------------------------------------------------------
# Trajectories

def station_md(station):
    return parse_number(element_text(first_child(station, "md")))


def grow_trajectory(trajectory, count, most=0):
    """Adds count stations below the deepest, md going on with the last step, other values copied.
    most > 0 stops the trajectory at that many stations."""
    if most > 0:
        count = min(count, most - len(children_named(trajectory, "trajectoryStation")))
    if count <= 0:
        return
    stations = [s for s in children_named(trajectory, "trajectoryStation") if station_md(s) is not None]
    if not stations:
        return
    stations.sort(key=station_md)
    deepest = stations[-1]
    md_text = element_text(first_child(deepest, "md"))
    step = DEFAULT_STATION_STEP
    decimals = decimals_of(md_text)
    if len(stations) > 1 and station_md(deepest) > station_md(stations[-2]):
        step = station_md(deepest) - station_md(stations[-2])
        decimals = max(decimals, decimals_of(element_text(first_child(stations[-2], "md"))))
    decimals = min(decimals, 6)
    position = list(trajectory).index(children_named(trajectory, "trajectoryStation")[-1]) + 1
    uids = {s.get("uid", "") for s in children_named(trajectory, "trajectoryStation")}
    new_md = station_md(deepest)
    for _ in range(count):
        new_md += step
        station = copy.deepcopy(deepest)
        uid = station.get("uid", "stn")
        serial = 1
        while "%s-g%d" % (uid, serial) in uids:
            serial += 1
        station.set("uid", "%s-g%d" % (uid, serial))
        uids.add(station.get("uid"))
        first_child(station, "md").text = format_number(new_md, decimals)
        trajectory.insert(position, station)
        position += 1
    md_max = first_child(trajectory, "mdMx")
    if md_max is not None:
        md_max.text = format_number(new_md, decimals)


def cap_stations(trajectory, cap, notes):
    """Keeps the first cap stations of an answer (cap 0: all) and notes the cut."""
    stations = children_named(trajectory, "trajectoryStation")
    if not cap or len(stations) <= cap:
        return
    for station in stations[cap:]:
        trajectory.remove(station)
    notes.append("Station cap of %d reached for trajectory %s: returned %d of %d stations up to md %s; "
                 "ask again from there for the rest." % (cap, trajectory.get("uid", ""), cap, len(stations),
                                                         element_text(first_child(stations[cap - 1], "md"))))


# Metres per unit of the length units a query may bound stations in.
METRES_PER_UNIT = {"m": 1.0, "ft": 0.3048, "usft": 1200.0 / 3937.0, "in": 0.0254, "cm": 0.01, "mm": 0.001,
                   "km": 1000.0}


def in_unit(value, uom, other_uom):
    """value in uom expressed in other_uom; unchanged when either unit is missing or unknown."""
    factor, other = METRES_PER_UNIT.get((uom or "").strip()), METRES_PER_UNIT.get((other_uom or "").strip())
    if value is None or factor is None or other is None:
        return value
    return value * factor / other


def limit_stations(trajectory, template):
    """mdMn / mdMx values in a template keep only the stations whose md lies in that range; a bound is
    read in the unit its uom names and compared in each station's md unit."""
    bounds = []
    for name in ("mdMn", "mdMx"):
        element = first_child(template, name)
        bounds.append((parse_number(element_text(element)), element.get("uom") if element is not None else None))
    (low, low_uom), (high, high_uom) = bounds
    if low is None and high is None:
        return

    def kept(child):
        if not isinstance(child.tag, str) or child.tag != "trajectoryStation":
            return True
        md_element = child.find("md")  # namespaces are stripped on loading
        md = parse_number(element_text(md_element))
        md_uom = md_element.get("uom") if md is not None else None
        return md is not None and (low is None or md >= in_unit(low, low_uom, md_uom)) \
            and (high is None or md <= in_unit(high, high_uom, md_uom))

    # The children are replaced at once: removing thousands of stations one by one costs the
    # square of their number.
    trajectory[:] = [child for child in trajectory if kept(child)]


# ---------------------------------------------------------------------------------------------
# Log data answers

def requested_curves(table, template, mode):
    """The curves whose data an answer carries, in the order asked; the index curve is added first later."""
    if mode in ("all", "data-only"):
        return list(table.curves)
    templates = children_named(template, "logCurveInfo")
    if not templates:
        return list(table.curves)
    chosen = []
    for curve_template in templates:
        for curve in table.curves:
            if node_selected(curve, curve_template) and curve not in chosen:
                chosen.append(curve)
    return chosen


def row_range(table, template):
    """The inclusive index range a template asks for: (low, high), either may be None. The start index
    of an upward log's request is its larger end, as the log's own startIndex is."""
    start_names = ("startDateTimeIndex", "startIndex") if table.is_time else ("startIndex",)
    end_names = ("endDateTimeIndex", "endIndex") if table.is_time else ("endIndex",)
    low = high = None
    for name in start_names:
        text = element_text(first_child(template, name))
        if text:
            low = table.index_value(text)
            break
    for name in end_names:
        text = element_text(first_child(template, name))
        if text:
            high = table.index_value(text)
            break
    if table.decreasing and not table.is_time:
        return high, low
    return low, high


# Per logData element: (child count, last child, its data rows), so that a log of a million rows is
# not walked for every answer; growth appends children, which the count and last child notice.
_DATA_ROWS = {}


def data_rows(log_data):
    """The data children of a logData element."""
    key = id(log_data)
    cached = _DATA_ROWS.get(key)
    count = len(log_data)
    last = log_data[-1] if count else None
    if cached is not None and cached[0] == count and cached[1] is last:
        return cached[2]
    # findall runs in C; the careful walk only when some child is not spelt as usual.
    rows = log_data.findall("data")
    usual = len(rows) + sum(1 for name in ("mnemonicList", "unitList") if first_child(log_data, name) is not None)
    if usual != count:
        rows = children_named(log_data, "data")
    _DATA_ROWS[key] = (count, last, rows)
    return rows


# Per logData element: (row count, last row, ascending index values, their rows). A benchmark log of
# a million rows asked for in capped answers would otherwise be scanned whole for every answer.
_SORTED_ROWS = {}


def rows_in_range(table, low, high):
    """The rows that may lie in [low, high], and how many do when that is known without reading them
    (None otherwise). A depth log whose indexes ascend is cut by bisection; any other is read whole."""
    if table.is_time or table.decreasing or not table.rows:
        return table.rows, None
    key = id(table.log_data)
    cached = _SORTED_ROWS.get(key)
    if cached is None or cached[0] != len(table.rows) or cached[1] is not table.rows[-1]:
        values = []
        kept = []
        for row in table.rows:
            fields = (row.text or "").split(",")
            value = table.index_value(fields[table.index_column].strip()) if table.index_column < len(fields) else None
            if value is None:
                continue
            if values and value < values[-1]:
                _SORTED_ROWS[key] = (len(table.rows), table.rows[-1], None, None)
                return table.rows, None
            values.append(value)
            kept.append(row)
        cached = (len(table.rows), table.rows[-1], values, kept)
        _SORTED_ROWS[key] = cached
    values, kept = cached[2], cached[3]
    if values is None:
        return table.rows, None
    first = 0 if low is None else bisect.bisect_left(values, low)
    end = len(values) if high is None else bisect.bisect_right(values, high)
    return kept[first:end], max(0, end - first)


def shape_log_data(obj, shaped, template, mode, wants_data, row_cap, notes, shaping=None):
    """Replaces the logData of an answer by the rows and columns asked for, and sets the header's
    start and end index to the rows returned. Adds a note and cuts the rows when row_cap is passed."""
    for old in children_named(shaped, "logData"):
        shaped.remove(old)
    table = LogTable(obj)
    if not wants_data or table.log_data is None:
        return shaped
    shaping = shaping or AnswerShaping()
    columns = [table.index_column]
    for curve in requested_curves(table, template, mode):
        column = table.curve_columns.get(id(curve))
        if column is not None and column not in columns:
            columns.append(column)
    if shaping.column_order == "reversed":
        columns = columns[:1] + columns[:0:-1]
    low, high = row_range(table, template)
    identity = columns == list(range(len(table.mnemonics)))
    rows = []
    first_index = last_index = None
    total = 0
    candidates, counted = rows_in_range(table, low, high)
    for row in candidates:
        fields = (row.text or "").split(",")
        index_text = fields[table.index_column].strip() if table.index_column < len(fields) else ""
        value = table.index_value(index_text)
        if value is None or (low is not None and value < low) or (high is not None and value > high):
            continue
        total += 1
        if row_cap and len(rows) >= row_cap:
            if counted is None:
                continue
            total = counted
            break
        rows.append(row.text if identity else ",".join(fields[c] if c < len(fields) else "" for c in columns))
        first_index = index_text if first_index is None else first_index
        last_index = index_text
    if row_cap and total > len(rows):
        notes.append("Row cap of %d reached for log %s: returned %d of %d data rows up to index %s; "
                     "ask again from there for the rest." % (row_cap, obj.get("uid", ""), len(rows), total, last_index))
    log_data = ET.Element("logData")
    if shaping.style == "1.3.1.1":
        number_columns_131(table, shaped, columns)
    else:
        ET.SubElement(log_data, "mnemonicList").text = ",".join(table.column_name(c) for c in columns)
        ET.SubElement(log_data, "unitList").text = ",".join(table.column_unit(c) for c in columns)
    if shaping.extra_data_row is not None:
        ET.SubElement(log_data, "data").text = shaping.extra_data_row
    for text in rows:
        ET.SubElement(log_data, "data").text = text
    insert_at = len(shaped)
    for position, child in enumerate(shaped):
        if child.tag in ("commonData", "customData"):
            insert_at = position
            break
    shaped.insert(insert_at, log_data)
    if rows:
        # The header range tells a client where the rows it got end, which it needs to ask for the
        # rest after a row cap, so it is given even when the template did not ask for it.
        for name, text in zip(table.header_range_names(), (first_index, last_index)):
            stored = first_child(obj, name)
            replacement = copy_element(stored) if stored is not None else ET.Element(name)
            replacement.text = text
            present = [position for position, child in enumerate(shaped) if child.tag == name]
            if present:
                shaped[present[0]] = replacement
            else:
                shaped.insert(header_range_position(shaped), replacement)
    return shaped


def number_columns_131(table, shaped, columns):
    """The 1.3.1.1 way of naming columns: columnIndex (from 1, in the answer) in each returned logCurveInfo
    and on indexCurve; curves without a column in the answer lose their columnIndex."""
    stored_by_uid = {curve.get("uid", ""): curve for curve in table.curves}
    for position, child in enumerate(list(shaped)):
        if child.tag != "logCurveInfo":
            continue
        curve = copy.deepcopy(child)
        shaped[position] = curve
        for old in children_named(curve, "columnIndex"):
            curve.remove(old)
        stored = stored_by_uid.get(curve.get("uid", ""))
        column = table.curve_columns.get(id(stored)) if stored is not None else None
        if column in columns:
            ET.SubElement(curve, "columnIndex").text = str(columns.index(column) + 1)
    for old in children_named(shaped, "indexCurve"):
        shaped.remove(old)
    index_curve = ET.Element("indexCurve", {"columnIndex": "1"})
    index_curve.text = table.column_name(table.index_column)
    first_curve = next((n for n, child in enumerate(shaped) if child.tag == "logCurveInfo"), len(shaped))
    shaped.insert(first_curve, index_curve)


# Log header elements that come after startIndex / endIndex in a log.
AFTER_HEADER_RANGE = ("direction", "indexCurve", "nullValue", "logParam", "logCurveInfo", "logData",
                      "commonData", "customData")


def header_range_position(log):
    for position, child in enumerate(log):
        if child.tag in AFTER_HEADER_RANGE or (child.tag in ("endIndex", "endDateTimeIndex")):
            return position
    return len(log)


# ---------------------------------------------------------------------------------------------
# A very large log answer, written piece by piece

class HugeLog:
    """A synthetic depth log of a given size whose rows all have the same length, so that the length of
    the whole answer is known before the first byte is sent and no large string is ever built."""

    def __init__(self, target_bytes, uid_well="", uid_wellbore="", uid="", mnemonics=("GR", "ROP"), measure=len):
        """measure gives the size a text takes in the answer (escaped, encoded), so that the answer
        comes out at target_bytes however it is wrapped."""
        self.mnemonics = [m for m in mnemonics if m] or ["GR", "ROP"]
        attributes = " ".join('%s="%s"' % (name, escape_attribute(value or "huge")) for name, value in
                              (("uidWell", uid_well), ("uidWellbore", uid_wellbore), ("uid", uid)))
        curve_infos = "".join('<logCurveInfo uid="%s"><mnemonic>%s</mnemonic><unit>unitless</unit></logCurveInfo>'
                              % (escape_attribute(m), escape(m)) for m in ["DEPT"] + self.mnemonics)
        self.head = ('<logs xmlns="%s" version="%s"><log %s><name>Huge log</name><indexType>measured depth'
                     '</indexType><indexCurve>DEPT</indexCurve>%s<logData><mnemonicList>%s</mnemonicList>'
                     '<unitList>%s</unitList>' % (DATA_NAMESPACE, DATA_VERSION, attributes, curve_infos,
                                                  escape(",".join(["DEPT"] + self.mnemonics)),
                                                  ",".join(["m"] + ["unitless"] * len(self.mnemonics))))
        self.tail = "</logData></log></logs>"
        self.row_length = measure(self.row(0))
        self.count = max(1, (target_bytes - measure(self.head) - measure(self.tail)) // self.row_length)

    def row(self, number):
        """Row number as text; the depth keeps 7 digits and every value 6 characters for any number below 9e7."""
        depth = "%d.%d" % (1000000 + number // 10, number % 10)
        values = ",".join("%.3f" % (10 + ((number * (31 + 7 * k)) % 90000) / 1000.0)
                          for k in range(len(self.mnemonics)))
        return "<data>%s,%s</data>" % (depth, values)
