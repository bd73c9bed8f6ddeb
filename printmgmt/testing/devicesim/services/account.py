"""The account IDs of the device's accounting.

Store (store["Account"]):
  ids            the registered account IDs (kept sorted)
  ignores_from   True: a Scope's "from" is not honoured (every window starts
                 at the first ID)
  refused        IDs SetAccountID answers with a per-item mgt:Fault
  drop_response  True: answers carry no response element

GetAccountID honours Scope (from is an ID, inclusive; count) and answers a
Context "after:<last ID answered>" when one was sent.  SetAccountID adds
each ID not refused; DeleteAccountID removes each known ID; both answer an
AccountID per ID done and an acct:Fault (mgt children) per ID not done.
"""
from . import Service
from .jobtemplate import MGT_PATH, children, escape, first

SERVICE = Service("Account", "/2003/12/vxm/management/account", "acct",
                  defaults={"ids": [], "ignores_from": False, "refused": []})


def item_fault(device, prefix, ident, subcode, reason):
    """A per-item fault element of PREFIX with the management children."""
    mgt = device.namespace_base + MGT_PATH
    return (f'<{prefix}:Fault xmlns:mgt="{escape(mgt)}"><mgt:Identifier>{escape(ident)}</mgt:Identifier>'
            f'<mgt:Code>Client</mgt:Code><mgt:Subcode>mgt:{subcode}</mgt:Subcode>'
            f'<mgt:Reason xml:lang="en">{escape(reason)}</mgt:Reason></{prefix}:Fault>')


def window(items, key, element, store):
    """ITEMS (sorted by KEY) within the request's Scope: from inclusive, count."""
    scope = first(element, "Scope")
    if scope is None:
        return items
    start = scope.get("from")
    if start is not None and not store.get("ignores_from"):
        items = [i for i in items if key(i) >= start]
    if scope.get("count") is not None:
        items = items[:max(int(scope.get("count")), 0)]
    return items


def context_of(call, prefix, last):
    """The answered Context when the request sent one."""
    if call.child("Context") is None:
        return ""
    return f"<{prefix}:Context>after:{escape(last)}</{prefix}:Context>"


@SERVICE.operation("GetAccountID")
def get_account_id(call):
    ids = window(sorted(call.store.get("ids", [])), lambda i: i, call.element, call.store)
    out = [f"<acct:AccountID>{escape(i)}</acct:AccountID>" for i in ids]
    out.append(context_of(call, "acct", ids[-1] if ids else ""))
    return "".join(out)


@SERVICE.operation("SetAccountID")
def set_account_id(call):
    out = []
    ids = call.store.setdefault("ids", [])
    for e in children(call.element, "AccountID"):
        ident = e.text or ""
        if ident in call.store.get("refused", []):
            out.append(item_fault(call.device, "acct", ident, "InvalidOperation", f"cannot register {ident}"))
            continue
        if ident not in ids:
            ids.append(ident)
            ids.sort()
        out.append(f"<acct:AccountID>{escape(ident)}</acct:AccountID>")
    return "".join(out)


@SERVICE.operation("DeleteAccountID")
def delete_account_id(call):
    out = []
    ids = call.store.setdefault("ids", [])
    for e in children(call.element, "AccountID"):
        ident = e.text or ""
        if ident not in ids:
            out.append(item_fault(call.device, "acct", ident, "NotFound", f"no account {ident}"))
            continue
        ids.remove(ident)
        out.append(f"<acct:AccountID>{escape(ident)}</acct:AccountID>")
    return "".join(out)
