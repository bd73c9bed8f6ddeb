"""The accounting relations between account IDs and user IDs.

Store (store["AccountingRelation"]):
  pairs          every relation as [account ID, user ID]
  ignores_from   True: a Scope's "from" is not honoured
  drop_response  True: answers carry no response element

A Relation of a request names its key first (AccountID or UserID) and then
the related IDs of the other kind.  AddAccountingRelation adds the pairs;
DeleteAccountingRelation removes them, and answers a RelationFault (with
the key and an acr:Fault) for a key it has no pair of.  A Relation without
key is answered with a RelationKeyFault whose keyType names the missing
kind.  Both answer a Relation per relation done.  GetAccountingRelation
answers the related IDs of its key in ID order, within Scope (from
inclusive, count), and a Context "after:<last ID>" when one was sent.
"""
from . import Service
from .account import context_of, item_fault, window
from .jobtemplate import children, escape, local

SERVICE = Service("AccountingRelation", "/2003/12/vxm/management/account/relation", "acr",
                  defaults={"pairs": [], "ignores_from": False})

OTHER = {"AccountID": "UserID", "UserID": "AccountID"}


def pair(key_kind, key, ident):
    return [key, ident] if key_kind == "AccountID" else [ident, key]


def relation_xml(key_kind, key, ids):
    inner = "".join(f"<acr:{OTHER[key_kind]}>{escape(i)}</acr:{OTHER[key_kind]}>" for i in ids)
    return f"<acr:Relation><acr:{key_kind}>{escape(key)}</acr:{key_kind}>{inner}</acr:Relation>"


def change(call, adding):
    out = []
    pairs = call.store.setdefault("pairs", [])
    for relation in children(call.element, "Relation"):
        parts = list(relation)
        if not parts:
            continue
        key_kind = local(parts[0].tag)
        if key_kind not in OTHER or len({local(p.tag) for p in parts[1:]} - {OTHER[key_kind]}) > 0:
            kind = OTHER.get(local(parts[0].tag), "AccountID")
            out.append(f'<acr:RelationKeyFault keyType="{kind}" xmlns:mgt="{escape(call.device.namespace_base)}'
                       f'/2003/12/vxm/management"><mgt:Code>Client</mgt:Code>'
                       f'<mgt:Subcode>mgt:InvalidMessage</mgt:Subcode>'
                       f'<mgt:Reason xml:lang="en">no {kind}</mgt:Reason></acr:RelationKeyFault>')
            continue
        key = parts[0].text or ""
        ids = [p.text or "" for p in parts[1:]]
        if not adding and not any(pair(key_kind, key, i) in pairs for i in ids):
            out.append(f"<acr:RelationFault><acr:{key_kind}>{escape(key)}</acr:{key_kind}>"
                       + item_fault(call.device, "acr", key, "NotFound", f"no relation of {key}")
                       + "</acr:RelationFault>")
            continue
        for i in ids:
            p = pair(key_kind, key, i)
            if adding and p not in pairs:
                pairs.append(p)
            elif not adding and p in pairs:
                pairs.remove(p)
        out.append(relation_xml(key_kind, key, ids))
    return "".join(out)


@SERVICE.operation("AddAccountingRelation")
def add_relation(call):
    return change(call, True)


@SERVICE.operation("DeleteAccountingRelation")
def delete_relation(call):
    return change(call, False)


@SERVICE.operation("GetAccountingRelation")
def get_relation(call):
    key_kind = "AccountID" if call.child("AccountID") is not None else "UserID"
    key = call.text(key_kind, "")
    mine = 0 if key_kind == "AccountID" else 1
    ids = sorted(p[1 - mine] for p in call.store.get("pairs", []) if p[mine] == key)
    ids = window(ids, lambda i: i, call.element, call.store)
    return relation_xml(key_kind, key, ids) + context_of(call, "acr", ids[-1] if ids else "")
