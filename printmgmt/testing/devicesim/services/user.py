"""Users: ID, display name, card ID, index, password and roles.

store["User"]:
  "users": [{"id": text, "name": text, "card": text, "index": text,
    "password": text or None, "encrypted": an EncryptedData element as text or
    None, "roles": [text] or None}], kept in ID order.
  "received": per AddUser/SetUser request the User elements' child names in
    order, with the namespace of each Role ({uri}Role).

AddUser adds (or replaces) each User and answers it; a User without UserID
gets an item fault.  SetUser changes the user of its UserID (NewUserID renames
it); an unknown ID gets an item fault.  DeleteUser removes the users named by
UserID or Index and answers their IDs.  GetUser answers the users named by
UserID children, or those of a UserIDScope or IndexScope ("from" inclusive, in
ID or numeric index order, up to "to", at most "count"), or every user; only
the fields its Respond names (all without one); Context is echoed.
"""
from . import Service
from .jobtemplate import escape, item_fault, local

SERVICE = Service("User", "/2003/12/vxm/management/user", "usr",
                  defaults={"users": [], "received": []})
ROLE_PATH = "/2007/02/vxm/management/user"


def index_order(user):
    try:
        return (0, int(user.get("index") or ""))
    except ValueError:
        return (1, user.get("index") or "")


def answer_user(call, user, fields=None):
    role_ns = call.device.namespace_base + ROLE_PATH
    parts = []
    for name, key in (("UserID", "id"), ("DisplayName", "name"), ("CardID", "card"), ("Index", "index")):
        if (fields is None or name in fields) and user.get(key) is not None:
            parts.append(f"<usr:{name}>{escape(user[key])}</usr:{name}>")
    if (fields is None or "EncryptedPassword" in fields) and user.get("encrypted"):
        parts.append(f"<usr:EncryptedPassword>{user['encrypted']}</usr:EncryptedPassword>")
    if (fields is None or "Roles" in fields) and user.get("roles") is not None:
        roles = "".join(f"<usr2:Role>{escape(r)}</usr2:Role>" for r in user["roles"])
        parts.append(f'<usr:Roles xmlns:usr2="{escape(role_ns)}">{roles}</usr:Roles>')
    return "<usr:User>" + "".join(parts) + "</usr:User>"


def read_user(call, element):
    role_ns = call.device.namespace_base + ROLE_PATH
    user = {}
    names = []
    for child in element:
        name = local(child.tag)
        names.append(name)
        if name == "UserID":
            user["id"] = child.text or ""
        elif name == "DisplayName":
            user["name"] = child.text or ""
        elif name == "CardID":
            user["card"] = child.text or ""
        elif name == "Index":
            user["index"] = child.text or ""
        elif name == "Password":
            user["password"] = child.text or ""
        elif name == "EncryptedPassword":
            import xml.etree.ElementTree as ET
            user["encrypted"] = "".join(ET.tostring(e, encoding="unicode") for e in child)
        elif name == "NewUserID":
            user["new_id"] = child.text or ""
        elif name == "Roles":
            user["roles"] = [r.text or "" for r in child if r.tag == "{%s}Role" % role_ns]
            names.extend(r.tag for r in child)
    call.store["received"].append(names)
    return user


def find(users, key, value):
    for u in users:
        if u.get(key) == value:
            return u
    return None


@SERVICE.operation("AddUser")
def add_user(call):
    users = call.store["users"]
    out = []
    for element in call.element:
        if local(element.tag) != "User":
            continue
        user = read_user(call, element)
        user.pop("new_id", None)
        if "id" not in user:
            out.append(item_fault(call.device, None, "NoUserID", "a user without an ID"))
            continue
        users[:] = [u for u in users if u["id"] != user["id"]]
        users.append(user)
        out.append(answer_user(call, user))
    users.sort(key=lambda u: u["id"])
    return "".join(out)


@SERVICE.operation("SetUser")
def set_user(call):
    users = call.store["users"]
    out = []
    for element in call.element:
        if local(element.tag) != "User":
            continue
        change = read_user(call, element)
        user = find(users, "id", change.get("id"))
        if user is None:
            out.append(item_fault(call.device, change.get("id"), "NotFound", "no such user"))
            continue
        new_id = change.pop("new_id", None)
        user.update(change)
        if new_id is not None:
            user["id"] = new_id
        out.append(answer_user(call, user))
    users.sort(key=lambda u: u["id"])
    return "".join(out)


@SERVICE.operation("DeleteUser")
def delete_user(call):
    users = call.store["users"]
    out = []
    for element in call.element:
        if local(element.tag) != "User":
            continue
        ref = {local(c.tag): c.text or "" for c in element}
        user = find(users, "id", ref["UserID"]) if "UserID" in ref else find(users, "index", ref.get("Index"))
        if user is None:
            out.append(item_fault(call.device, ref.get("UserID"), "NotFound", "no such user"))
            continue
        users.remove(user)
        out.append(f"<usr:UserID>{escape(user['id'])}</usr:UserID>")
    return "".join(out)


@SERVICE.operation("GetUser")
def get_user(call):
    users = call.store["users"]
    respond = call.child("Respond")
    fields = None if respond is None else {local(e.tag) for e in respond}
    ids = [e.text or "" for e in call.element if local(e.tag) == "UserID"]
    chosen = list(users)
    if ids:
        chosen = [u for u in users if u["id"] in ids]
    for scope_name, key, order in (("UserIDScope", "id", lambda u: u["id"]), ("IndexScope", "index", index_order)):
        scope = call.child(scope_name)
        if scope is None:
            continue
        ordered = sorted((u for u in users if u.get(key) is not None), key=order)
        start, end = scope.get("from"), scope.get("to")
        probe = (lambda v: order({key: v})) if key == "index" else (lambda v: v)
        chosen = [u for u in ordered if (start is None or order(u) >= probe(start)) and
                  (end is None or order(u) <= probe(end))]
        if scope.get("count") is not None:
            chosen = chosen[:int(scope.get("count"))]
    out = "".join(answer_user(call, u, fields) for u in chosen)
    context = call.child("Context")
    if context is not None:
        out += f"<usr:Context>{escape(context.text or '')}</usr:Context>"
    return out
