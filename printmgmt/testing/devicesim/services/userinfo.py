"""User information: what SetUserInformation stored, answered by
GetUserInformation.

store["UserInformation"]:
  "users": [{"key": text, "special": bool, "xml": a UserInformation element as
    text}] in key order.  SetUserInformation replaces the entry of each key it
    gets (adding new keys) and answers every stored UserInformation it got;
    a UserInformation without a key is answered with an item fault.
  "omit_key": true answers records without their UserID (default false).
  "requests": per GetUserInformation the ids, scope (from, to, count; None
    for an absent attribute) and Respond child names asked for.

GetUserInformation answers the users named by UserID or SpecialUserID
children, or those of a Scope: from (inclusive) on in key order, up to to
(inclusive), at most count; with neither, every user.  The answer carries
the request's Context.
"""
import xml.etree.ElementTree as ET

from . import Service
from .jobtemplate import escape, item_fault, local

SERVICE = Service("UserInformation", "/2003/12/vxm/management/user/information", "usi",
                  defaults={"users": [], "omit_key": False, "requests": []})


def stored_key(element):
    for child in element:
        if local(child.tag) in ("UserID", "SpecialUserID"):
            return child.text or "", local(child.tag) == "SpecialUserID"
    return None, False


def answer(call, user):
    if not call.store["omit_key"]:
        return user["xml"]
    element = ET.fromstring(user["xml"])
    for child in list(element):
        if local(child.tag) == "UserID":
            element.remove(child)
    return ET.tostring(element, encoding="unicode")


@SERVICE.operation("GetUserInformation")
def get_user_information(call):
    users = call.store["users"]
    ids = [e.text or "" for e in call.element if local(e.tag) == "UserID"]
    special = [e.text or "" for e in call.element if local(e.tag) == "SpecialUserID"]
    scope = call.child("Scope")
    respond = call.child("Respond")
    call.store["requests"].append({
        "ids": ids, "special": special,
        "scope": None if scope is None else [scope.get("from"), scope.get("to"), scope.get("count")],
        "respond": [] if respond is None else [local(e.tag) for e in respond]})
    chosen = []
    if ids or special:
        chosen = [u for u in users if (u["key"] in special if u["special"] else u["key"] in ids)]
    elif scope is not None:
        plain = [u for u in users if not u["special"]]
        start, end = scope.get("from"), scope.get("to")
        chosen = [u for u in plain if (start is None or u["key"] >= start) and (end is None or u["key"] <= end)]
        if scope.get("count") is not None:
            chosen = chosen[:int(scope.get("count"))]
    else:
        chosen = list(users)
    out = "".join(answer(call, u) for u in chosen)
    context = call.child("Context")
    if context is not None:
        out += f"<usi:Context>{escape(context.text or '')}</usi:Context>"
    return out


@SERVICE.operation("SetUserInformation")
def set_user_information(call):
    users = call.store["users"]
    out = []
    for element in call.element:
        if local(element.tag) != "UserInformation":
            continue
        key, special = stored_key(element)
        if key is None:
            out.append(item_fault(call.device, None, "NoKey", "a user without a key"))
            continue
        text = ET.tostring(element, encoding="unicode")
        users[:] = [u for u in users if not (u["key"] == key and u["special"] == special)]
        users.append({"key": key, "special": special, "xml": text})
        out.append(text)
    users.sort(key=lambda u: u["key"])
    return "".join(out)
