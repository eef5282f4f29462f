#!/usr/bin/python3
"""Debian's aiosmtpd on 127.0.0.1 and a free port, for tests and benchmarks.

Prints "PORT <n>" once it listens, then one JSON line per message it accepts, before it answers
the message: {"helo": ..., "mail_from": ..., "rcpt_tos": [...], "content": "<base64>",
"parsed": {...}}. "parsed" holds what Python's email parser (the modern policy) reads from the
message, each value as base64 of its UTF-8: the decoded subject, the display names of From and To,
the Message-ID, the MIME version, the content type, its charset, the transfer encoding and the
body decoded by that charset.
It runs until its standard input closes, and ends by itself after an hour at the latest.
"""

import asyncio
import base64
import email
import email.policy
import json
import sys

from aiosmtpd.smtp import SMTP


def b64(text):
    return base64.b64encode(str(text).encode("utf-8")).decode("ascii")


def parsed(content):
    message = email.message_from_bytes(content, policy=email.policy.default)
    sender, recipient = message["From"], message["To"]
    return {
        "subject": b64(message["Subject"]),
        "from_name": b64(sender.addresses[0].display_name if sender and sender.addresses else ""),
        "to_name": b64(recipient.addresses[0].display_name if recipient and recipient.addresses else ""),
        "message_id": b64(message["Message-ID"] or ""),
        "mime_version": b64(message["MIME-Version"] or ""),
        "content_type": b64(message.get_content_type()),
        "charset": b64(message.get_content_charset() or ""),
        "transfer_encoding": b64(message["Content-Transfer-Encoding"] or ""),
        "body": b64(message.get_content()),
    }


class Recorder:
    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content or envelope.content
        print(json.dumps({
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "content": base64.b64encode(content).decode("ascii"),
            "parsed": parsed(content),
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
