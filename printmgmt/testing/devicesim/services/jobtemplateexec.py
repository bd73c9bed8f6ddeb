"""Running a job template at once: ExecuteJobTemplate starts jobs.

Store (store["JobTemplate/Execution"]):
  executed  every accepted request, oldest first, as {"id": the template's
            Identifier or None, "document": its Base64 Encoded text}
  copies    how many jobs one execution starts (1 after a reset)

A request whose template names a stored template (store["JobTemplate"]
["templates"]) by Identifier, or carries an Encoded document, starts
`copies` jobs in store["Job"]["jobs"] ("job0001", ... status "processing",
named after the template, user the authenticated user or "anonymous") and
answers a JobInfo for each; anything else gets a Client/NotFound fault.
"""
from . import Fault, Service
from .job import FIELDS, job_info
from .jobtemplate import first

SERVICE = Service("JobTemplate/Execution", "/2005/12/vxm/management/jobTemplate", "jtm2",
                  defaults={"executed": [], "copies": 1})


@SERVICE.operation("ExecuteJobTemplate")
def execute_job_template(call):
    template = first(call.element, "JobTemplate")
    if template is None:
        raise Fault("Client", "InvalidMessage", "no JobTemplate")
    ident_element = first(template, "Identifier")
    ident = (ident_element.text or "") if ident_element is not None else None
    inner = first(template, "JobTemplate")
    encoded = first(inner, "Encoded") if inner is not None else None
    document = (encoded.text or "") if encoded is not None else ""
    stored = call.device.store.setdefault("JobTemplate", {}).get("templates", [])
    if not document and not any(t["id"] == ident for t in stored):
        raise Fault("Client", "NotFound", f"no template {ident}")
    call.store.setdefault("executed", []).append({"id": ident, "document": document})
    jobs = call.device.store.setdefault("Job", {})
    out = []
    for _ in range(int(call.store.get("copies", 1))):
        number = jobs.get("next_id", 1)
        jobs["next_id"] = number + 1
        job = {"id": f"job{number:04d}", "list": "active", "status": "processing",
               "name": ident or "direct", "user": call.user or "anonymous"}
        jobs.setdefault("jobs", []).append(job)
        out.append(job_info(call.device, job, {f for f, _ in FIELDS}, None, "jtm2"))
    return "".join(out)
