#!/usr/bin/env python3
"""A device's SOAP management service for tests: one stateful simulator.

    devicesim.py [--host H] --port P --control C [--namespace-base URI] [--no-ipv6]

Serves POST /vxm/Management/[Anonymous/]<service>[/Encryption] on H:P
(127.0.0.1 unless given) and, with 127.0.0.1, [::1]:P from an in-memory store, and a control interface on
127.0.0.1:C through which a test seeds the store, scripts the next answers
and reads every request the device received.  README.md tells the whole
story; the services themselves live in services/, one module each.
"""
import argparse
import base64
import copy
import http.server
import json
import os
import socket
import struct
import sys
import threading
import time
import traceback
import urllib.parse
import xml.etree.ElementTree as ET

# The services are read from the source tree, which stays free of caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from services import SERVICES, Fault  # noqa: E402

SOAP11 = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
PREFIX = "/vxm/Management/"
REALM = "device"


def escape(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def envelope11(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            f'<soapEnv:Envelope xmlns:soapEnv="{SOAP11}"><soapEnv:Body>{body}'
            '</soapEnv:Body></soapEnv:Envelope>')


def fault_body(fault):
    """The XML text of an answer that carries a fault, and its content type.

    fault: version "1.1" (default) or "1.2", code, subcode, reason, detail
    (XML put inside the detail element as it is) and envelope "1.1" (default)
    or "1.2".  A version 1.2 fault in a 1.1 envelope carries the 1.2 Code,
    Subcode and Reason inside its detail element, as the devices send them.
    """
    version = str(fault.get("version", "1.1"))
    code = fault.get("code", "Server")
    subcode = fault.get("subcode", "")
    reason = fault.get("reason", "")
    detail = fault.get("detail", "")
    if str(fault.get("envelope", "1.1")) == "1.2":
        sub = (f'<env:Subcode><env:Value>{escape(subcode)}</env:Value></env:Subcode>' if subcode else "")
        text = ('<?xml version="1.0" encoding="UTF-8"?>'
                f'<env:Envelope xmlns:env="{SOAP12}"><env:Body><env:Fault>'
                f'<env:Code><env:Value>env:{escape(code)}</env:Value>{sub}</env:Code>'
                f'<env:Reason><env:Text xml:lang="en">{escape(reason)}</env:Text></env:Reason>'
                + (f'<env:Detail>{detail}</env:Detail>' if detail else "")
                + '</env:Fault></env:Body></env:Envelope>')
        return text, "application/soap+xml; charset=utf-8"
    if version == "1.2":
        sub = (f'<env:Subcode><env:Value>{escape(subcode)}</env:Value></env:Subcode>' if subcode else "")
        inner = (f'<env:Code xmlns:env="{SOAP12}"><env:Value>env:{escape(code)}</env:Value>{sub}</env:Code>'
                 f'<env:Reason xmlns:env="{SOAP12}"><env:Text xml:lang="en">{escape(reason)}</env:Text>'
                 '</env:Reason>' + detail)
    else:
        inner = detail if detail or not subcode else escape("fault." + subcode)
    detail_element = "" if fault.get("no_detail") else f"<detail>{inner}</detail>"
    body = (f'<soapEnv:Fault><faultcode>soapEnv:{escape(code)}</faultcode>'
            f'<faultstring>{escape(reason)}</faultstring>{detail_element}</soapEnv:Fault>')
    return envelope11(body), "text/xml; charset=utf-8"


def deep_merge(into, values):
    for key, value in values.items():
        if isinstance(value, dict) and isinstance(into.get(key), dict):
            deep_merge(into[key], value)
        else:
            into[key] = copy.deepcopy(value)


class Device:
    """The store, the scripted answers and the record, under one lock."""

    def __init__(self, namespace_base):
        self.lock = threading.Lock()
        self.namespace_base = namespace_base.rstrip("/")
        self.reset()

    def reset(self):
        with self.lock:
            self.store = {"users": {}}
            for service in SERVICES.values():
                self.store[service.name] = copy.deepcopy(service.defaults)
            self.script = []
            self.records = []


class Call:
    """What a service operation sees of one request."""

    def __init__(self, device, service, element, user, encryption):
        self.device = device
        self.element = element
        self.user = user
        self.encryption = encryption
        self.namespace = device.namespace_base + service.namespace_path
        self.store = device.store.setdefault(service.name, {})

    def child(self, name):
        """The request's child element of local name NAME, or None."""
        for e in self.element:
            if e.tag.rsplit("}", 1)[-1] == name:
                return e
        return None

    def text(self, name, default=None):
        e = self.child(name)
        return default if e is None else (e.text or "")


def split_service_path(path):
    """(service name, anonymous, encryption) of a management path, or None."""
    path = urllib.parse.urlsplit(path).path
    if not path.startswith(PREFIX):
        return None
    rest = path[len(PREFIX):]
    anonymous = rest.startswith("Anonymous/")
    if anonymous:
        rest = rest[len("Anonymous/"):]
    encryption = rest.endswith("/Encryption")
    if encryption:
        rest = rest[:-len("/Encryption")]
    return rest, anonymous, encryption


class DeviceHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in two writes; without this the body of the
    # second answer on a kept connection waits for the client's delayed ACK.
    disable_nagle_algorithm = True

    def version_string(self):
        return "devicesim"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    def do_PUT(self):
        self.handle_request()

    def handle_request(self):
        device = self.server.device
        body = self.read_body()
        with device.lock:
            scripted, answer = self.decide(device, body)
            record = {
                "method": self.command, "path": self.path,
                "headers": "".join(f"{k}: {v}\r\n" for k, v in self.headers.items()),
                "body": body, "status": 0 if scripted.get("drop") else answer[0],
            }
            device.records.append(record)
        delay = scripted.get("delay_ms", 0)
        if delay:
            time.sleep(delay / 1000.0)
        if scripted.get("drop"):
            self.close_connection = True
            if scripted.get("drop") == "reset":
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        status, content_type, text, extra = answer
        data = text.encode("utf-8") if isinstance(text, str) else text
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline().strip():
                        pass  # trailer lines
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def decide(self, device, body):
        """The answer to this request: (scripted entry, (status, type, body, headers))."""
        split = split_service_path(self.path)
        service = SERVICES.get(split[0]) if split else None
        if service is None:
            return {}, (404, "text/plain", "no such service", [])
        name, anonymous, encryption = split
        user = None
        if not anonymous or not service.anonymous:
            user = self.authenticated_user(device)
            if user is None:
                return {}, (401, "text/plain", "authentication required",
                            [("WWW-Authenticate", f'Basic realm="{REALM}"')])
        if self.command != "POST":
            return {}, (405, "text/plain", "POST only", [("Allow", "POST")])
        # A request the service would handle takes the next scripted answer.
        if device.script:
            entry = device.script[0]
            entry["times"] = entry.get("times", 1) - 1
            if entry["times"] <= 0:
                device.script.pop(0)
            scripted = {k: v for k, v in entry.items() if k != "times"}
            if scripted.get("drop"):
                return scripted, (0, None, "", [])
            headers = [tuple(h) for h in scripted.get("headers", [])]
            if "fault" in scripted:
                text, content_type = fault_body(scripted["fault"])
                return scripted, (scripted.get("status", 500), content_type, text, headers)
            if "status" in scripted or "body" in scripted:
                return scripted, (scripted.get("status", 200),
                                  scripted.get("content_type", "text/xml; charset=utf-8"),
                                  scripted.get("body", ""), headers)
        else:
            scripted = {}
        return scripted, self.serve(device, service, body, user, encryption)

    def authenticated_user(self, device):
        header = self.headers.get("Authorization", "")
        scheme, _, value = header.partition(" ")
        if scheme.lower() != "basic":
            return None
        try:
            user, sep, password = base64.b64decode(value.strip(), validate=True).decode("utf-8").partition(":")
        except (ValueError, UnicodeDecodeError):
            return None
        users = device.store.get("users", {})
        if not sep or user not in users or str(users[user]) != password:
            return None
        return user

    def serve(self, device, service, body, user, encryption):
        try:
            try:
                root = ET.fromstring(body)
            except ET.ParseError:
                raise Fault("Client", "InvalidMessage", "the request is not XML")
            if root.tag != f"{{{SOAP11}}}Envelope":
                raise Fault("VersionMismatch", "InvalidMessage", "not a SOAP 1.1 envelope")
            body_element = root.find(f"{{{SOAP11}}}Body")
            if body_element is None or len(body_element) == 0:
                raise Fault("Client", "InvalidMessage", "no operation in the body")
            element = body_element[0]
            namespace, _, operation = element.tag[1:].partition("}") if element.tag.startswith("{") \
                else ("", "", element.tag)
            expected = device.namespace_base + service.namespace_path
            if namespace != expected:
                raise Fault("Client", "InvalidMessage", f"operation not in {expected}")
            handler = service.operations.get(operation)
            if handler is None:
                raise Fault("Client", "NotSupported", f"unknown operation {operation}")
            action = self.headers.get("SOAPAction", "").strip().strip('"')
            if action != f"{expected}#{operation}":
                raise Fault("Client", "InvalidMessage", f"SOAPAction {action} does not name {operation}")
            content = handler(Call(device, service, element, user, encryption))
            attributes = ""
            if isinstance(content, tuple):  # (attributes of the response element, content)
                attributes = "".join(f' {k}="{escape(v)}"' for k, v in content[0].items())
                content = content[1]
            prefix = service.prefix
            if device.store.get(service.name, {}).get("drop_response"):
                # A device that answers without the response element.
                return 200, "text/xml; charset=utf-8", envelope11(content or ""), []
            answer = (f'<{prefix}:{operation}Response xmlns:{prefix}="{escape(expected)}"{attributes}>{content or ""}'
                      f'</{prefix}:{operation}Response>')
            return 200, "text/xml; charset=utf-8", envelope11(answer), []
        except Exception as e:  # noqa: BLE001 - a broken service still answers, and says why in its output
            f = e if isinstance(e, Fault) else Fault("Server", "InternalError", f"simulator error: {e!r}")
            if not isinstance(e, Fault):
                traceback.print_exc()
            text, content_type = fault_body({"version": "1.2", "code": f.code, "subcode": "mgt:" + f.subcode,
                                             "reason": f.reason})
            return 500, content_type, text, []


class ControlHandler(http.server.BaseHTTPRequestHandler):
    """The test's side: seed, script, read the record, reset."""
    protocol_version = "HTTP/1.0"
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, status, data=b"", content_type="text/plain"):
        data = data.encode("utf-8") if isinstance(data, str) else data
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def json_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return json.loads(self.rfile.read(length).decode("utf-8") or "{}")

    def do_POST(self):
        device = self.server.device
        try:
            values = self.json_body()
        except ValueError as e:
            return self.answer(400, f"not JSON: {e}")
        if self.path == "/seed":
            if not isinstance(values, dict):
                return self.answer(400, "seed with an object")
            with device.lock:
                deep_merge(device.store, values)
        elif self.path == "/answer":
            if not isinstance(values, dict):
                return self.answer(400, "an answer is an object")
            with device.lock:
                device.script.append(values)
        elif self.path == "/reset":
            device.reset()
        elif self.path == "/requests/clear":
            with device.lock:
                device.records = []
        else:
            return self.answer(404, "unknown control")
        self.answer(200, "ok")

    def do_GET(self):
        device = self.server.device
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if url.path == "/value":
            with device.lock:
                value = device.store
                for key in query.get("key", [""])[0].split("."):
                    if not key:
                        continue
                    if isinstance(value, dict) and key in value:
                        value = value[key]
                    elif isinstance(value, list) and key.isdigit() and int(key) < len(value):
                        value = value[int(key)]
                    else:
                        return self.answer(404, "no such value")
                text = json.dumps(value, sort_keys=True)
            return self.answer(200, text, "application/json")
        if url.path == "/requests":
            # Each record: a line "status method-length path-length
            # headers-length body-length", then those four byte strings.
            out = bytearray()
            with device.lock:
                for r in device.records:
                    parts = [r["method"].encode(), r["path"].encode(), r["headers"].encode(), r["body"]]
                    out += (" ".join([str(r["status"])] + [str(len(p)) for p in parts]) + "\n").encode()
                    for p in parts:
                        out += p
            return self.answer(200, bytes(out), "application/octet-stream")
        if url.path == "/answers":
            with device.lock:
                return self.answer(200, str(len(device.script)))
        self.answer(404, "unknown control")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, device, family=socket.AF_INET):
        self.address_family = family
        self.device = device
        super().__init__(address, handler)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--control", type=int, required=True)
    parser.add_argument("--namespace-base", default="http://www.welby.example")
    parser.add_argument("--no-ipv6", action="store_true")
    args = parser.parse_args()
    device = Device(args.namespace_base)
    servers = [Server((args.host, args.port), DeviceHandler, device)]
    if not args.no_ipv6 and args.host == "127.0.0.1":
        try:
            servers.append(Server(("::1", args.port), DeviceHandler, device, socket.AF_INET6))
        except OSError:
            pass  # no IPv6 loopback on this machine
    # The control port is bound last: once it answers, every listener is up.
    servers.append(Server(("127.0.0.1", args.control), ControlHandler, device))
    for s in servers[1:]:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    servers[0].serve_forever()


if __name__ == "__main__":
    main()
