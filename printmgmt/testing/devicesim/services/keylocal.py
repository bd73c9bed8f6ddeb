"""Keys the device generates itself.

store["KeyManagementLocal"]:
  "generated": per Generate: {"length": the KeyLength asked for or None,
    "bits": the length made, "subject": text, "issuer": text}.
  "answers": how many generated keys a Generate answers (1 unless seeded).

Generate makes a self-signed key pair with `openssl req -x509 -newkey` of
the asked length (2048 bits without a Request) and answers its Identifier,
Subject and Issuer as `openssl x509 -noout -subject -issuer` prints them.
"""
import os
import tempfile

from . import Service
from .jobtemplate import escape, local
from .key import openssl

SERVICE = Service("KeyManagementLocal", "/2003/12/vxm/management/key/local", "lkey",
                  defaults={"generated": [], "answers": 1})


@SERVICE.operation("Generate")
def generate(call):
    store = call.store
    request = call.child("Request")
    asked = None
    if request is not None:
        asked = next((c.text or "" for c in request if local(c.tag) == "KeyLength"), None)
    bits = int(asked) if asked else 2048
    out = []
    for _ in range(store["answers"]):
        number = len(store["generated"]) + 1
        with tempfile.TemporaryDirectory() as folder:
            key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
            code, _ = openssl("req", "-x509", "-newkey", f"rsa:{bits}", "-nodes", "-keyout", key, "-out", cert,
                              "-days", "1", "-subj", f"/CN=generated {number}/O=device")
            if code != 0:
                raise RuntimeError("openssl req failed")
            code, printed = openssl("x509", "-in", cert, "-noout", "-subject", "-issuer")
        fields = dict(line.partition("=")[::2] for line in printed.decode().splitlines())
        entry = {"length": asked, "bits": bits, "subject": fields["subject"].strip(),
                 "issuer": fields["issuer"].strip()}
        store["generated"].append(entry)
        out.append(f"<lkey:Key><lkey:Identifier>gen{number:04d}</lkey:Identifier>"
                   f"<lkey:Subject>{escape(entry['subject'])}</lkey:Subject>"
                   f"<lkey:Issuer>{escape(entry['issuer'])}</lkey:Issuer></lkey:Key>")
    return "".join(out)
