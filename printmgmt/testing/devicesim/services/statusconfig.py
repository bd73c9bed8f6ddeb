"""The status configuration: objects with typed attributes.

store["StatusConfig"]:
  "objects": [{"name": text, "identifier": text, "wsdl": text,
               "attributes": [{"name": text, "type": text, "value": text}
                              | {"name": ..., "type": ..., "xml": an element as text}]}]
    Names are answered as stored ("cfg:PowerSaveTime"); a request names an
    attribute by the text after its first ":".  An object may also carry
    "class": a text naming the class it is an instance of.  An attribute with "xml" is
    stored encrypted: GetAttribute answers the element inside the Attribute.
  "set_status": the status SetAttribute answers ("completed", "rebootStart",
    "needReboot" or any text), default "completed".
  "received": what SetAttribute got, one entry per Attribute:
    {"object": name, "name": text, "type": text or None, "text": its text,
     "elements": [{namespace}local names of its child elements]}.

GetDescription answers every attribute (name, type) and object (name,
identifier, wsdl) of the objects its Object element names (all without it);
an Object whose name names no object but a class answers the instances of
that class.
GetAttribute answers, per requested object found, the requested attributes
(all when it names none).  SetAttribute stores values of known attributes and
answers every requested object that has a name with the attributes it set.
"""
import xml.etree.ElementTree as ET

from . import Service
from .jobtemplate import children, escape, local

SERVICE = Service("StatusConfig", "/2003/12/vxm/management/statusConfig", "cfg",
                  defaults={"objects": [], "set_status": "completed", "received": []})


def after_colon(text):
    return text.split(":", 1)[1] if ":" in text else text


def find_object(store, name, identifier):
    for o in store["objects"]:
        if (name is not None and o.get("name") == name) or \
           (name is None and identifier is not None and o.get("identifier") == identifier):
            return o
    return None


def object_open(o, names=("name", "identifier", "wsdl")):
    attributes = "".join(f' {k}="{escape(o[k])}"' for k in names if o.get(k) is not None)
    return f"<cfg:Object{attributes}>"


def answer_attribute(a):
    type_text = f' type="{escape(a["type"])}"' if a.get("type") is not None else ""
    content = a["xml"] if "xml" in a else escape(a.get("value", ""))
    return f'<cfg:Attribute name="{escape(a["name"])}"{type_text}>{content}</cfg:Attribute>'


@SERVICE.operation("GetDescription")
def get_description(call):
    wanted = children(call.element, "Object")
    objects = call.store["objects"]
    if wanted:
        o = find_object(call.store, wanted[0].get("name"), wanted[0].get("identifier"))
        objects = [o] if o else []
        if not o and wanted[0].get("name") is not None:
            objects = [x for x in call.store["objects"] if x.get("class") == wanted[0].get("name")]
    attributes = [a for o in objects for a in o.get("attributes", [])]
    out = "<cfg:AttributeList>"
    for a in attributes:
        type_text = f' type="{escape(a["type"])}"' if a.get("type") is not None else ""
        out += f'<cfg:Attribute name="{escape(a["name"])}"{type_text}/>'
    out += "</cfg:AttributeList><cfg:ObjectList>"
    for o in objects:
        out += object_open(o)[:-1] + "/>"
    return out + "</cfg:ObjectList>"


@SERVICE.operation("GetAttribute")
def get_attribute(call):
    out = ""
    for request in children(call.element, "Object"):
        o = find_object(call.store, request.get("name"), request.get("identifier"))
        if o is None:
            continue
        names = [after_colon(a.get("name", "")) for a in children(request, "Attribute")]
        chosen = [a for a in o.get("attributes", []) if not names or after_colon(a["name"]) in names]
        out += object_open(o, ("name", "identifier")) + "".join(answer_attribute(a) for a in chosen)
        out += "</cfg:Object>"
    return out


@SERVICE.operation("SetAttribute")
def set_attribute(call):
    out = ""
    for request in children(call.element, "Object"):
        o = find_object(call.store, request.get("name"), request.get("identifier"))
        answered = ""
        for element in children(request, "Attribute"):
            name = element.get("name", "")
            call.store["received"].append({
                "object": request.get("name"), "name": name, "type": element.get("type"),
                "text": element.text or "", "elements": [e.tag for e in element]})
            stored = None
            if o is not None:
                stored = next((a for a in o.get("attributes", []) if after_colon(a["name"]) == name), None)
            if stored is None:
                continue
            if len(element):
                stored.pop("value", None)
                stored["xml"] = ET.tostring(element[0], encoding="unicode")
            else:
                stored.pop("xml", None)
                stored["value"] = element.text or ""
            answered += answer_attribute(stored)
        if request.get("name") is None:
            continue
        out += object_open({"name": request.get("name"), "identifier": request.get("identifier")}) + answered
        out += "</cfg:Object>"
    return ({"status": call.store.get("set_status", "completed")}, out)
