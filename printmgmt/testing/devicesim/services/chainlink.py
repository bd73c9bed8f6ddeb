"""The chain-link service: never served without credentials.

store["CustomerEngineer/ChainLink"]:
  "links": [{"id": text, "current": value, "default": value, "minimum": value,
             "maximum": value}] in identifier order; a value is
             {"type": "Integer" | ... | None, "data": Base64 text}; any may be absent.
  "refused": identifiers SetChainLink answers with a per-item fault.
  "types": the ChainLinkType elements of GetChainLink requests, as text.
GetChainLink answers the links its Identifier children name (all found), or
else the Scope window (from an identifier, inclusive; count).  SetChainLink
stores the current value of every known link and answers its Identifier, a
cl:Fault (NotFound, or Refused for a refused one) for the others.
"""
import xml.etree.ElementTree as ET

from . import Service
from .jobtemplate import children, escape, first

SERVICE = Service("CustomerEngineer/ChainLink", "/2003/12/vxm/management/chainLink", "cl", anonymous=False,
                  defaults={"links": [], "refused": [], "types": []})

VALUES = [("current", "CurrentValue"), ("default", "DefaultValue"), ("minimum", "MinimumValue"),
          ("maximum", "MaximumValue")]
MGT_PATH = "/2003/12/vxm/management"


def answer_link(link):
    out = f"<cl:ChainLink><cl:Identifier>{escape(link['id'])}</cl:Identifier>"
    for key, element in VALUES:
        value = link.get(key)
        if value is None:
            continue
        type_text = f' type="{escape(value["type"])}"' if value.get("type") else ""
        out += f"<cl:{element}{type_text}>{escape(value.get('data', ''))}</cl:{element}>"
    return out + "</cl:ChainLink>"


def link_fault(call, identifier, subcode):
    mgt = call.device.namespace_base + MGT_PATH
    return (f'<cl:Fault xmlns:mgt="{escape(mgt)}"><mgt:Identifier>{escape(identifier)}</mgt:Identifier>'
            f'<mgt:Code>Client</mgt:Code><mgt:Subcode>mgt:{subcode}</mgt:Subcode>'
            f'<mgt:Reason xml:lang="en">{subcode} {escape(identifier)}</mgt:Reason></cl:Fault>')


@SERVICE.operation("GetChainLink")
def get_chain_link(call):
    links = sorted(call.store["links"], key=lambda link: link["id"])
    kind = first(call.element, "ChainLinkType")
    if kind is not None:
        call.store["types"].append(ET.tostring(kind, encoding="unicode"))
    wanted = [e.text or "" for e in children(call.element, "Identifier")]
    if wanted:
        links = [link for link in links if link["id"] in wanted]
    else:
        scope = first(call.element, "Scope")
        if scope is not None:
            if scope.get("from") is not None:
                links = [link for link in links if link["id"] >= scope.get("from")]
            if scope.get("count") is not None:
                links = links[:max(int(scope.get("count")), 0)]
    return "".join(answer_link(link) for link in links)


@SERVICE.operation("SetChainLink")
def set_chain_link(call):
    out = []
    for entry in children(call.element, "ChainLink"):
        ident_element = first(entry, "Identifier")
        ident = (ident_element.text or "") if ident_element is not None else ""
        found = [link for link in call.store["links"] if link["id"] == ident]
        if not found or ident in call.store["refused"]:
            out.append(link_fault(call, ident, "NotFound" if not found else "Refused"))
            continue
        value = first(entry, "CurrentValue")
        if value is not None:
            found[0]["current"] = {"type": value.get("type"), "data": value.text or ""}
        out.append(f"<cl:Identifier>{escape(ident)}</cl:Identifier>")
    return "".join(out)
