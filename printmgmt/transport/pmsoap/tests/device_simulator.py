#!/usr/bin/env python3
"""A management-service endpoint for the SOAP toolkit tests.

Listens on 127.0.0.1:PORT, appends every request (path, headers, body) as
one JSON line to RECORD, and answers by path:
  /ok      200, a SOAP 1.1 response
  /fault   500, a SOAP 1.1 fault
  /soap12  200, a SOAP 1.2 envelope
  /empty   200, no body
  /notxml  200, a body that is not XML
"""
import http.server
import json
import sys

SOAP11 = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"

ANSWERS = {
    "/ok": (200, '<?xml version="1.0" encoding="UTF-8"?>'
                 f'<env:Envelope xmlns:env="{SOAP11}"><env:Body>'
                 '<m:GetStatusResponse xmlns:m="urn:device"><m:Status>idle</m:Status>'
                 '</m:GetStatusResponse></env:Body></env:Envelope>'),
    "/fault": (500, '<?xml version="1.0" encoding="UTF-8"?>'
                    f'<env:Envelope xmlns:env="{SOAP11}"><env:Body><env:Fault>'
                    '<faultcode>env:Server</faultcode><faultstring>device busy</faultstring>'
                    '<d:detail xmlns:d="urn:device"><d:Code>42</d:Code></d:detail>'
                    '</env:Fault></env:Body></env:Envelope>'),
    "/soap12": (200, f'<env:Envelope xmlns:env="{SOAP12}"><env:Body/></env:Envelope>'),
    "/empty": (200, ""),
    "/notxml": (200, "this is not <xml"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        with open(self.server.record, "a", encoding="utf-8") as f:
            f.write(json.dumps({"path": self.path, "headers": dict(self.headers.items()), "body": body}) + "\n")
        status, answer = ANSWERS.get(self.path, (404, ""))
        data = answer.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


def main():
    port, record = int(sys.argv[1]), sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.record = record
    server.serve_forever()


if __name__ == "__main__":
    main()
