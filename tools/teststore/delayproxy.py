#!/usr/bin/env python3
"""A TCP forwarder on loopback that holds every chunk for a fixed time in each direction, so a store on
this machine behaves like one a network round trip away.

    python3 tools/teststore/delayproxy.py --target-port PORT [--delay-ms 25] [--port 0]

Prints "READY port=N" once listening. Bytes are forwarded in order; each chunk leaves delay-ms after it
arrived. Ends on SIGTERM or SIGINT. Loopback only.
"""

import argparse
import asyncio
import signal
import sys

HOST = "127.0.0.1"


async def pump(reader, writer, delay):
    """Copies reader to writer, every chunk delay seconds after it was read, order kept."""
    queue = asyncio.Queue()
    loop = asyncio.get_running_loop()

    async def deliver():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.create_task(deliver())
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            queue.put_nowait((loop.time() + delay, data))
    except (ConnectionError, OSError):
        pass
    queue.put_nowait((loop.time() + delay, None))
    try:
        await sender
    except (ConnectionError, OSError):
        pass


async def serve(args):
    delay = args.delay_ms / 1000.0

    async def handle(client_reader, client_writer):
        try:
            store_reader, store_writer = await asyncio.open_connection(HOST, args.target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, store_writer, delay), pump(store_reader, client_writer, delay))

    server = await asyncio.start_server(handle, HOST, args.port)
    port = server.sockets[0].getsockname()[1]
    print("READY port=%d" % port, flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, stop.set)
    async with server:
        await stop.wait()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target-port", type=int, required=True)
    parser.add_argument("--delay-ms", type=float, default=25.0)
    parser.add_argument("--port", type=int, default=0)
    asyncio.run(serve(parser.parse_args(argv)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
