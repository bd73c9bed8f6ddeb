"""The mailboxes of the device.

Store (store["MailBox"]):
  boxes            the stored boxes, kept in identifier order, each
                   {"id": text, "name", "owner", "jt": texts, "mode":
                    "None" | "Read" | "Write" | "Always", "auto_delete",
                    "time_limit", "auto_run": bools, "documents": number,
                    "permissions": {"Read": bool, "Write": bool},
                    "password": plain text ("" none), "encrypted": the XML of
                    the EncryptedData element the password came in}
  next_id          the number of the next identifier AddMailBox gives a box
                   sent without one ("mb0001", ...)
  ignores_from     True: a Scope's "from" is not honoured
  omit_identifier  True: boxes are answered without Identifier
  private_key      a PEM file: EncryptedNewPassword is decrypted with xmlsec1
  drop_response    True: answers carry no response element
  deleted          every DeleteMailBox carried out, as {"ids": [...], "forced": bool}

GetMailBox honours a MailBox key (Identifier; its Password must match the
box's) and Scope (from is an identifier, inclusive; count), and answers a
Context "after:<last identifier>" when one was sent; a box answers its
password only as EncryptedPassword, when it came encrypted.  DeleteMailBox
refuses a box holding documents unless Forced is "true", and a wrong
password, with per-item mb:Fault elements.
"""
from . import Service
from .account import context_of, item_fault, window
from .encrypted import decrypt, encrypted_xml
from .jobtemplate import children, escape, first, local

SERVICE = Service("MailBox", "/2003/12/vxm/management/mailbox", "mb",
                  defaults={"boxes": [], "next_id": 1, "ignores_from": False, "deleted": []})

TEXTS = [("Name", "name"), ("Owner", "owner"), ("JobTemplateID", "jt"), ("PasswordMode", "mode")]
FLAGS = [("DocumentAutoDelete", "auto_delete"), ("DocumentTimeLimitDelete", "time_limit"),
         ("JobTemplateAutoRun", "auto_run")]


def fill(store, box, element):
    for child in element:
        name = local(child.tag)
        if name in dict(TEXTS):
            box[dict(TEXTS)[name]] = child.text or ""
        elif name in dict(FLAGS):
            box[dict(FLAGS)[name]] = child.text == "true"
        elif name == "NewPassword":
            box["password"] = child.text or ""
            box.pop("encrypted", None)
        elif name == "EncryptedNewPassword":
            xml = encrypted_xml(child) or ""
            box["encrypted"] = xml
            box["password"] = decrypt(store, xml)


def box_xml(store, box):
    out = ["<mb:MailBox>"]
    if not store.get("omit_identifier"):
        out.append(f"<mb:Identifier>{escape(box['id'])}</mb:Identifier>")
    for element, key in TEXTS:
        if box.get(key) is not None:
            out.append(f"<mb:{element}>{escape(box[key])}</mb:{element}>")
    for element, key in FLAGS:
        if box.get(key) is not None:
            out.append(f"<mb:{element}>{'true' if box[key] else 'false'}</mb:{element}>")
    out.append(f"<mb:NumberOfDocument>{int(box.get('documents', 0))}</mb:NumberOfDocument>")
    perms = box.get("permissions", {"Read": True, "Write": True})
    out.append("<mb:Permissions>" + "".join(f"<mb:{k}>{'true' if v else 'false'}</mb:{k}>" for k, v in perms.items())
               + "</mb:Permissions>")
    if box.get("encrypted"):
        out.append(f"<mb:EncryptedPassword>{box['encrypted']}</mb:EncryptedPassword>")
    out.append("</mb:MailBox>")
    return "".join(out)


def find(store, ident):
    found = [b for b in store.get("boxes", []) if b["id"] == ident]
    return found[0] if found else None


def change(call, adding):
    out = []
    boxes = call.store.setdefault("boxes", [])
    for element in children(call.element, "MailBox"):
        ident = next((c.text or "" for c in element if local(c.tag) == "Identifier"), None)
        box = find(call.store, ident)
        if adding:
            if box is not None:
                out.append(item_fault(call.device, "mb", ident, "InstanceAlreadyExists", f"box {ident} exists"))
                continue
            if ident is None:
                ident = f"mb{call.store.get('next_id', 1):04d}"
                call.store["next_id"] = call.store.get("next_id", 1) + 1
            box = {"id": ident, "password": ""}
            boxes.append(box)
            boxes.sort(key=lambda b: b["id"])
        elif box is None:
            out.append(item_fault(call.device, "mb", ident or "", "NotFound", f"no box {ident}"))
            continue
        fill(call.store, box, element)
        out.append(box_xml(call.store, box))
    return "".join(out)


@SERVICE.operation("AddMailBox")
def add_mailbox(call):
    return change(call, True)


@SERVICE.operation("SetMailBox")
def set_mailbox(call):
    return change(call, False)


@SERVICE.operation("DeleteMailBox")
def delete_mailbox(call):
    out = []
    forced = call.text("Forced") == "true"
    done = []
    for key in children(call.element, "MailBox"):
        ident = next((c.text or "" for c in key if local(c.tag) == "Identifier"), "")
        password = next((c.text or "" for c in key if local(c.tag) == "Password"), "")
        box = find(call.store, ident)
        if box is None or (box.get("password") or "") != password:
            out.append(item_fault(call.device, "mb", ident, "NotFound", f"no box {ident} with that password"))
        elif box.get("documents", 0) and not forced:
            out.append(item_fault(call.device, "mb", ident, "InvalidOperation", f"box {ident} holds documents"))
        else:
            call.store["boxes"].remove(box)
            done.append(ident)
            out.append(f"<mb:Identifier>{escape(ident)}</mb:Identifier>")
    call.store.setdefault("deleted", []).append({"ids": done, "forced": forced})
    return "".join(out)


@SERVICE.operation("GetMailBox")
def get_mailbox(call):
    boxes = sorted(call.store.get("boxes", []), key=lambda b: b["id"])
    key = first(call.element, "MailBox")
    if key is not None:
        ident = next((c.text or "" for c in key if local(c.tag) == "Identifier"), None)
        password = next((c.text or "" for c in key if local(c.tag) == "Password"), "")
        boxes = [b for b in boxes if b["id"] == ident and (b.get("password") or "") == password]
    boxes = window(boxes, lambda b: b["id"], call.element, call.store)
    return "".join(box_xml(call.store, b) for b in boxes) + context_of(call, "mb", boxes[-1]["id"] if boxes else "")
