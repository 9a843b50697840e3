"""ETP 1.1 messages as bytes: an Avro-binary MessageHeader followed by the Avro-binary body, one
message per WebSocket frame. The schemas come from the published protocol file; the message numbers
come from that file's own "protocol" and "messageType" attributes, so nothing here restates them.

Union branches: python3-avro writes a union value in the *last* branch that accepts it, which would put
a Python float into DataValue's "float" branch and lose digits. EtpWriter takes the first branch that
accepts a value instead, and a Branch names the branch outright where the value alone cannot (a
StreamingStartIndex count is an "int", an index a "long"). EtpReader returns a Branch for unions that
hold both "int" and "long", the only ones where the branch carries meaning. One codec per thread.
"""

import io
import json
import os
import struct
from dataclasses import dataclass

import avro.io
import avro.protocol
import avro.schema

# The published schema, kept in the repository beside the C++ codec's golden bytes.
DEFAULT_SCHEMA_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "etp", "etp-1.1.avpr")
HEADER_TYPE = "Energistics.Datatypes.MessageHeader"
CHANNEL_DATA_TYPE = "Energistics.Protocol.ChannelStreaming.ChannelData"

# messageFlags bits of a header.
FLAG_MULTIPART = 0x01
FLAG_FINAL_PART = 0x02
FLAG_NO_DATA = 0x04

# ProtocolException errorCode values this store sends.
ERROR_NO_SUPPORTED_PROTOCOLS = 2
ERROR_INVALID_MESSAGE_TYPE = 3
ERROR_INVALID_ARGUMENT = 5
ERROR_PERMISSION_DENIED = 6
ERROR_INVALID_STATE = 8
ERROR_INVALID_URI = 9
ERROR_NOT_FOUND = 11


@dataclass(frozen=True)
class Branch:
    """A union value together with the name of the branch it is written in ("int", "long", ...)."""
    name: str
    value: object


@dataclass
class Message:
    """One decoded message: the header fields and the body as plain Python values."""
    protocol: int
    message_type: int
    correlation_id: int
    message_id: int
    flags: int
    name: str  # full record name of the body, e.g. Energistics.Protocol.Core.OpenSession
    body: dict


def _branch_name(schema):
    return getattr(schema, "fullname", None) or schema.type


class EtpWriter(avro.io.DatumWriter):
    def write_union(self, writers_schema, datum, encoder):
        if isinstance(datum, Branch):
            for number, candidate in enumerate(writers_schema.schemas):
                if _branch_name(candidate) == datum.name:
                    encoder.write_long(number)
                    return self.write_data(candidate, datum.value, encoder)
            raise avro.errors.AvroTypeException(writers_schema, datum)
        for number, candidate in enumerate(writers_schema.schemas):
            # bool is an int to Python: keep True out of the numeric branches.
            if isinstance(datum, bool) and candidate.type != "boolean":
                continue
            if avro.io.validate(candidate, datum):
                encoder.write_long(number)
                return self.write_data(candidate, datum, encoder)
        raise avro.errors.AvroTypeException(writers_schema, datum)


class EtpReader(avro.io.DatumReader):
    def read_union(self, writers_schema, readers_schema, decoder):
        number = int(decoder.read_long())
        if number < 0 or number >= len(writers_schema.schemas):
            raise avro.errors.SchemaResolutionException("union branch %d out of range" % number, writers_schema)
        chosen = writers_schema.schemas[number]
        value = self.read_data(chosen, chosen, decoder)
        names = {candidate.type for candidate in writers_schema.schemas}
        return Branch(_branch_name(chosen), value) if {"int", "long"} <= names else value


class EtpCodec:
    """Encodes and decodes whole messages of one protocol file."""

    def __init__(self, schema_file=DEFAULT_SCHEMA_FILE):
        with open(schema_file, encoding="utf-8") as source:
            text = source.read()
        protocol = avro.protocol.parse(text)
        self.schemas = {schema.fullname: schema for schema in protocol.types}
        # (protocol, messageType) -> body type, read from the file's own attributes. Both roles of a
        # protocol share its numbers, so one table serves producer and consumer.
        self.names = {}
        self.numbers = {}
        for declared in json.loads(text)["types"]:
            if "messageType" in declared:
                full = declared.get("fullName") or declared["namespace"] + "." + declared["name"]
                key = (int(declared["protocol"]), int(declared["messageType"]))
                self.names[key] = full
                self.numbers[full] = key
        self.writer = EtpWriter()
        self.reader = EtpReader()

    def number_of(self, name):
        """(protocol, messageType) of a body type given by full or short name (Protocol.Record)."""
        return self.numbers[self.full_name(name)]

    def full_name(self, name):
        return name if name.startswith("Energistics.") else "Energistics.Protocol." + name

    def encode(self, name, body, message_id, correlation_id=0, flags=0):
        """The bytes of one message: header then body. Raises avro errors for a body that does not fit."""
        full = self.full_name(name)
        fast = encode_channel_data(body) if full == CHANNEL_DATA_TYPE else None
        if fast is not None:
            return self.encode_encoded(full, fast, message_id, correlation_id, flags)
        out = io.BytesIO()
        self.writer.write_data(self.schemas[full], body, avro.io.BinaryEncoder(out))
        return self.encode_encoded(full, out.getvalue(), message_id, correlation_id, flags)

    def encode_encoded(self, name, body_bytes, message_id, correlation_id=0, flags=0):
        """The bytes of one message whose body is already Avro bytes (see encode_item_triples)."""
        protocol, message_type = self.numbers[self.full_name(name)]
        out = io.BytesIO()
        self.writer.write_data(self.schemas[HEADER_TYPE], {
            "protocol": protocol, "messageType": message_type, "correlationId": correlation_id,
            "messageId": message_id, "messageFlags": flags}, avro.io.BinaryEncoder(out))
        return out.getvalue() + body_bytes

    def decode(self, data):
        """The Message in data. Raises ValueError for unknown message numbers, bytes that do not decode
        or bytes left over after the body."""
        source = io.BytesIO(data)
        decoder = avro.io.BinaryDecoder(source)
        try:
            header = self.reader.read_data(self.schemas[HEADER_TYPE], self.schemas[HEADER_TYPE], decoder)
        except Exception as error:  # noqa: BLE001 - avro raises assorted types for bad input
            raise ValueError("message header does not decode: %s" % error)
        key = (header["protocol"], header["messageType"])
        name = self.names.get(key)
        if name is None:
            raise ValueError("unknown message %d/%d" % key)
        try:
            body = self.reader.read_data(self.schemas[name], self.schemas[name], decoder)
        except Exception as error:  # noqa: BLE001
            raise ValueError("%s body does not decode: %s" % (name, error))
        if source.tell() != len(data):
            raise ValueError("%d bytes left after the %s body" % (len(data) - source.tell(), name))
        return Message(header["protocol"], header["messageType"], header["correlationId"], header["messageId"],
                       header["messageFlags"], name, body)


# ---------------------------------------------------------------------------------------------
# ChannelData without the generic writer

# DataValue's branches as EtpWriter picks them for the values this store sends (null 0, double 1,
# string 5), as the one byte each takes once zig-zag encoded.
_NULL_BRANCH, _DOUBLE_BRANCH, _STRING_BRANCH = 0, 2, 10


def _put_long(out, value):
    """Appends an Avro long: zig-zag, then 7 bits a byte, low bits first."""
    bits = (value << 1) ^ (value >> 63)
    while bits > 0x7F:
        out.append((bits & 0x7F) | 0x80)
        bits >>= 7
    out.append(bits)


_DOUBLE = struct.Struct("<d")


def encode_channel_data(body):
    """The Avro bytes of a ChannelData body, the same bytes EtpWriter writes (a test holds them equal),
    or None for a body this shortcut does not take (an item with other than one index, value attributes,
    or a value other than a float, a str or None); the generic writer takes those."""
    items = body.get("data")
    if not isinstance(items, list):
        return None
    triples = []
    for item in items:
        indexes, value = item.get("indexes"), item.get("value")
        if not isinstance(indexes, list) or len(indexes) != 1 or not isinstance(value, dict) \
                or item.get("valueAttributes"):
            return None
        triples.append((indexes[0], item.get("channelId"), value.get("item")))
    return encode_item_triples(triples)


def encode_item_triples(triples):
    """The Avro bytes of a ChannelData body whose items are given as (index, channel id, value) with one
    long index each and no value attributes: what streaming a long log sends, several times faster than
    the generic writer and without a dict per item. None when a value is other than a float, a str or
    None, or an index or id is not an int."""
    out = bytearray()
    if triples:
        _put_long(out, len(triples))
    for index, channel_id, value in triples:
        if type(index) is not int or type(channel_id) is not int:
            return None
        out.append(2)  # indexes: a block of one long
        _put_long(out, index)
        out.append(0)
        _put_long(out, channel_id)
        if value is None:
            out.append(_NULL_BRANCH)
        elif type(value) is float:
            out.append(_DOUBLE_BRANCH)
            out += _DOUBLE.pack(value)
        elif type(value) is str:
            text = value.encode("utf-8")
            out.append(_STRING_BRANCH)
            _put_long(out, len(text))
            out += text
        else:
            return None
        out.append(0)  # no value attributes
    out.append(0)
    return bytes(out)
