"""Keys: certificates and key pairs added, listed, deleted and assigned to uses.

store["KeyManagement"]:
  "keys": [{"id": text, "type": KeyType text, "format": "PKCS12" | "PKCS7" |
    "X.509", "material": Base64 text as added (answered as the key data),
    "subject", "issuer", "issuer_id", "serial", "not_before", "not_after":
    texts, "status": text, "length": text, "usage": [text],
    "assigned": [text], "imported": bool}], kept in identifier order.
    Seeded keys need only "id"; absent fields are not answered.
  "next_id": the number of the next identifier AddKey gives ("key0001", ...).
  "received": per Key element of AddKey: {"sha256": hex digest of the
    decoded material or None, "format": the formatType or None,
    "password_type": text or None, "password": whether one came,
    "checked": the result of `openssl pkcs12 -info` with the password (PKCS12
    only, else None)}.
  "filters": the Filters element of each GetKey, as XML text, or None.

AddKey reads the material with openssl: a PKCS#12 with its password (checked
with `openssl pkcs12 -info`), a PKCS#7 (DER or PEM, its first certificate) or
an X.509 certificate (DER or PEM); the certificate's subject, issuer, serial
and dates are taken as `openssl x509 -noout -subject -issuer -serial -dates`
prints them.  A Key without material, or with material openssl cannot read,
gets a per-key fault.  GetKey honours KeyType, Identifier, Scope ("from"
inclusive, "to", "count" over identifiers), Respond (every field without
one) and echoes Context.  DeleteKey and AssignKey refuse an unknown
identifier with a per-key fault; AssignKey replaces the assigned uses.
"""
import base64
import hashlib
import os
import subprocess
import tempfile

from . import Service
from .jobtemplate import MGT_PATH, escape, local

SERVICE = Service("KeyManagement", "/2003/12/vxm/management/key", "key",
                  defaults={"keys": [], "next_id": 1, "received": [], "filters": []})

FIELDS = [("Identifier", "id"), ("Issuer", "issuer"), ("IssuerIdentifier", "issuer_id"), ("Subject", "subject"),
          ("SerialNumber", "serial")]


def openssl(*args, data=None, password=None):
    """Runs openssl with ARGS (the password passed through the environment);
    (return code, output text)."""
    env = dict(os.environ)
    if password is not None:
        env["FD_KEY_PASSWORD"] = password
    run = subprocess.run(["openssl", *args], input=data, capture_output=True, env=env, timeout=60)
    return run.returncode, run.stdout


def certificate_fields(pem):
    """The fields of the PEM certificate PEM as openssl prints them; None
    when openssl cannot read it."""
    code, out = openssl("x509", "-noout", "-subject", "-issuer", "-serial", "-dates", data=pem)
    if code != 0:
        return None
    printed = {}
    for line in out.decode("utf-8", "replace").splitlines():
        name, _, value = line.partition("=")
        printed[name.strip()] = value.strip()
    return {"subject": printed.get("subject"), "issuer": printed.get("issuer"), "serial": printed.get("serial"),
            "not_before": printed.get("notBefore"), "not_after": printed.get("notAfter")}


def read_material(material, form, password):
    """(fields, pkcs12 check) of MATERIAL (bytes) in FORM; fields None when
    unreadable."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "material")
        with open(path, "wb") as out:
            out.write(material)
        if form == "PKCS12":
            passin = ["-passin", "env:FD_KEY_PASSWORD"]
            checked, _ = openssl("pkcs12", "-info", "-noout", "-in", path, *passin, password=password or "")
            code, pem = openssl("pkcs12", "-in", path, "-nokeys", "-clcerts", *passin, password=password or "")
            fields = certificate_fields(pem) if code == 0 else None
            return fields, checked == 0
        if form == "PKCS7":
            for inform in ("DER", "PEM"):
                code, pem = openssl("pkcs7", "-inform", inform, "-in", path, "-print_certs")
                if code == 0 and b"BEGIN CERTIFICATE" in pem:
                    return certificate_fields(pem), None
            return None, None
        for inform in ("DER", "PEM"):
            code, pem = openssl("x509", "-inform", inform, "-in", path)
            if code == 0:
                return certificate_fields(pem), None
        return None, None


def answer_key(key, fields=None):
    def wanted(name):
        return fields is None or name in fields

    parts = []
    for name, field in FIELDS:
        if wanted(name) and key.get(field) is not None:
            parts.append(f"<key:{name}>{escape(key[field])}</key:{name}>")
    if wanted("Validity") and (key.get("not_before") or key.get("not_after")):
        attributes = "".join(f' {a}="{escape(key[f])}"' for a, f in (("notBefore", "not_before"),
                                                                     ("notAfter", "not_after")) if key.get(f))
        parts.append(f"<key:Validity{attributes}/>")
    if wanted("Status") and key.get("status") is not None:
        parts.append(f"<key:Status>{escape(key['status'])}</key:Status>")
    if wanted("KeyLength") and key.get("length") is not None:
        parts.append(f"<key:KeyLength>{escape(key['length'])}</key:KeyLength>")
    if wanted("KeyUsage"):
        parts.extend(f"<key:KeyUsage>{escape(u)}</key:KeyUsage>" for u in key.get("usage", []))
    if wanted("Key") and key.get("material") is not None:
        form = f' formatType="{escape(key["format"])}"' if key.get("format") else ""
        parts.append(f"<key:Key{form}>{key['material']}</key:Key>")
    if wanted("AssignedKeyUsage"):
        parts.extend(f"<key:AssignedKeyUsage>{escape(u)}</key:AssignedKeyUsage>" for u in key.get("assigned", []))
    imported = ""
    if "imported" in key:
        imported = ' imported="true"' if key["imported"] else ' imported="false"'
    return f"<key:Key{imported}>" + "".join(parts) + "</key:Key>"


def item_fault(device, identifier, subcode, reason):
    """A per-key Fault: the element in the key namespace, its parts in the
    management namespace."""
    mgt = device.namespace_base + MGT_PATH
    ident = f"<mgt:Identifier>{escape(identifier)}</mgt:Identifier>" if identifier else ""
    return (f'<key:Fault xmlns:mgt="{escape(mgt)}">{ident}<mgt:Code>Client</mgt:Code>'
            f'<mgt:Subcode>mgt:{subcode}</mgt:Subcode><mgt:Reason xml:lang="en">{escape(reason)}</mgt:Reason>'
            '</key:Fault>')


def find(keys, identifier):
    for k in keys:
        if k["id"] == identifier:
            return k
    return None


@SERVICE.operation("AddKey")
def add_key(call):
    store = call.store
    out = []
    for element in call.element:
        if local(element.tag) != "Key":
            continue
        inner = [c for c in element if local(c.tag) == "Key"]
        password = next((c.text or "" for c in element if local(c.tag) == "Password"), None)
        password_type = next((c.text or "" for c in element if local(c.tag) == "PasswordType"), None)
        received = {"sha256": None, "format": None, "password_type": password_type,
                    "password": password is not None, "checked": None}
        store["received"].append(received)
        if not inner:
            out.append(item_fault(call.device, None, "NoKey", "a key without material"))
            continue
        text = "".join((inner[0].text or "").split())
        material = base64.b64decode(text)
        form = inner[0].get("formatType")
        received["sha256"] = hashlib.sha256(material).hexdigest()
        received["format"] = form
        fields, checked = read_material(material, form or "PKCS12", password)
        received["checked"] = checked
        if fields is None:
            out.append(item_fault(call.device, None, "InvalidKey", "the material cannot be read"))
            continue
        key = {"id": "key%04d" % store["next_id"], "type": "ServerCertificate", "format": form or "PKCS12",
               "material": text, "status": "valid", "imported": True, "usage": [], "assigned": []}
        key.update(fields)
        store["next_id"] += 1
        store["keys"].append(key)
        store["keys"].sort(key=lambda k: k["id"])
        out.append("<key:Key>" + "".join(f"<key:{n}>{escape(key[f])}</key:{n}>"
                                         for n, f in (("Identifier", "id"), ("Subject", "subject"),
                                                      ("Issuer", "issuer"))) + "</key:Key>")
    return "".join(out)


@SERVICE.operation("DeleteKey")
def delete_key(call):
    keys = call.store["keys"]
    out = []
    for element in call.element:
        if local(element.tag) != "Identifier":
            continue
        key = find(keys, element.text or "")
        if key is None:
            out.append(item_fault(call.device, element.text, "NotFound", "no such key"))
            continue
        keys.remove(key)
        out.append(f"<key:Identifier>{escape(key['id'])}</key:Identifier>")
    return "".join(out)


@SERVICE.operation("GetKey")
def get_key(call):
    keys = sorted(call.store["keys"], key=lambda k: k["id"])
    respond = call.child("Respond")
    fields = None if respond is None else {local(e.tag) for e in respond}
    filters = call.child("Filters")
    import xml.etree.ElementTree as ET
    call.store["filters"].append(None if filters is None else ET.tostring(filters, encoding="unicode"))
    chosen = keys
    key_type = call.text("KeyType")
    if key_type is not None:
        chosen = [k for k in chosen if k.get("type", "ServerCertificate") == key_type]
    identifier = call.text("Identifier")
    if identifier is not None:
        chosen = [k for k in chosen if k["id"] == identifier]
    scope = call.child("Scope")
    if scope is not None:
        start, end = scope.get("from"), scope.get("to")
        chosen = [k for k in chosen if (start is None or k["id"] >= start) and (end is None or k["id"] <= end)]
        if scope.get("count") is not None:
            chosen = chosen[:int(scope.get("count"))]
    out = "".join(answer_key(k, fields) for k in chosen)
    context = call.child("Context")
    if context is not None:
        out += f"<key:Context>{escape(context.text or '')}</key:Context>"
    return out


@SERVICE.operation("AssignKey")
def assign_key(call):
    keys = call.store["keys"]
    out = []
    for element in call.element:
        if local(element.tag) != "KeyAssign":
            continue
        identifier = next((c.text or "" for c in element if local(c.tag) == "Identifier"), None)
        usage = [c.text or "" for c in element if local(c.tag) == "KeyUsage"]
        key = find(keys, identifier) if identifier is not None else None
        if key is None:
            out.append(item_fault(call.device, identifier, "NotFound", "no such key"))
            continue
        key["assigned"] = usage
        out.append(f"<key:KeyAssign><key:Identifier>{escape(key['id'])}</key:Identifier>" +
                   "".join(f"<key:KeyUsage>{escape(u)}</key:KeyUsage>" for u in usage) + "</key:KeyAssign>")
    return "".join(out)
