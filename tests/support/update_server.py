#!/usr/bin/env python3
"""A loopback HTTPS file server for the self-updater's tests.

It makes a CA and a server certificate with openssl (as the packet server does), writes the CA as
curl-ca-bundle.crt into the working folder, serves the files of its "www" folder on 127.0.0.1
(port 0, printed as "PORT <n>") and ends itself after --lifetime seconds or when its standard
input closes. Every requested path is appended to requests.log. A file that has a "<name>.slow"
file beside it is sent a kilobyte every 100 ms.
"""

import argparse
import http.server
import os
import shutil
import ssl
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from parlo_server import make_certificates  # noqa: E402

LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with LOCK, open("requests.log", "a") as log:
            log.write(self.path + "\n")
        name = os.path.basename(self.path)
        path = os.path.join("www", name)
        if not name or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            if os.path.exists(path + ".slow"):
                for start in range(0, len(data), 1024):
                    self.wfile.write(data[start:start + 1024])
                    self.wfile.flush()
                    time.sleep(0.1)
            else:
                self.wfile.write(data)
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="update-certs-")
    make_certificates(folder)
    with open(os.path.join(folder, "ca.crt")) as ca, open("curl-ca-bundle.crt", "w") as bundle:
        bundle.write(ca.read())
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "good.crt"), os.path.join(folder, "good.key"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs("www", exist_ok=True)

    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
