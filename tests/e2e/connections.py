#!/usr/bin/python3
"""Many connections at once, for the web page's nginx tests.

slow: N clients send a request's header a byte a second (over TLS when
      --tls), for --seconds; prints how many the server closed, and after
      how long at most, counted from the start of each one's connection.
hold: N clients send a request all but its last line end, then, once all
      are connected, the rest at once; each waits up to --seconds for the
      status line. Prints one "STATUS COUNT" line per outcome ("none" for no
      answer, "closed" for a connection closed without one); --headers FILE
      keeps the first answer of each status there.
Clients take their source address in turn from --source (127.0.0.x), so
that per-address limits see several visitors.
"""
import argparse
import selectors
import socket
import ssl
import sys
import time


def connect(args, index):
    source = args.source[index % len(args.source)]
    sock = socket.create_connection((args.address, args.port), timeout=10, source_address=(source, 0))
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        context.set_alpn_protocols(["http/1.1"])
        sock = context.wrap_socket(sock, server_hostname=args.host)
    sock.setblocking(False)
    return sock


def request(args):
    return (f"GET {args.path} HTTP/1.1\r\nHost: {args.host}\r\nUser-Agent: e2e\r\n\r\n").encode()


def slow(args):
    # Each client's time counts from the start of its own connection: nginx
    # 1.25 and later time the header from the accept, TLS handshake included,
    # older ones from the handshake's end, and 200 handshakes take seconds.
    began, clients = [], []
    for i in range(args.count):
        began.append(time.monotonic())
        clients.append(connect(args, i))
    text = request(args)
    closed_after = {}
    start = time.monotonic()
    sent = 0
    while time.monotonic() - start < args.seconds and len(closed_after) < len(clients):
        for i, sock in enumerate(clients):
            if i in closed_after:
                continue
            try:
                sock.send(text[sent % (len(text) - 2):][:1])
                if sock.recv(4096) == b"":
                    closed_after[i] = time.monotonic() - began[i]
            except (BlockingIOError, ssl.SSLWantReadError):
                pass
            except OSError:
                closed_after[i] = time.monotonic() - began[i]
        sent += 1
        time.sleep(1)
    print(f"closed {len(closed_after)} of {len(clients)} latest {max(closed_after.values(), default=0):.0f}")


def hold(args):
    selector = selectors.DefaultSelector()
    outcomes = {}
    text = request(args)
    for i in range(args.count):
        try:
            sock = connect(args, i)
        except OSError:
            outcomes["refused"] = outcomes.get("refused", 0) + 1
            continue
        sock.setblocking(True)
        sock.sendall(text[:-2])
        selector.register(sock, selectors.EVENT_READ, bytearray())
    for key in list(selector.get_map().values()):
        try:
            key.fileobj.sendall(text[-2:])
        except OSError:
            pass
        key.fileobj.setblocking(False)
    seen = {}
    deadline = time.monotonic() + args.seconds
    while selector.get_map() and time.monotonic() < deadline:
        for key, _ in selector.select(timeout=0.2):
            try:
                chunk = key.fileobj.recv(4096)
            except (BlockingIOError, ssl.SSLWantReadError):
                continue
            except OSError:
                chunk = b""
            if chunk:
                key.data.extend(chunk)
                if b"\r\n\r\n" not in key.data:
                    continue
                outcome = key.data.split(b" ")[1].decode()
                seen.setdefault(outcome, bytes(key.data).split(b"\r\n\r\n")[0].decode(errors="replace"))
            else:
                outcome = "closed"
            outcomes[outcome] = outcomes.get(outcome, 0) + 1
            selector.unregister(key.fileobj)
            key.fileobj.close()
    outcomes["none"] = len(selector.get_map())
    for outcome, count in sorted(outcomes.items()):
        print(outcome, count)
    sys.stdout.flush()
    if args.headers:
        with open(args.headers, "w") as out:
            for head in seen.values():
                out.write(head + "\r\n\r\n")
    if args.linger:
        time.sleep(args.linger)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["slow", "hold"])
    parser.add_argument("port", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--source", nargs="+", default=["127.0.0.1"])
    parser.add_argument("--host", default="localhost")
    parser.add_argument("--path", default="/")
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--headers", help="hold: the first answer's header of each status goes here")
    parser.add_argument("--linger", type=float, default=0, help="hold: keep the connections open this long after")
    args = parser.parse_args()
    slow(args) if args.mode == "slow" else hold(args)


if __name__ == "__main__":
    main()
