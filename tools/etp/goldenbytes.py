#!/usr/bin/python3
"""Writes the Avro bytes of a table of values and ETP 1.1 messages, made by Debian's python3-avro
from the schema file, for the codec's tests to compare with: one line per case, "name hex". The
lines "numbers:<full name>" hold the protocol and message type the schema gives each message.

    /usr/bin/python3 tools/etp/goldenbytes.py [tools/etp/etp-1.1.avpr] [--output FILE]

The C++ test (tests/etp) holds the same table by name. Each case is written by python3-avro's own
writer; the cases no writer makes (arrays and maps in several blocks, blocks with a byte size) are
put together from its encoder's primitives and checked by reading them back with its reader.

python3-avro picks a union's branch by trying every branch and keeping the last that fits, so a
Python float goes out as a DataValue's float and an int as its long; here a Branch names the
branch, as the other side of a session would mean it."""
import io
import sys
from pathlib import Path

import avro.io
import avro.protocol
import avro.schema

SCHEMA_FILE = Path(__file__).resolve().parent / "etp-1.1.avpr"


class Branch:
    """A union value with its branch named."""

    def __init__(self, index, value):
        self.index = index
        self.value = value


class BranchWriter(avro.io.DatumWriter):
    def write_union(self, writers_schema, datum, encoder):
        if isinstance(datum, Branch):
            encoder.write_long(datum.index)
            return self.write_data(writers_schema.schemas[datum.index], datum.value, encoder)
        return super().write_union(writers_schema, datum, encoder)

    def write(self, datum, encoder):
        # The whole-value check would refuse a Branch; write_data still checks every field's type.
        self.write_data(self.writers_schema, datum, encoder)


def encode(schema, datum, buffer=None):
    buffer = buffer if buffer is not None else io.BytesIO()
    BranchWriter(schema).write(datum, avro.io.BinaryEncoder(buffer))
    return buffer


def decode(schema, data):
    buffer = io.BytesIO(data)
    value = avro.io.DatumReader(schema).read(avro.io.BinaryDecoder(buffer))
    assert buffer.tell() == len(data), "bytes left after the value"
    return value


def value(branch, item):
    return {"item": Branch(branch, item)}


# DataValue branches: null, double, float, int, long, string, ArrayOfDouble, boolean, bytes
def dv_null(): return value(0, None)
def dv_double(x): return value(1, x)
def dv_float(x): return value(2, x)
def dv_int(x): return value(3, x)
def dv_long(x): return value(4, x)
def dv_string(x): return value(5, x)
def dv_doubles(xs): return value(6, {"values": xs})
def dv_boolean(x): return value(7, x)
def dv_bytes(x): return value(8, x)


def primitive_cases():
    long_schema = avro.schema.parse('"long"')
    int_schema = avro.schema.parse('"int"')
    cases = []
    for name, number in [("long_0", 0), ("long_minus1", -1), ("long_1", 1), ("long_63", 63), ("long_64", 64),
                         ("long_minus64", -64), ("long_minus65", -65), ("long_min", -2**63),
                         ("long_max", 2**63 - 1)]:
        cases.append((name, encode(long_schema, number).getvalue()))
    cases.append(("int_min", encode(int_schema, -2**31).getvalue()))
    cases.append(("int_max", encode(int_schema, 2**31 - 1).getvalue()))
    cases.append(("double_third", encode(avro.schema.parse('"double"'), 1.0 / 3.0).getvalue()))
    cases.append(("double_minus_zero", encode(avro.schema.parse('"double"'), -0.0).getvalue()))
    cases.append(("float_1_5", encode(avro.schema.parse('"float"'), 1.5).getvalue()))
    cases.append(("boolean_true", encode(avro.schema.parse('"boolean"'), True).getvalue()))
    cases.append(("string_utf8", encode(avro.schema.parse('"string"'), "Grad \u00b0C").getvalue()))
    cases.append(("string_empty", encode(avro.schema.parse('"string"'), "").getvalue()))
    cases.append(("bytes_binary", encode(avro.schema.parse('"bytes"'), bytes([0, 255, 128, 10])).getvalue()))
    cases.append(("fixed_4", encode(avro.schema.parse('{"type": "fixed", "name": "F4", "size": 4}'),
                                    bytes([1, 2, 3, 4])).getvalue()))
    cases.append(("array_long_empty", encode(avro.schema.parse('{"type": "array", "items": "long"}'), []).getvalue()))
    return cases


def block_cases():
    """Arrays and maps in several blocks and with byte sizes: what other writers may send."""
    array_schema = avro.schema.parse('{"type": "array", "items": "long"}')
    map_schema = avro.schema.parse('{"type": "map", "values": "string"}')
    cases = []

    def blocks(items, sizes, sized, write_item):
        buffer = io.BytesIO()
        encoder = avro.io.BinaryEncoder(buffer)
        start = 0
        for size in sizes:
            block = io.BytesIO()
            for item in items[start:start + size]:
                write_item(avro.io.BinaryEncoder(block), item)
            start += size
            if sized:
                encoder.write_long(-size)
                encoder.write_long(len(block.getvalue()))
            else:
                encoder.write_long(size)
            buffer.write(block.getvalue())
        encoder.write_long(0)
        return buffer.getvalue()

    longs = [1, -2, 300, -2**40, 2**62]
    for name, sized in [("array_long_blocks", False), ("array_long_sized_blocks", True)]:
        data = blocks(longs, [2, 3], sized, lambda e, x: e.write_long(x))
        assert decode(array_schema, data) == longs
        cases.append((name, data))
    pairs = [("a", "x"), ("bb", ""), ("c", "zz")]
    for name, sized in [("map_string_blocks", False), ("map_string_sized_blocks", True)]:
        data = blocks(pairs, [1, 2], sized, lambda e, kv: (e.write_utf8(kv[0]), e.write_utf8(kv[1])))
        assert decode(map_schema, data) == dict(pairs)
        cases.append((name, data))
    return cases


def datavalue_cases(types):
    schema = types["Energistics.Datatypes.DataValue"]
    values = [("null", dv_null()), ("double", dv_double(-1234.5)), ("float", dv_float(0.25)),
              ("int", dv_int(-7)), ("long", dv_long(2**40)), ("string", dv_string("n/a")),
              ("arrayofdouble", dv_doubles([1.0, 2.5, -0.125])), ("boolean", dv_boolean(True)),
              ("bytes", dv_bytes(b"\x00\x01"))]
    return [("datavalue_" + name, encode(schema, datum).getvalue()) for name, datum in values]


def header(protocol, message_type, correlation_id, message_id, flags=0):
    return {"protocol": protocol, "messageType": message_type, "correlationId": correlation_id,
            "messageId": message_id, "messageFlags": flags}


URI_GR = "eml://witsml14/well(W-1)/wellbore(B-1)/log(L-1)/logCurveInfo(GR)"
URI_ROP = "eml://witsml14/well(W-1)/wellbore(B-1)/log(L-1)/logCurveInfo(ROP)"


def depth_index():
    return {"indexType": "Depth", "uom": "m", "depthDatum": None, "direction": "Increasing",
            "mnemonic": "DEPT", "description": None, "uri": URI_GR[:URI_GR.index("/logCurveInfo")],
            "customData": {}, "scale": 3, "timeDatum": None}


def time_index():
    return {"indexType": "Time", "uom": "s", "depthDatum": "KB", "direction": "Decreasing",
            "mnemonic": None, "description": "rig clock", "uri": None,
            "customData": {"epoch": dv_string("1970-01-01T00:00:00Z"), "step": dv_int(1)},
            "scale": 0, "timeDatum": "UTC"}


def resource():
    return {"uri": URI_GR, "contentType": "application/x-witsml+xml;version=1.4.1.1;type=logCurveInfo",
            "name": "GR", "channelSubscribable": True, "customData": {"k": "v"}, "resourceType": "DataObject",
            "hasChildren": -1, "uuid": None, "lastChanged": 1700000000000000, "objectNotifiable": False}


def data_item(indexes, channel_id, datavalue, attributes=()):
    return {"indexes": indexes, "channelId": channel_id, "value": datavalue,
            "valueAttributes": [{"attributeId": a, "attributeValue": v} for a, v in attributes]}


def message_cases():
    """(name, full name of the body, header, body): one or more of every message the consumer reads
    or sends."""
    core = "Energistics.Protocol.Core."
    streaming = "Energistics.Protocol.ChannelStreaming."
    producer = {"protocol": 1, "protocolVersion": {"major": 1, "minor": 1, "revision": 0, "patch": 0},
                "role": "producer", "protocolCapabilities": {}}
    offered = dict(producer, protocolCapabilities={"MaxDataItems": dv_long(10000), "MaxMessageRate": dv_int(1000)})
    gr = {"channelUri": URI_GR, "channelId": 1, "indexes": [depth_index()], "channelName": "GR",
          "dataType": "double", "uom": "gAPI", "startIndex": 1000, "endIndex": None,
          "description": "Gamma ray", "status": "Active", "contentType": None, "source": "MWD",
          "measureClass": "api gamma ray", "uuid": "5b1c3f1e-0000-4000-8000-000000000001",
          "customData": {"note": dv_string("x"), "nulls": dv_null()},
          "domainObject": {"resource": resource(), "contentEncoding": "", "data": b"<logCurveInfo/>"}}
    rop = {"channelUri": URI_ROP, "channelId": 2, "indexes": [time_index(), depth_index()], "channelName": "ROP",
           "dataType": "float", "uom": "m/h", "startIndex": None, "endIndex": 5000,
           "description": "", "status": "Closed", "contentType": "text/plain", "source": "",
           "measureClass": "", "uuid": None, "customData": {}, "domainObject": None}
    items = [data_item([1000500], 1, dv_double(42.5)),
             data_item([1001000, 17], 2, dv_float(-0.5), [(1, dv_string("good")), (2, dv_int(3))]),
             data_item([], 3, dv_null()), data_item([-1], 4, dv_int(2**31 - 1)), data_item([0], 5, dv_long(-2**63)),
             data_item([1], 6, dv_string("")), data_item([2], 7, dv_doubles([])),
             data_item([3], 8, dv_boolean(False)), data_item([4], 9, dv_bytes(b"\xff"))]
    return [
        ("msg_request_session", core + "RequestSession", header(0, 1, 0, 1),
         {"applicationName": "Quorvel", "applicationVersion": "2016.0.1.2", "requestedProtocols": [producer],
          "supportedObjects": ["application/x-witsml+xml;version=1.4.1.1;type=log"]}),
        ("msg_open_session", core + "OpenSession", header(0, 2, 1, 2),
         {"applicationName": "Store", "applicationVersion": "1.0", "sessionId": "abc-123",
          "supportedProtocols": [offered, producer], "supportedObjects": []}),
        ("msg_close_session", core + "CloseSession", header(0, 5, 0, 9), {"reason": "shutting down"}),
        ("msg_close_session_null", core + "CloseSession", header(0, 5, 0, 10), {"reason": None}),
        ("msg_protocol_exception", core + "ProtocolException", header(1, 1000, 4, 2**40),
         {"errorCode": 5, "errorMessage": "Invalid argument"}),
        ("msg_acknowledge", core + "Acknowledge", header(0, 1001, 7, 8), {}),
        ("msg_start", streaming + "Start", header(1, 0, 0, 3), {"maxMessageRate": 1000, "maxDataItems": 10000}),
        ("msg_channel_describe", streaming + "ChannelDescribe", header(1, 1, 0, 4), {"uris": [URI_GR, URI_ROP]}),
        ("msg_channel_metadata", streaming + "ChannelMetadata", header(1, 2, 4, 11, 3), {"channels": [gr, rop]}),
        ("msg_channel_data", streaming + "ChannelData", header(1, 3, 0, 2**62), {"data": items}),
        ("msg_channel_streaming_start", streaming + "ChannelStreamingStart", header(1, 4, 0, 5),
         {"channels": [{"channelId": 1, "startIndex": {"item": None}, "receiveChangeNotification": False},
                       {"channelId": 2, "startIndex": {"item": Branch(1, 100)}, "receiveChangeNotification": True},
                       {"channelId": 3, "startIndex": {"item": Branch(2, 1000500)},
                        "receiveChangeNotification": False}]}),
        ("msg_channel_streaming_stop", streaming + "ChannelStreamingStop", header(1, 5, 0, 6), {"channels": [1, 2, 3]}),
        ("msg_channel_range_request", streaming + "ChannelRangeRequest", header(1, 9, 0, 7),
         {"channelRanges": [{"channelId": [1, 2], "startIndex": 1000, "endIndex": 2000},
                            {"channelId": [3], "startIndex": -5, "endIndex": 5}]}),
        ("msg_channel_data_change", streaming + "ChannelDataChange", header(1, 6, 0, 12),
         {"channelId": 1, "startIndex": 1000, "endIndex": 2000, "data": items[:2]}),
        ("msg_channel_status_change", streaming + "ChannelStatusChange", header(1, 10, 0, 13),
         {"channelId": 2, "status": "Inactive"}),
        ("msg_channel_remove", streaming + "ChannelRemove", header(1, 8, 0, 14),
         {"channelId": 3, "removeReason": "curve deleted"}),
        ("msg_channel_remove_null", streaming + "ChannelRemove", header(1, 8, 0, 15),
         {"channelId": 3, "removeReason": None}),
    ]


def main():
    arguments = sys.argv[1:]
    output = None
    if "--output" in arguments:
        at = arguments.index("--output")
        output = Path(arguments[at + 1])
        del arguments[at:at + 2]
    schema_file = Path(arguments[0]) if arguments else SCHEMA_FILE
    types = {t.fullname: t for t in avro.protocol.parse(schema_file.read_text(encoding="utf-8")).types}
    cases = primitive_cases() + block_cases() + datavalue_cases(types)
    header_schema = types["Energistics.Datatypes.MessageHeader"]
    for name, body_name, head, body in message_cases():
        assert types[body_name].fullname == body_name
        buffer = encode(header_schema, head)
        encode(types[body_name], body, buffer)
        cases.append((name, buffer.getvalue()))
    # The header numbers the schema gives each message, as two longs: protocol, messageType.
    for schema in types.values():
        if schema.get_prop("messageType") is not None:
            buffer = io.BytesIO()
            encoder = avro.io.BinaryEncoder(buffer)
            encoder.write_long(int(schema.get_prop("protocol")))
            encoder.write_long(int(schema.get_prop("messageType")))
            cases.append(("numbers:" + schema.fullname, buffer.getvalue()))
    text = "".join(f"{name} {data.hex()}\n" for name, data in cases)
    if output is None:
        sys.stdout.write(text)
    else:
        output.write_text(text, encoding="ascii")
    return 0


if __name__ == "__main__":
    sys.exit(main())
