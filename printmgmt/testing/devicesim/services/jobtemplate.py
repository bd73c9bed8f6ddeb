"""The job templates stored on the device: list, fetch, add, change, delete.

Store (store["JobTemplate"]):
  templates   the stored templates, kept in identifier order, each
              {"id": text, "category": "general" | "readyMade",
               "header": XML text of the template's header element,
               "document": Base64 text of the whole document, or
               "document_size": n for a made-up document of n bytes,
               "digest": text, "read": bool, "write": bool,
               "machines": [sysObjectID, ...] (absent: every machine),
               "fields": {name: text} that filters and sort keys compare,
               "owner": {"type": "UserID" | "MailBoxID", "id": text}}
  next_id     the number of the next identifier AddJobTemplate gives ("jt0001", ...)
  ignores_from         True: a Scope's "from" is not honoured (every window
                       starts at the first template)
  starts_after_from    True: a window starts after the template named by the
                       Scope's "from", not at it
  deletes_last_answered  True: after a GetJobTemplate or GetJobTemplateOwner
                       window of more than one item, its last template is
                       deleted (as if someone removed it meanwhile)
  stored      every template AddJobTemplate or SetJobTemplate accepted, oldest
              first, as {"id", "category", "header", "document", "owner"}

GetJobTemplate honours TargetInterpreters, Identifier, Scope (from is an
identifier, inclusive; count), Category, Context (answered with the last
identifier answered), Respond, Filters (Inclusion and Exclusion on the
leaf's name in "fields", "Identifier" or "Category"; extent Equal or Like),
SortKeys and ScopeAfterSort (its count).  AddJobTemplate refuses an entry
without an Encoded document, SetJobTemplate and DeleteJobTemplate an unknown
identifier, each with a per-item mgt:Fault.
"""
import base64
import xml.etree.ElementTree as ET

from . import Service

SERVICE = Service("JobTemplate", "/2003/12/vxm/management/jobTemplate", "jtm",
                  defaults={"templates": [], "next_id": 1, "ignores_from": False, "starts_after_from": False,
                            "deletes_last_answered": False, "stored": []})

MGT_PATH = "/2003/12/vxm/management"
PARTS = ["Identifier", "DigestValue", "Permissions", "Category", "JobTemplateHeader", "JobTemplate"]


def local(tag):
    return tag.rsplit("}", 1)[-1]


def children(element, name=None):
    return [c for c in element if name is None or local(c.tag) == name]


def first(element, name):
    found = children(element, name)
    return found[0] if found else None


def escape(text):
    return (str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def item_fault(device, identifier, subcode, reason):
    mgt = device.namespace_base + MGT_PATH
    ident = f"<mgt:Identifier>{escape(identifier)}</mgt:Identifier>" if identifier else ""
    return (f'<mgt:Fault xmlns:mgt="{escape(mgt)}">{ident}<mgt:Code>Client</mgt:Code>'
            f'<mgt:Subcode>mgt:{subcode}</mgt:Subcode><mgt:Reason xml:lang="en">{escape(reason)}</mgt:Reason>'
            '</mgt:Fault>')


def window(store, element):
    """The templates a Scope child of ELEMENT selects (all without one)."""
    templates = sorted(store.get("templates", []), key=lambda t: t["id"])
    scope = first(element, "Scope")
    if scope is None:
        return templates
    start = scope.get("from")
    if start is not None and not store.get("ignores_from"):
        if store.get("starts_after_from"):
            templates = [t for t in templates if t["id"] > start]
        else:
            templates = [t for t in templates if t["id"] >= start]
    count = scope.get("count")
    if count is not None:
        templates = templates[:max(int(count), 0)]
    return templates


def after_answer(store, answered):
    """The switch that deletes a window's last template once it was answered."""
    if store.get("deletes_last_answered") and len(answered) > 1:
        last = answered[-1]["id"]
        store["templates"] = [t for t in store["templates"] if t["id"] != last]


def document_of(template):
    if "document_size" in template:
        n = int(template["document_size"])
        made = (f'<jt:Doc id="{template["id"]}">' + "x" * n)[:n]
        return base64.b64encode(made.encode()).decode()
    return template.get("document", "")


def field(template, name):
    if name == "Identifier":
        return template["id"]
    if name == "Category":
        return template.get("category", "general")
    return template.get("fields", {}).get(name)


def leaf_and_values(condition):
    """The leaf element name of a filter condition and its values."""
    node, values = condition, []
    while len(node):
        leaves = children(node)
        if all(len(leaf) == 0 for leaf in leaves):
            return local(leaves[0].tag), [leaf.text or "" for leaf in leaves]
        node = leaves[0]
    return local(node.tag), values


def matches(template, name, values, extent):
    value = field(template, name)
    if value is None:
        return False
    if extent == "Like":
        return any(v in value for v in values)
    return value in values


def apply_filters(templates, filters):
    for condition in children(filters):
        name, values = leaf_and_values(condition)
        extent = condition.get("extent", "Equal")
        keep = local(condition.tag) == "Inclusion"
        templates = [t for t in templates if matches(t, name, values, extent) == keep]
    return templates


def apply_sort(templates, keys):
    for key in reversed(children(keys)):
        node = key
        while len(node):
            node = node[0]
        name = local(node.tag)
        templates = sorted(templates, key=lambda t: field(t, name) or "",
                           reverse=key.get("order") == "Descending")
    return templates


def answer_template(template, parts):
    out = ["<jtm:JobTemplate>"]
    if "Identifier" in parts:
        out.append(f"<jtm:Identifier>{escape(template['id'])}</jtm:Identifier>")
    if "DigestValue" in parts and "digest" in template:
        out.append(f"<jtm:DigestValue>{escape(template['digest'])}</jtm:DigestValue>")
    if "Permissions" in parts:
        read = "true" if template.get("read", True) else "false"
        write = "true" if template.get("write", True) else "false"
        out.append(f"<jtm:Permissions><jtm:Read>{read}</jtm:Read><jtm:Write>{write}</jtm:Write></jtm:Permissions>")
    if "Category" in parts:
        out.append(f"<jtm:Category>{escape(template.get('category', 'general'))}</jtm:Category>")
    if "JobTemplateHeader" in parts:
        out.append(f"<jtm:JobTemplateHeader>{template.get('header', '')}</jtm:JobTemplateHeader>")
    if "JobTemplate" in parts:
        out.append(f"<jtm:JobTemplate><jtm:Encoded>{document_of(template)}</jtm:Encoded></jtm:JobTemplate>")
    out.append("</jtm:JobTemplate>")
    return "".join(out)


@SERVICE.operation("GetJobTemplate")
def get_job_template(call):
    store = call.store
    element = call.element
    ident = call.text("Identifier")
    if ident is not None:
        templates = [t for t in store.get("templates", []) if t["id"] == ident]
    else:
        templates = window(store, element)
    machines = first(element, "TargetInterpreters")
    if machines is not None:
        wanted = {m.text or "" for m in children(machines, "MachineOID")}
        templates = [t for t in templates if "machines" not in t or wanted & set(t["machines"])]
    category = call.text("Category")
    if category is not None:
        templates = [t for t in templates if t.get("category", "general") == category]
    filters = first(element, "Filters")
    if filters is not None:
        templates = apply_filters(templates, filters)
    keys = first(element, "SortKeys")
    if keys is not None:
        templates = apply_sort(templates, keys)
        after = first(element, "ScopeAfterSort")
        if after is not None and after.get("count") is not None:
            templates = templates[:max(int(after.get("count")), 0)]
    respond = first(element, "Respond")
    parts = set(PARTS) if respond is None else {local(c.tag) for c in respond}
    out = [answer_template(t, parts) for t in templates]
    if first(element, "Context") is not None:
        out.append(f"<jtm:Context>{escape(templates[-1]['id']) if templates else ''}</jtm:Context>")
    after_answer(store, templates)
    return "".join(out)


def read_owner(entry):
    owner = first(entry, "Owner")
    if owner is None:
        return None
    inner = children(owner)
    if not inner:
        return {}
    return {"type": local(inner[0].tag), "id": inner[0].text or ""}


def read_entry(entry):
    """What a stored JobTemplate entry of a request carries."""
    header = first(entry, "JobTemplateHeader")
    inner = first(entry, "JobTemplate")
    encoded = first(inner, "Encoded") if inner is not None else None
    return {
        "id": (first(entry, "Identifier").text or "") if first(entry, "Identifier") is not None else None,
        "category": first(entry, "Category").text if first(entry, "Category") is not None else None,
        "header": ET.tostring(header[0], encoding="unicode") if header is not None and len(header) else "",
        "document": (encoded.text or "") if encoded is not None else "",
        "owner": read_owner(entry),
    }


def store_answer(template):
    return (f"<jtm:JobTemplate><jtm:Identifier>{escape(template['id'])}</jtm:Identifier>"
            f"<jtm:JobTemplateHeader>{template.get('header', '')}</jtm:JobTemplateHeader></jtm:JobTemplate>")


@SERVICE.operation("AddJobTemplate")
def add_job_template(call):
    store = call.store
    out = []
    for entry in children(call.element, "JobTemplate"):
        got = read_entry(entry)
        if not got["document"]:
            out.append(item_fault(call.device, None, "InvalidMessage", "no document"))
            continue
        number = store.get("next_id", 1)
        store["next_id"] = number + 1
        template = {"id": f"jt{number:04d}", "category": got["category"] or "general",
                    "header": got["header"], "document": got["document"]}
        if got["owner"]:
            template["owner"] = got["owner"]
        store.setdefault("templates", []).append(template)
        store.setdefault("stored", []).append(dict(got, id=template["id"]))
        out.append(store_answer(template))
    return "".join(out)


@SERVICE.operation("SetJobTemplate")
def set_job_template(call):
    store = call.store
    out = []
    for entry in children(call.element, "JobTemplate"):
        got = read_entry(entry)
        found = [t for t in store.get("templates", []) if t["id"] == got["id"]]
        if not found:
            out.append(item_fault(call.device, got["id"], "NotFound", f"no template {got['id']}"))
            continue
        template = found[0]
        if got["category"]:
            template["category"] = got["category"]
        template["header"] = got["header"]
        if got["document"]:
            template["document"] = got["document"]
            template.pop("document_size", None)
        if got["owner"]:
            template["owner"] = got["owner"]
        store.setdefault("stored", []).append(got)
        out.append(store_answer(template))
    return "".join(out)


@SERVICE.operation("DeleteJobTemplate")
def delete_job_template(call):
    store = call.store
    out = []
    for entry in children(call.element, "Identifier"):
        ident = entry.text or ""
        if any(t["id"] == ident for t in store.get("templates", [])):
            store["templates"] = [t for t in store["templates"] if t["id"] != ident]
            out.append(f"<jtm:Identifier>{escape(ident)}</jtm:Identifier>")
        else:
            out.append(item_fault(call.device, ident, "NotFound", f"no template {ident}"))
    return "".join(out)
