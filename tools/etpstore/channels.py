"""The test store's logs seen as ETP channels: one channel per curve that is not the index, with an id
that stays the same for as long as the data folder does, and rows turned into DataItems.

The logs stay owned by the shared WitsmlStore (witsmlstore.py); everything here reads them under the
store's lock, through witsmlstore.LogTable, so rows grown by the SOAP side, by the clock or by a control
request are the rows served here. Depth indexes go out as integers: value x 10^scale in the index unit.
"""

import calendar
import re
from dataclasses import dataclass, field

import witsmlstore
from witsmlstore import element_text, first_child

URI_PREFIX = "eml://witsml14"
# Time indexes go out as microseconds since 1970-01-01T00:00:00Z, which reads as seconds x 10^6.
TIME_SCALE = 6


def log_uri(log):
    return "%s/well(%s)/wellbore(%s)/log(%s)" % (URI_PREFIX, log.get("uidWell", ""), log.get("uidWellbore", ""),
                                                 log.get("uid", ""))


@dataclass
class Channel:
    channel_id: int
    uri: str
    mnemonic: str
    log: object  # the log element inside the store
    curve: object  # its logCurveInfo element
    removed: bool = False


@dataclass
class Row:
    """One data row of a log as it goes out: its position in the log, the scaled index, and per channel id
    the value (rows keep only channels that have a value in them)."""
    position: int
    index: int
    values: dict = field(default_factory=dict)


class ChannelCatalogue:
    """Every curve of every log in the store, numbered from 1 in the order the store loaded them."""

    def __init__(self, store, depth_scale):
        self.store = store
        self.depth_scale = depth_scale
        self.channels = []
        with store.lock:
            for log in store.objects["log"]:
                table = witsmlstore.LogTable(log)
                for curve in table.curves:
                    if table.curve_columns.get(id(curve)) == table.index_column:
                        continue
                    mnemonic = element_text(first_child(curve, "mnemonic"))
                    uri = "%s/logCurveInfo(%s)" % (log_uri(log), mnemonic)
                    self.channels.append(Channel(len(self.channels) + 1, uri, mnemonic, log, curve))
        self.by_id = {channel.channel_id: channel for channel in self.channels}

    # Finding channels ---------------------------------------------------------------------------

    def find(self, uri):
        """The channels a ChannelDescribe URI names: one curve, or every curve below a log, wellbore or
        well URI. uids and mnemonics compare ignoring case, as the SOAP side compares uids. [] when none."""
        wanted = _normalise(uri)
        if not wanted.startswith(_normalise(URI_PREFIX)):
            return []
        found = []
        for channel in self.channels:
            if channel.removed:
                continue
            have = _normalise(channel.uri)
            if have == wanted or have.startswith(wanted.rstrip("/") + "/"):
                found.append(channel)
        return found

    def get(self, channel_id):
        channel = self.by_id.get(channel_id)
        return channel if channel is not None and not channel.removed else None

    # Reading logs (the caller holds store.lock) -------------------------------------------------

    def scaled_index(self, table, text):
        """The integer an index text goes out as, or None when the text is not an index."""
        value = table.index_value(text.strip())
        if value is None:
            return None
        if table.is_time:
            return calendar.timegm(value.utctimetuple()) * 1000000 + value.microsecond
        return _scale_decimal(text.strip(), self.depth_scale)

    def read_rows(self, table, channels, first_position=0):
        """The rows of a log from first_position on, with the values of the given channels (all of the
        same log). A value equal to the curve's (else the log's) nullValue, or empty, is left out as no value."""
        first = max(0, first_position)
        return self._read(table, channels, ((p, table.rows[p]) for p in range(first, len(table.rows))))

    def read_rows_between(self, table, channels, low, high):
        """The rows whose scaled index lies in [low, high], as read_rows gives them. A depth log whose
        indexes ascend is cut by the test store's bisection first, so a range answer does not read a long
        log whole; its rows then carry position -1 (range answers do not need it)."""
        if not table.is_time:
            scale = 10 ** self.depth_scale
            slack = 1e-9 * max(1.0, abs(low / scale), abs(high / scale))
            candidates, _ = witsmlstore.rows_in_range(table, low / scale - slack, high / scale + slack)
            if candidates is not table.rows:
                rows = self._read(table, channels, ((-1, element) for element in candidates))
                return [row for row in rows if low <= row.index <= high]
        return [row for row in self.read_rows(table, channels) if low <= row.index <= high]

    def _read(self, table, channels, elements):
        """read_rows over (position, row element) pairs."""
        columns = {channel.channel_id: table.curve_columns.get(id(channel.curve)) for channel in channels}
        log_null = element_text(first_child(table.log, "nullValue"))
        nulls = {}  # channel id -> (null text, the number it holds or None)
        for channel in channels:
            text = element_text(first_child(channel.curve, "nullValue")) or log_null
            nulls[channel.channel_id] = (text, witsmlstore.parse_number(text)) if text else (None, None)
        rows = []
        for position, element in elements:
            fields = (element.text or "").split(",")
            index_text = fields[table.index_column] if table.index_column < len(fields) else ""
            index = self.scaled_index(table, index_text)
            if index is None:
                continue
            row = Row(position, index)
            for channel_id, column in columns.items():
                if column is None or column >= len(fields):
                    continue
                text = fields[column].strip()
                null_text, null_number = nulls[channel_id]
                if not text or text == null_text:
                    continue
                number = witsmlstore.parse_number(text)
                if number is None:
                    if null_text is None or text.lower() != null_text.lower():
                        row.values[channel_id] = text
                elif number != null_number:  # "-999.2500" is the null value -999.25 too
                    row.values[channel_id] = number
            rows.append(row)
        return rows

    def metadata(self, table, channel, rows=None):
        """The ChannelMetadataRecord of a channel: its index, unit and the range it holds values in.
        rows: the log's rows as read_rows gives them with this channel among others, when the caller
        has them (reading a long log once per curve is slow)."""
        index_curve = table.index_curve()
        index_mnemonic = table.column_name(table.index_column)
        index_unit = table.column_unit(table.index_column) or element_text(first_child(index_curve, "unit")) \
            if index_curve is not None else table.column_unit(table.index_column)
        if rows is None:
            rows = self.read_rows(table, [channel])
        rows = [row for row in rows if channel.channel_id in row.values]
        type_text = element_text(first_child(channel.curve, "typeLogData"))
        return {
            "channelUri": channel.uri,
            "channelId": channel.channel_id,
            "indexes": [{
                "indexType": "Time" if table.is_time else "Depth",
                "uom": "s" if table.is_time else index_unit,
                "depthDatum": None,
                "direction": "Decreasing" if table.decreasing else "Increasing",
                "mnemonic": index_mnemonic,
                "description": None,
                "uri": None,
                "customData": {},
                "scale": TIME_SCALE if table.is_time else self.depth_scale,
                "timeDatum": None,
            }],
            "channelName": channel.mnemonic,
            "dataType": type_text or "double",
            "uom": element_text(first_child(channel.curve, "unit")),
            "startIndex": rows[0].index if rows else None,
            "endIndex": rows[-1].index if rows else None,
            "description": element_text(first_child(channel.curve, "curveDescription")),
            "status": "Active",
            "contentType": None,
            "source": "",
            "measureClass": element_text(first_child(channel.curve, "classWitsml")),
            "uuid": None,
            "customData": {},
            "domainObject": None,
        }

    def inexact_indexes(self):
        """(log uri, index text) of depth indexes that the depth scale cannot carry exactly; at most one
        per log, so that a start can warn which scale the data needs."""
        found = []
        with self.store.lock:
            for log in self.store.objects["log"]:
                table = witsmlstore.LogTable(log)
                if table.is_time:
                    continue
                for row in table.rows:
                    fields = (row.text or "").split(",")
                    text = fields[table.index_column].strip() if table.index_column < len(fields) else ""
                    if witsmlstore.parse_number(text) is not None and not _is_exact(text, self.depth_scale):
                        found.append((log_uri(log), text))
                        break
        return found


def item_triples(rows):
    """(index, channel id, value) of every value in rows, row by row, channel ids ascending within a row:
    the DataItems of a ChannelData, for etpcodec.encode_item_triples."""
    return [(row.index, channel_id, row.values[channel_id]) for row in rows for channel_id in sorted(row.values)]


def data_items(rows):
    """The DataItem records of rows, in the order of item_triples."""
    return data_items_of(item_triples(rows))


def data_items_of(triples):
    return [{"indexes": [index], "channelId": channel_id, "value": {"item": value}, "valueAttributes": []}
            for index, channel_id, value in triples]


def _normalise(uri):
    return re.sub(r"\s+", " ", uri.strip()).lower()


_DECIMAL = re.compile(r"^([-+]?)(\d*)(?:\.(\d*))?(?:[eE]([-+]?\d+))?$")


def _scale_decimal(text, scale):
    """round(text x 10^scale) worked out on the decimal digits, so that 2292.6 at scale 3 is exactly 2292600
    (binary floating point would give 2292599.9999...)."""
    match = _DECIMAL.match(text)
    if not match:
        return None
    sign, whole, fraction, exponent = match.groups()
    digits = (whole or "0") + (fraction or "")
    shift = scale - len(fraction or "") + int(exponent or 0)
    if shift >= 0:
        value = int(digits) * 10 ** shift
    else:
        divisor = 10 ** -shift
        value = (int(digits) + divisor // 2) // divisor  # half away from zero, on the magnitude
    return -value if sign == "-" else value


def _is_exact(text, scale):
    match = _DECIMAL.match(text)
    if not match:
        return True
    _, _, fraction, exponent = match.groups()
    return len((fraction or "").rstrip("0")) - int(exponent or 0) <= scale
