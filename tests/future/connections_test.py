#!/usr/bin/python3
"""What clients do with their connections, straight at quillora-future.

- A long request line: the same answer sent whole or cut in two.
- Requests sent back to back, then the client's end (shutdown for writing):
  every request is answered, in order, then the connection closes.
- A request announcing a body that never comes: answered at once, then the
  connection closes without another word (no later 408).
- Thousands of connections each holding an unfinished 16 KB head: the server's
  memory stays within its budget, the oldest are closed first, and a page is
  still served; so does the memory of clients that pipeline and never read.
- Hundreds of keep-alive clients that read each page at once: none is closed
  to keep within the budget, however many pages have gone out.
- New connections one after another: spread over the event loops.
Usage: connections_test.py QUILLORA-FUTURE
"""
import os
import re
import resource
import socket
import subprocess
import sys
import threading
import time

# Set by the sanitizer build, where resident memory is mostly the sanitizer's own.
SANITIZED = bool(os.environ.get("QUILLORA_SANITIZED"))

SERVER = sys.argv[1]
PAGE = "/quillora/future.php?date_time=19860121"
REQUEST = f"GET {PAGE} HTTP/1.1\r\nHost: a\r\n\r\n".encode()
failures = 0


def check(label, ok, detail=""):
    global failures
    print(("ok   " if ok else "FAIL ") + label + (f" ({detail})" if detail else ""), flush=True)
    if not ok:
        failures += 1


class Server:
    def __init__(self, *options):
        self.process = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", *options], stdout=subprocess.PIPE,
                                        text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            raise SystemExit(f"the server did not say where it listens: {line!r}")
        self.port = int(found.group(1))

    def connect(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=30)

    def rss_kb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))

    def loops(self):
        """Connections each event loop watches, from the kernel's view of its epoll sets."""
        counts = []
        for fd in os.listdir(f"/proc/{self.process.pid}/fd"):
            try:
                if os.readlink(f"/proc/{self.process.pid}/fd/{fd}") != "anon_inode:[eventpoll]":
                    continue
                with open(f"/proc/{self.process.pid}/fdinfo/{fd}") as info:
                    watched = info.read().count("tfd:")
            except OSError:
                continue
            counts.append(watched)
        return counts

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def read_all(sock, into):
    while True:
        try:
            chunk = sock.recv(65536)
        except OSError as error:
            into.append(error)
            return
        if not chunk:
            return
        into.append(chunk)


def half_close(server, count):
    sock = server.connect()
    received = []
    reader = threading.Thread(target=read_all, args=(sock, received))
    reader.start()
    sock.sendall(REQUEST * count)
    sock.shutdown(socket.SHUT_WR)
    reader.join(60)
    sock.close()
    errors = [r for r in received if isinstance(r, Exception)]
    data = b"".join(r for r in received if not isinstance(r, Exception))
    return data.count(b"HTTP/1.1 200 "), errors


def fetch(sock):
    """One page asked for and read whole on a kept-alive connection; its status line, or the error."""
    try:
        sock.sendall(REQUEST)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(65536)
            if not chunk:
                return "closed"
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        length = int(re.search(rb"Content-Length: (\d+)", head).group(1))
        while len(body) < length:
            chunk = sock.recv(65536)
            if not chunk:
                return "closed"
            body += chunk
        return head.split(b"\r\n")[0].decode()
    except OSError as error:
        return str(error)


def prompt_readers(server, count, rounds):
    """Clients each asking for a page and reading it, round after round: the status lines not 200."""
    socks = [server.connect() for _ in range(count)]
    failed = []
    for _ in range(rounds):
        failed += [status for status in (fetch(sock) for sock in socks) if " 200 " not in status]
    for sock in socks:
        sock.close()
    return failed


def body_never_comes(server, result):
    sock = server.connect()
    sock.sendall(b"POST /quillora/future.php HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\n")
    sock.settimeout(5)
    first = b""
    while b"\r\n\r\n" not in first:
        chunk = sock.recv(4096)
        if not chunk:
            break
        first += chunk
    head, _, body = first.partition(b"\r\n\r\n")
    length = int(re.search(rb"Content-Length: (\d+)", head).group(1)) if b"Content-Length" in head else 0
    sock.settimeout(20)
    later = body[length:]
    start = time.monotonic()
    try:
        while True:
            chunk = sock.recv(4096)
            if not chunk:
                break
            later += chunk
    except OSError as error:
        later += f"<{error}>".encode()
    result.update(first=head.split(b"\r\n")[0], later=later, after=time.monotonic() - start)
    sock.close()


def status_of(server, pieces):
    """The status line answered to bytes sent in pieces, a moment apart."""
    sock = server.connect()
    for piece in pieces:
        sock.sendall(piece)
        time.sleep(0.2)
    answer = []
    read_all(sock, answer)
    sock.close()
    data = b"".join(a for a in answer if isinstance(a, bytes))
    return data.split(b"\r\n")[0].decode(errors="replace")


def budget(server, count, head_bytes):
    before = server.rss_kb()
    partial = b"GET / HTTP/1.1\r\nHost: a\r\nX: " + b"a" * (head_bytes - 27)
    socks = []
    for _ in range(count):
        sock = server.connect()
        sock.sendall(partial)
        socks.append(sock)
        time.sleep(0.0005)
    time.sleep(1)
    peak = server.rss_kb()
    page = server.connect()
    page.sendall(f"GET {PAGE} HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n".encode())
    answer = []
    read_all(page, answer)
    page.close()
    closed = []
    for sock in socks:
        sock.setblocking(False)
        try:
            closed.append(sock.recv(1) == b"")
        except BlockingIOError:
            closed.append(False)
        except OSError:
            closed.append(True)
        sock.close()
    return before, peak, closed, b"".join(a for a in answer if isinstance(a, bytes))


def unread_answers(server, count, requests):
    """Clients that send many requests and never read: the answers wait in the server."""
    before = server.rss_kb()
    socks = []
    for _ in range(count):
        sock = server.connect()
        sock.setblocking(False)
        try:
            sock.send(REQUEST * requests)
        except BlockingIOError:
            pass
        socks.append(sock)
    time.sleep(2)
    peak = server.rss_kb()
    # The answers the kernel holds in the server's send buffers count too.
    queued = 0
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[1].endswith(f":{server.port:04X}") and fields[3] == "01":
                queued += int(fields[4].split(":")[0], 16)
    queued //= 1024
    for sock in socks:
        sock.close()
    return before, peak + queued


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

    server = Server("--threads", "2")
    slow = {}
    waiting = threading.Thread(target=body_never_comes, args=(server, slow))
    waiting.start()

    for run in range(3):
        answered, errors = half_close(server, 2000)
        check(f"2,000 requests then the client's end: all answered, run {run + 1}", answered == 2000 and not errors,
              f"{answered} answered{', ' + str(errors[0]) if errors else ''}")

    # A request line of 8,300 bytes (a long method, a target within its limit), whole or cut.
    line = b"M" * 200 + b" /" + b"a" * 8089 + b" HTTP/1.1\r\nHost: a\r\n\r\n"
    whole, cut = status_of(server, [line]), status_of(server, [line[:8250], line[8250:]])
    check("a long request line gets one verdict however it arrives (414)", whole == cut and " 414 " in whole,
          f"whole: {whole}, cut: {cut}")

    if hard >= 4200:
        before, peak, closed, answer = budget(server, 3600, 16000)
        grown = (peak - before) // 1024
        # A sanitizer's shadow and quarantine are not the server's memory: its figure means nothing there.
        if not SANITIZED:
            check("3,600 unfinished 16 KB heads: the server's memory grows by at most 40 MB", grown <= 40,
                  f"{grown} MB, VmRSS {peak // 1024} MB")
        check("... the oldest are closed first (the first 500 all closed, the last 500 open)",
              all(closed[:500]) and not any(closed[-500:]),
              f"{sum(closed[:500])} and {sum(closed[-500:])} closed, {sum(closed)} in all")
        check("... and a page is still served", b"HTTP/1.1 200 " in answer and b"next-birthday" in answer)
    else:
        print(f"skipped the memory budget: {hard} open files at most here, 4,200 needed")

    waiting.join(30)
    server.stop()

    server = Server("--threads", "2")
    before, peak = unread_answers(server, 200, 400)
    grown = (peak - before) // 1024
    if not SANITIZED:
        check("200 clients pipelining 400 requests each and reading nothing: memory grows by at most 40 MB"
              " (the server's and its sockets' send buffers)",
              grown <= 40, f"{grown} MB")
    check("a body that never comes: its request is answered at once", slow.get("first", b"").startswith(b"HTTP/1.1 405"),
          repr(slow.get("first")))
    check("... then the connection closes without another answer", slow.get("later") == b"",
          f"{slow.get('later', b'')[:40]!r} after {slow.get('after', 0):.1f} s")
    server.stop()

    # With one loop (a budget of 32 MB), 600 readers take 5 pages each: some 47 MB
    # handed to the kernel, read as it comes, so none is over the budget.
    server = Server("--threads", "1")
    failed = prompt_readers(server, 600, 5)
    check("600 clients reading each of their 5 pages at once: every page served, no connection closed",
          not failed, f"{len(failed)} failed, the first: {failed[:1]}")
    server.stop()

    # Connections one at a time, each while both loops wait: each loop takes its share.
    server = Server("--threads", "2")
    held = []
    for _ in range(8):
        held.append(server.connect())
        time.sleep(0.05)
    time.sleep(0.2)
    counts = sorted(n - 2 for n in server.loops())  # each loop also watches the listening socket and its wake-up
    check("8 connections one after another are spread over 2 loops (at least 3 on each)",
          len(counts) == 2 and counts[0] >= 3, f"{counts}")
    for sock in held:
        sock.close()
    server.stop()

    print(f"{failures} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
