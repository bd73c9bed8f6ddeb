"""The address book of the device.

Store (store["AddressBook"]):
  entries          the stored entries, kept in identifier order, each
                   {"id": text, "type": "fax" | "ifax" | "mail" | "server" | "",
                    "name", "key", "virtual": texts (absent: not answered),
                    "details": [[name, text, {attribute: value}], ...], an
                    Encrypted* detail's text being the XML of its
                    EncryptedData element, "decrypted": {name: plain text}}
  next_id          the number of the next identifier AddAddress gives ("ab0001", ...)
  ignores_from     True: a Scope's "from" is not honoured
  omit_identifier  True: entries are answered without Identifier
  refused          names AddAddress answers with a per-item adrs:Fault
  private_key      a PEM file: Encrypted* details are decrypted with xmlsec1
  drop_response    True: answers carry no response element

GetAddress honours Identifier and Scope (from is an identifier, inclusive;
count), and answers a Context "after:<last identifier>" when one was sent.
SetAddress and DeleteAddress answer a per-item fault for an unknown
identifier.
"""
from . import Service
from .account import context_of, item_fault, window
from .encrypted import decrypt, encrypted_xml
from .jobtemplate import children, escape, local

SERVICE = Service("AddressBook", "/2003/12/vxm/management/addressBook", "adrs",
                  defaults={"entries": [], "next_id": 1, "ignores_from": False, "refused": []})

FIELDS = [("Name", "name"), ("Key", "key"), ("VirtualIdentifier", "virtual")]
CONTAINERS = {"fax": "FAX", "ifax": "iFAX", "mail": "Mail", "server": "Server"}


def fill(store, entry, element):
    """ENTRY's fields from an Address ELEMENT of a request."""
    for child in element:
        name = local(child.tag)
        if name == "AddressType":
            entry["type"] = child.text or ""
        elif name in dict(FIELDS):
            entry[dict(FIELDS)[name]] = child.text or ""
        elif name in CONTAINERS.values():
            entry["details"] = []
            for d in child:
                dname = local(d.tag)
                if dname.startswith("Encrypted"):
                    xml = encrypted_xml(d) or ""
                    entry["details"].append([dname, xml, {}])
                    plain = decrypt(store, xml)
                    if plain is not None:
                        entry.setdefault("decrypted", {})[dname] = plain
                else:
                    entry["details"].append([dname, d.text or "", dict(d.attrib)])


def entry_xml(store, entry):
    out = ["<adrs:Address>"]
    if not store.get("omit_identifier"):
        out.append(f"<adrs:Identifier>{escape(entry['id'])}</adrs:Identifier>")
    if entry.get("type") is not None:
        out.append(f"<adrs:AddressType>{escape(entry['type'])}</adrs:AddressType>")
    for element, key in FIELDS:
        if entry.get(key) is not None:
            out.append(f"<adrs:{element}>{escape(entry[key])}</adrs:{element}>")
    container = CONTAINERS.get(entry.get("type"))
    if container and entry.get("details"):
        out.append(f"<adrs:{container}>")
        for name, text, attrs in entry["details"]:
            attributes = "".join(f' {k}="{escape(v)}"' for k, v in attrs.items())
            body = text if name.startswith("Encrypted") else escape(text)
            out.append(f"<adrs:{name}{attributes}>{body}</adrs:{name}>")
        out.append(f"</adrs:{container}>")
    out.append("</adrs:Address>")
    return "".join(out)


@SERVICE.operation("AddAddress")
def add_address(call):
    out = []
    entries = call.store.setdefault("entries", [])
    for element in children(call.element, "Address"):
        entry = {}
        fill(call.store, entry, element)
        if entry.get("name") in call.store.get("refused", []):
            out.append(item_fault(call.device, "adrs", entry.get("name"), "InvalidOperation", "refused"))
            continue
        entry["id"] = f"ab{call.store.get('next_id', 1):04d}"
        call.store["next_id"] = call.store.get("next_id", 1) + 1
        entries.append(entry)
        entries.sort(key=lambda e: e["id"])
        out.append(entry_xml(call.store, entry))
    return "".join(out)


@SERVICE.operation("SetAddress")
def set_address(call):
    out = []
    for element in children(call.element, "Address"):
        ident = next((c.text or "" for c in element if local(c.tag) == "Identifier"), None)
        found = [e for e in call.store.get("entries", []) if e["id"] == ident]
        if not found:
            out.append(item_fault(call.device, "adrs", ident or "", "NotFound", f"no entry {ident}"))
            continue
        fill(call.store, found[0], element)
        out.append(entry_xml(call.store, found[0]))
    return "".join(out)


@SERVICE.operation("DeleteAddress")
def delete_address(call):
    out = []
    entries = call.store.setdefault("entries", [])
    for element in children(call.element, "Identifier"):
        ident = element.text or ""
        found = [e for e in entries if e["id"] == ident]
        if not found:
            out.append(item_fault(call.device, "adrs", ident, "NotFound", f"no entry {ident}"))
            continue
        entries.remove(found[0])
        out.append(f"<adrs:Identifier>{escape(ident)}</adrs:Identifier>")
    return "".join(out)


@SERVICE.operation("GetAddress")
def get_address(call):
    entries = sorted(call.store.get("entries", []), key=lambda e: e["id"])
    ident = call.text("Identifier")
    if ident is not None:
        entries = [e for e in entries if e["id"] == ident]
    entries = window(entries, lambda e: e["id"], call.element, call.store)
    return ("".join(entry_xml(call.store, e) for e in entries)
            + context_of(call, "adrs", entries[-1]["id"] if entries else ""))
