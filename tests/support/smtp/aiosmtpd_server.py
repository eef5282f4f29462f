#!/usr/bin/python3
"""Debian's aiosmtpd on 127.0.0.1 and a free port, for tests and benchmarks.

Prints "PORT <n>" once it listens, then one JSON line per message it accepts, before it answers
the message: {"helo": ..., "mail_from": ..., "rcpt_tos": [...], "content": "<base64>",
"parsed": {...}}. "parsed" holds what Python's email parser (the modern policy) reads from the
message, each value as base64 of its UTF-8: the decoded subject, the display names of From and To,
the Message-ID, the MIME version, the content type, its charset, the transfer encoding and the
body decoded by that charset.
It runs until its standard input closes, and ends by itself after an hour at the latest.

With --certs DIR --cert NAME it offers STARTTLS with DIR/NAME.pem and DIR/NAME.key (see
make_certs.py), or with --implicit-tls speaks TLS from the first byte. With --auth USER:PASSWORD it
offers AUTH (only over TLS) and takes that login alone; --mechanism keeps one mechanism (PLAIN or
LOGIN), --auth-required answers 530 to a MAIL before a login, and --require-starttls answers 530 to
every command but EHLO, STARTTLS and QUIT before TLS. Each message's line then also
tells "login" (the user who logged in, or "") and "auth_attempts" (how many logins were tried).
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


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


class Authenticator:
    def __init__(self, login):
        self.user, self.password = login.split(":", 1)
        self.attempts = 0

    def __call__(self, server, session, envelope, mechanism, auth_data):
        self.attempts += 1
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode("utf-8") == self.user
              and auth_data.password.decode("utf-8") == self.password)
        # Not "handled": aiosmtpd then answers 235 or 535 itself.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


class Recorder:
    def __init__(self, authenticator):
        self.authenticator = authenticator

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content or envelope.content
        login = session.auth_data.login.decode("utf-8") if session.authenticated and session.auth_data else ""
        print(json.dumps({
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "content": base64.b64encode(content).decode("ascii"),
            "parsed": parsed(content),
            "login": login,
            "auth_attempts": self.authenticator.attempts if self.authenticator else 0,
            "encrypted": session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None,
        }), flush=True)
        return "250 Message accepted for delivery"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--certs")
    parser.add_argument("--cert")
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--auth")
    parser.add_argument("--mechanism")
    parser.add_argument("--auth-required", action="store_true")
    parser.add_argument("--require-starttls", action="store_true")
    parser.add_argument("--port", type=int, default=0, help="the port to listen on; 0 for a free one")
    args = parser.parse_args()

    context = None
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(args.certs, args.cert + ".pem"),
                                os.path.join(args.certs, args.cert + ".key"))
    authenticator = Authenticator(args.auth) if args.auth else None
    excluded = [m for m in ("PLAIN", "LOGIN") if args.mechanism and m != args.mechanism]

    def smtp():
        return SMTP(Recorder(authenticator), decode_data=False, hostname="mx.test.invalid",
                    tls_context=None if args.implicit_tls else context,
                    require_starttls=args.require_starttls,
                    authenticator=authenticator, auth_required=args.auth_required,
                    # Over implicit TLS the whole connection is encrypted from the start.
                    auth_require_tls=not args.implicit_tls, auth_exclude_mechanism=excluded)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(smtp, "127.0.0.1", args.port, ssl=context if args.implicit_tls else None)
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
