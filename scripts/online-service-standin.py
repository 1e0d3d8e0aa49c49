#!/usr/bin/env python3
"""A stand-in for Club Log's real-time upload on 127.0.0.1, for the pictures of
the online logbooks (scripts/screenshots): it takes every QSO except those of a
call beginning with F5BAD (refused for good, 400) and those of a call beginning
with W (the service "under maintenance", 500: they stay queued).

    online-service-standin.py PORTFILE   # writes the port it listens on into PORTFILE
"""
import http.server
import re
import sys
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8", "replace"))
        adif = form.get("adif", [""])[0]
        match = re.search(r"<CALL:\d+>([^<\s]*)", adif, re.IGNORECASE)
        call = match.group(1) if match else ""
        if call.startswith("F5BAD"):
            self.answer(400, "Rejected: %s is not a valid callsign" % call)
        elif call.startswith("W"):
            self.answer(500, "<html><body>Down for maintenance</body></html>")
        else:
            self.answer(200, "OK")

    def answer(self, status, text):
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
