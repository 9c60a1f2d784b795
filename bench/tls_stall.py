#!/usr/bin/env python3
"""Stalled TLS handshakes against sortsmash-server: what they cost it in memory, and what it gives back.

Starts build/apps/sortsmash-server on loopback with a throw-away self-signed certificate, opens
N connections (from 127.0.0.2 on, 50 to an address) that each send a ClientHello and then say
nothing, and prints one JSON line of the server's resident memory: before, while they are held,
and after the server has closed them (its handshake deadline), with what /healthz answered in the
middle and the suites a sample handshake was offered.

  bench/tls_stall.py [--build build] [--connections 19000] [--settle 15]
"""
import argparse
import json
import multiprocessing
import os
import resource
import socket
import ssl
import subprocess
import sys
import tempfile
import time


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def client_hello():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    handshake = context.wrap_bio(incoming, outgoing, server_hostname="localhost")
    try:
        handshake.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def stall(args):
    """One worker: its share of the connections, held until told to stop (stdin closes)."""
    port, first, count, hello, ready = args
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    held = []
    for i in range(count):
        n = first + i
        source = f"127.0.{2 + n // 50 // 250}.{2 + n // 50 % 250}"
        s = socket.socket()
        try:
            s.bind((source, 0))
            s.connect(("127.0.0.1", port))
            s.sendall(hello)
            held.append(s)
        except OSError:
            s.close()
    ready.put(len(held))
    time.sleep(3600)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--connections", type=int, default=19000)
    parser.add_argument("--settle", type=float, default=15, help="seconds after the stall for the server to close them")
    a = parser.parse_args()
    work = tempfile.mkdtemp(prefix="sortsmash-tls-stall-")
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "30", "-subj", "/CN=localhost"], check=True, capture_output=True)
    port = free_port()
    server = subprocess.Popen([os.path.join(a.build, "apps", "sortsmash-server"), "--rooms-bind", "127.0.0.1",
                               "--rooms-port", "0", "--http-host", "127.0.0.1", "--http-port", str(port), "--db",
                               os.path.join(work, "server.db"), "--tls-cert", cert, "--tls-key", key],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        context = ssl.create_default_context(cafile=cert)
        for _ in range(200):
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1) as raw:
                    with context.wrap_socket(raw, server_hostname="localhost") as tls:
                        suite = tls.cipher()
                        break
            except OSError:
                time.sleep(0.05)
        time.sleep(1)
        before = rss_kb(server.pid)
        hello = client_hello()
        workers = 2
        ready = multiprocessing.Queue()
        share = a.connections // workers
        procs = [multiprocessing.Process(target=stall, args=((port, w * share, share, hello, ready),))
                 for w in range(workers)]
        for p in procs:
            p.start()
        held = sum(ready.get() for _ in procs)
        time.sleep(1)
        during = rss_kb(server.pid)
        started = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as raw:
                with context.wrap_socket(raw, server_hostname="localhost") as tls:
                    tls.sendall(b"GET /healthz HTTP/1.0\r\n\r\n")
                    health = tls.recv(100).split(b"\r\n")[0].decode()
        except OSError as error:
            health = f"failed: {error}"
        health_ms = round((time.monotonic() - started) * 1000, 1)
        time.sleep(a.settle)
        after_closed = rss_kb(server.pid)
        for p in procs:
            p.terminate()
        for p in procs:
            p.join()
        time.sleep(2)
        after = rss_kb(server.pid)
        print(json.dumps({"connections": a.connections, "held": held, "suite": suite[0], "protocol": suite[1],
                          "rss_before_mb": round(before / 1024, 1), "rss_stalled_mb": round(during / 1024, 1),
                          "rss_after_deadline_mb": round(after_closed / 1024, 1),
                          "rss_after_clients_gone_mb": round(after / 1024, 1),
                          "healthz_while_stalled": health, "healthz_ms": health_ms}))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
