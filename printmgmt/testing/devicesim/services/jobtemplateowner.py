"""Who owns the device's job templates: read and reassign.

The owners live with the templates (store["JobTemplate"]["templates"][i]
["owner"] = {"type": "UserID" | "MailBoxID", "id": text}); this service has
no store of its own.  GetJobTemplateOwner honours Identifier, Scope (from an
identifier, inclusive; count), Context (answered with the last identifier
answered), and the JobTemplate store's switches "ignores_from" and
"deletes_last_answered".  SetJobTemplateOwner answers each entry it changed,
and a per-item mgt:Fault for an unknown identifier.
"""
from . import Service
from .jobtemplate import children, escape, first, item_fault, local, window, after_answer

SERVICE = Service("JobTemplateOwner", "/2003/12/vxm/management/jobTemplate/owner", "jto")


def templates_of(call):
    return call.device.store.setdefault("JobTemplate", {}).setdefault("templates", [])


def answer_owner(template):
    owner = template.get("owner") or {}
    inner = ""
    if owner.get("type"):
        inner = f"<jto:{owner['type']}>{escape(owner.get('id', ''))}</jto:{owner['type']}>"
    return (f"<jto:JobTemplate><jto:Identifier>{escape(template['id'])}</jto:Identifier>"
            f"<jto:Owner>{inner}</jto:Owner></jto:JobTemplate>")


@SERVICE.operation("GetJobTemplateOwner")
def get_job_template_owner(call):
    store = call.device.store.setdefault("JobTemplate", {})
    ident = call.text("Identifier")
    if ident is not None:
        templates = [t for t in templates_of(call) if t["id"] == ident]
    else:
        templates = window(store, call.element)
    out = [answer_owner(t) for t in templates]
    if first(call.element, "Context") is not None:
        out.append(f"<jto:Context>{escape(templates[-1]['id']) if templates else ''}</jto:Context>")
    after_answer(store, templates)
    return "".join(out)


@SERVICE.operation("SetJobTemplateOwner")
def set_job_template_owner(call):
    out = []
    for entry in children(call.element, "JobTemplate"):
        ident_element = first(entry, "Identifier")
        ident = (ident_element.text or "") if ident_element is not None else ""
        found = [t for t in templates_of(call) if t["id"] == ident]
        if not found:
            out.append(item_fault(call.device, ident, "NotFound", f"no template {ident}"))
            continue
        owner = first(entry, "Owner")
        inner = children(owner) if owner is not None else []
        found[0]["owner"] = {"type": local(inner[0].tag), "id": inner[0].text or ""} if inner else {}
        out.append(answer_owner(found[0]))
    return "".join(out)
