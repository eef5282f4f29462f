#!/usr/bin/python3
"""A scripted SMTP server for tests and benchmarks, on 127.0.0.1 and a free port.

It plays one connection from a dialogue description (JSON, a list of steps) and is strict the way
real servers are: a client that sends anything before the server's reply is complete fails the
dialogue. It prints "PORT <n>" when it listens, and at the end one JSON line:
{"ok": bool, "faults": [...], "received": "<base64 of every byte the client sent>",
 "flooded": <bytes written by flood steps>, "cut_off": <whether the client ended a flood>}.

Steps:
  ["reply", "<text>"]                one write of the text (after the strictness check)
  ["split", ["<a>", "<b>", ...], ms] the pieces as separate writes, ms apart
  ["expect", "<prefix>"]             reads one CR LF line that must begin with the prefix
  ["expect_data"]                    reads a message up to CR LF "." CR LF
  ["delay", ms]                      waits, noting whatever arrives meanwhile
  ["flood", "<text>", n]             writes the text again and again, n bytes at most, without reading;
                                     it ends early when the client closes or resets the connection
  ["close"]                          closes the connection at once
  ["expect_close"]                   reads until the client closes; more data is a fault
  ["starttls"]                       TLS from here on, with the certificate of --certs/--cert; a
                                     client that refuses the certificate ends the dialogue there
                                     ("tls_refused": true in the result, not a fault)
With --implicit-tls the connection speaks TLS from its first byte (as if it began with "starttls").
What the client sent is recorded as read, so over TLS as the decrypted bytes.
With --refuse it binds a port, prints it and closes it again, so nothing listens there.
"""

import argparse
import base64
import json
import os
import select
import socket
import ssl
import sys
import time

# Time for a client's early bytes to show up before the server answers: long enough for a second
# write of the same client to arrive over the loopback, short enough not to matter to a test.
SETTLE_S = 0.02
# The server ends by itself after this long, so a test can never hang on it.
DEADLINE_S = 60.0


class Dialogue:
    def __init__(self, conn, context):
        self.conn = conn
        self.context = context
        self.tls_refused = False
        self.buffer = b""
        self.received = b""
        self.faults = []
        self.closed_by_peer = False
        self.flooded = 0
        self.cut_off = False

    def _recv_some(self, timeout):
        buffered = isinstance(self.conn, ssl.SSLSocket) and self.conn.pending() > 0
        if not buffered:
            ready, _, _ = select.select([self.conn], [], [], max(0.0, timeout))
            if not ready:
                return False
        try:
            # A TLS record may come in pieces: a read waits for the rest of it only so long.
            self.conn.settimeout(max(0.1, timeout))
            data = self.conn.recv(65536)
        except socket.timeout:
            return False
        except (ssl.SSLError, ConnectionResetError):
            data = b""
        finally:
            self.conn.settimeout(None)
        if not data:
            self.closed_by_peer = True
            return False
        self.buffer += data
        self.received += data
        return True

    def _drain(self, seconds):
        end = time.monotonic() + seconds
        while not self.closed_by_peer and self._recv_some(end - time.monotonic()):
            pass

    def _read_until(self, mark, deadline):
        while mark not in self.buffer:
            if self.closed_by_peer or time.monotonic() > deadline:
                return None
            self._recv_some(deadline - time.monotonic())
        end = self.buffer.index(mark) + len(mark)
        chunk, self.buffer = self.buffer[:end], self.buffer[end:]
        return chunk

    def _strict(self, what):
        self._drain(SETTLE_S)
        if self.buffer:
            self.faults.append("client sent before the reply %r: %r" % (what, self.buffer))
            self.buffer = b""

    def start_tls(self, deadline):
        """Whether the client took the certificate."""
        self.conn.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            self.conn = self.context.wrap_socket(self.conn, server_side=True)
        except (ssl.SSLError, OSError):
            self.tls_refused = True
            return False
        self.conn.settimeout(None)
        return True

    def run(self, steps, deadline):
        for step in steps:
            # Like a strict server, it drops a client at its first fault.
            if self.faults:
                return
            kind = step[0]
            if kind == "reply":
                self._strict(step[1])
                if self.faults:
                    return
                self.conn.sendall(step[1].encode("utf-8"))
            elif kind == "split":
                self._strict("".join(step[1]))
                if self.faults:
                    return
                for i, piece in enumerate(step[1]):
                    if i:
                        self._drain(step[2] / 1000.0)
                    self.conn.sendall(piece.encode("utf-8"))
            elif kind == "expect":
                line = self._read_until(b"\r\n", deadline)
                if line is None:
                    self.faults.append("no line for %r" % step[1])
                    return
                if not line.startswith(step[1].encode("utf-8")):
                    self.faults.append("expected %r, got %r" % (step[1], line))
                    return
            elif kind == "expect_data":
                if self._read_until(b"\r\n.\r\n", deadline) is None:
                    self.faults.append("no end of the message")
                    return
            elif kind == "delay":
                self._drain(step[1] / 1000.0)
            elif kind == "flood":
                chunk = step[1].encode("utf-8")
                self.conn.settimeout(max(0.1, deadline - time.monotonic()))
                try:
                    while self.flooded < step[2]:
                        self.conn.sendall(chunk)
                        self.flooded += len(chunk)
                except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                    self.cut_off = True
                    return
                except socket.timeout:
                    self.faults.append("the client stopped reading and stayed")
                    return
                finally:
                    self.conn.settimeout(None)
            elif kind == "starttls":
                if self.buffer:
                    self.faults.append("client sent before the handshake: %r" % self.buffer)
                    return
                if not self.start_tls(deadline):
                    return
            elif kind == "close":
                return
            elif kind == "expect_close":
                while not self.closed_by_peer and time.monotonic() < deadline:
                    self._recv_some(deadline - time.monotonic())
                if not self.closed_by_peer:
                    self.faults.append("the client did not close")
                if self.buffer:
                    self.faults.append("data after the end: %r" % self.buffer)
            else:
                self.faults.append("unknown step %r" % kind)
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dialogue", help="the steps as JSON")
    parser.add_argument("--refuse", action="store_true")
    parser.add_argument("--connections", type=int, default=1, help="how many clients to serve, one after another")
    parser.add_argument("--certs", help="the folder of make_certs.py")
    parser.add_argument("--cert", default="server", help="the certificate's name in it")
    parser.add_argument("--implicit-tls", action="store_true")
    args = parser.parse_args()
    context = None
    if args.certs:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.path.join(args.certs, args.cert + ".pem"), os.path.join(args.certs, args.cert + ".key"))

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    if args.refuse:
        listener.close()
        print("PORT %d" % port, flush=True)
        print(json.dumps({"ok": True, "faults": [], "received": ""}), flush=True)
        return
    listener.listen(1)
    print("PORT %d" % port, flush=True)

    steps = json.loads(args.dialogue)
    deadline = time.monotonic() + DEADLINE_S
    faults, received, flooded, cut_off, tls_refused = [], b"", 0, False, False
    for _ in range(args.connections):
        listener.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            faults.append("no client connected")
            break
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        dialogue = Dialogue(conn, context)
        if not args.implicit_tls or dialogue.start_tls(deadline):
            dialogue.run(steps, deadline)
        dialogue.conn.close()
        faults += dialogue.faults
        tls_refused = tls_refused or dialogue.tls_refused
        received += dialogue.received
        flooded += dialogue.flooded
        cut_off = cut_off or dialogue.cut_off
    listener.close()
    print(json.dumps({"ok": not faults, "faults": faults,
                      "received": base64.b64encode(received).decode("ascii"),
                      "flooded": flooded, "cut_off": cut_off, "tls_refused": tls_refused}), flush=True)


if __name__ == "__main__":
    sys.exit(main())
