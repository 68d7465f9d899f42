#!/usr/bin/python3
"""The form's server beside clients that hold it: figures for bench/run.sh.

Usage: web_clients.py WEB_PROGRAM

1. The page's own requests (GET /form and a change, POST /answer, with the
   token) while 40 connections without the token stay idle and 8 send one
   header line every 2 s: the delay of each, median and highest, against
   the target of under 1 s.
2. The server's peak resident memory under a header flood without the
   token (two connections of 4,000,000 headers each, at once), and under a
   chunked body of 200 MiB with the token.
3. A stop (SIGTERM) with an unsaved answer and those 48 connections open:
   the time to the server's exit, and whether the answers were written.
"""

import http.client
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

web = os.path.abspath(sys.argv[1])
folder = tempfile.mkdtemp(prefix="web-clients-")


def start():
    server = subprocess.Popen([web], cwd=folder, stdout=subprocess.PIPE, text=True)
    port, token = re.search(r":(\d+)/\?token=(\w+)", server.stdout.readline()).groups()
    return server, int(port), token


def peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmHWM:\s+(\d+) kB", f.read()).group(1))


def request(port, token, method, path, body=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    headers = {"Host": "127.0.0.1:%d" % port, "Trishear-Options-Token": token}
    if body is not None:
        headers.update({"Origin": "http://127.0.0.1:%d" % port,
                        "Content-Type": "application/json"})
    t0 = time.perf_counter()
    conn.request(method, path, body, headers)
    r = conn.getresponse()
    data = r.read()
    conn.close()
    return time.perf_counter() - t0, r.status, data


def hold(port, stop):
    """40 idle and 8 slow connections, opened again as the server closes them."""
    idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(40)]
    slow = []
    for _ in range(8):
        s = socket.create_connection(("127.0.0.1", port))
        s.sendall(b"GET /form HTTP/1.1\r\n")
        slow.append(s)
    while not stop.wait(2):
        for i, s in enumerate(slow):
            try:
                s.sendall(b"X-Slow: 1\r\n")
            except OSError:
                s.close()
                slow[i] = socket.create_connection(("127.0.0.1", port))
                slow[i].sendall(b"GET /form HTTP/1.1\r\n")
    return idle + slow


server = None
try:
    server, port, token = start()
    print("  1. the page's own requests beside 40 idle and 8 slow clients without the token")
    for name, held in (("alone", False), ("beside them", True)):
        stop = threading.Event()
        box = []
        if held:
            t = threading.Thread(target=lambda: box.append(hold(port, stop)))
            t.start()
            time.sleep(1)
        delays = []
        revision = json.loads(request(port, token, "GET", "/form")[2])["revision"]
        for i in range(20):
            d, status, _ = request(port, token, "GET", "/form")
            assert status == 200, status
            delays.append(d)
            d, status, data = request(port, token, "POST", "/answer", json.dumps(
                {"revision": revision, "key": "save_file", "value": "o%d.txt" % i}))
            assert status == 200, status
            revision = json.loads(data)["revision"]
            delays.append(d)
            time.sleep(0.5)  # over 20 s: past the deadlines that close the held ones
        stop.set()
        if held:
            t.join()
        print("     %-12s median %.1f ms, highest %.1f ms of %d requests (target under 1 s: %s)"
              % (name, statistics.median(delays) * 1e3, max(delays) * 1e3, len(delays),
                 "met" if max(delays) < 1 else "NOT MET"))
        for s in box[0] if box else []:
            s.close()

    print("  2. peak resident memory")
    print("     at rest: %d KiB" % peak_kib(server.pid))

    def flood():
        s = socket.create_connection(("127.0.0.1", port))
        try:
            s.sendall(b"GET /form HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
            line = b"X-Flood: 1\r\n" * 100000
            for _ in range(40):
                s.sendall(line)
        except OSError:
            pass
        s.close()

    floods = [threading.Thread(target=flood) for _ in range(2)]
    for f in floods:
        f.start()
    for f in floods:
        f.join()
    print("     after two floods of 4,000,000 headers at once: %d KiB" % peak_kib(server.pid))
    s = socket.create_connection(("127.0.0.1", port))
    sent = 0
    try:
        s.sendall(b"POST /answer HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nTrishear-Options-Token: %s\r\n"
                  b"Origin: http://127.0.0.1:%d\r\nContent-Type: application/json\r\n"
                  b"Transfer-Encoding: chunked\r\n\r\n" % (port, token.encode(), port))
        piece = b"%x\r\n%s\r\n" % (1 << 20, b" " * (1 << 20))
        for _ in range(200):
            s.sendall(piece)
            sent += 1
    except OSError:
        pass
    s.close()
    print("     after a chunked body of 200 MiB with the token (refused after %d MiB): %d KiB"
          % (sent, peak_kib(server.pid)))

    print("  3. a stop with an unsaved answer and 48 connections open")
    stop = threading.Event()
    box = []
    t = threading.Thread(target=lambda: box.append(hold(port, stop)))
    t.start()
    time.sleep(1)
    t0 = time.perf_counter()
    server.send_signal(signal.SIGTERM)
    out, _ = server.communicate(timeout=60)
    took = time.perf_counter() - t0
    stop.set()
    t.join()
    for s in box[0] if box else []:
        s.close()
    kept = re.search(r"are in (\S+)\. ", out)
    print("     SIGTERM to exit: %.3f s (target under 1 s: %s); answers written: %s"
          % (took, "met" if took < 1 else "NOT MET",
             "yes" if kept and os.path.exists(os.path.join(folder, kept.group(1))) else "NO"))
finally:
    if server is not None and server.poll() is None:
        server.kill()
        server.wait()
    shutil.rmtree(folder)
