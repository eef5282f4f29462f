#!/usr/bin/python3
"""Debian's aiosmtpd on 127.0.0.1 and a free port, for tests and benchmarks.

Prints "PORT <n>" once it listens, then one JSON line per message it accepts, before it answers
the message: {"helo": ..., "mail_from": ..., "rcpt_tos": [...], "content": "<base64>"}.
It runs until its standard input closes, and ends by itself after an hour at the latest.
"""

import asyncio
import base64
import json
import sys

from aiosmtpd.smtp import SMTP


class Recorder:
    async def handle_DATA(self, server, session, envelope):
        print(json.dumps({
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "content": base64.b64encode(envelope.original_content or envelope.content).decode("ascii"),
        }), flush=True)
        return "250 Message accepted for delivery"


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Recorder(), decode_data=False, hostname="mx.test.invalid"), "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    stdin_closed = loop.create_future()

    def on_stdin():
        if not sys.stdin.buffer.read1(4096):
            loop.remove_reader(sys.stdin.fileno())
            if not stdin_closed.done():
                stdin_closed.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    try:
        await asyncio.wait_for(stdin_closed, 3600)
    except asyncio.TimeoutError:
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
