#!/usr/bin/python3
"""SMTP server for the mail tests: implicit TLS, AUTH required, mail kept on disk.

  smtp_server.py serve --cert server.pem --key server.key --user U --outdir DIR
      The password comes from the environment variable SMTP_TEST_PASSWORD.
      Listens on 127.0.0.1 at a port the system picks and prints "PORT <n>" once
      it accepts connections. Each accepted message becomes DIR/<n>.eml (the raw
      data) and then DIR/<n>.json (envelope and the authenticated user), so a
      reader that waits for the .json sees a complete message. Runs until SIGTERM.

  smtp_server.py parse < message.eml
      Prints what Python's email package reads from a message, as JSON.

Run with Debian's /usr/bin/python3, which sees python3-aiosmtpd.
"""

import argparse
import asyncio
import email
import email.policy
import email.utils
import json
import os
import signal
import socket
import ssl
import sys
import warnings


def serve(args):
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

    password = os.environ.get("SMTP_TEST_PASSWORD", "").encode()
    user = args.user.encode()

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user and auth_data.password == password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    class Keep:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Keep.count += 1
            base = os.path.join(args.outdir, "%04d" % Keep.count)
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".eml.tmp", base + ".eml")
            login = session.auth_data.login if session.auth_data else b""
            with open(base + ".json.tmp", "w") as f:
                json.dump({"mail_from": envelope.mail_from,
                           "rcpt_tos": envelope.rcpt_tos,
                           "auth_user": login.decode()}, f)
            os.rename(base + ".json.tmp", base + ".json")
            return "250 Message accepted for delivery"

    # With implicit TLS aiosmtpd 1.4.3 does not count the connection as
    # encrypted, so AUTH would never be offered unless this is off; it warns.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    async def run():
        loop = asyncio.get_running_loop()
        # Bound here, so the port is known before anyone connects and nobody
        # else can take it in between.
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.1", 0))
        sock.listen(16)
        handler = Keep()
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="localhost", authenticator=authenticate,
                         auth_required=True, auth_require_tls=False),
            sock=sock, ssl=context)
        stop = asyncio.Event()
        loop.add_signal_handler(signal.SIGTERM, stop.set)
        loop.add_signal_handler(signal.SIGINT, stop.set)
        print("PORT %d" % sock.getsockname()[1], flush=True)
        await stop.wait()
        server.close()
        await server.wait_closed()

    asyncio.run(run())


def parse():
    msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
    date = msg["Date"]
    out = {
        "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
        "from": str(msg["From"]) if msg["From"] is not None else None,
        "to": str(msg["To"]) if msg["To"] is not None else None,
        "reply_to": str(msg["Reply-To"]) if msg["Reply-To"] is not None else None,
        "message_id": str(msg["Message-ID"]) if msg["Message-ID"] is not None else None,
        "date_ok": date is not None and email.utils.parsedate_to_datetime(str(date)) is not None,
        "mime_version": str(msg["MIME-Version"]) if msg["MIME-Version"] is not None else None,
        "content_type": msg.get_content_type(),
        "charset": msg.get_content_charset(),
        # Decoded text keeps the CRLF of the wire; a reader shows lines.
        "body": msg.get_content().replace("\r\n", "\n"),
        "header_names": list(msg.keys()),
        "defects": [type(d).__name__ for d in msg.defects]
                   + [type(d).__name__ for h in msg.values() for d in getattr(h, "defects", ())],
    }
    json.dump(out, sys.stdout)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--cert", required=True)
    s.add_argument("--key", required=True)
    s.add_argument("--user", required=True)
    s.add_argument("--outdir", required=True)
    sub.add_parser("parse")
    args = p.parse_args()
    if args.command == "serve":
        serve(args)
    else:
        parse()


if __name__ == "__main__":
    main()
