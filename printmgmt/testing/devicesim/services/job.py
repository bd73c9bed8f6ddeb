"""The jobs of the device: list them, pause, resume and cancel them.

Store (store["Job"]):
  jobs      every job, each {"id": text, "list": "active" | "completed",
            "status": a job-state text ("processing", "paused", ...),
            "user": text, "client_id": text, "name": text,
            "start": text, "complete": text, "fault_reason": text,
            "device": {group name: {field name: text}}}; absent texts are
            not answered
  next_id   the number of the next job ExecuteJobTemplate starts ("job0001", ...)
  operated  every OperateJob item the device carried out, oldest first, as
            {"op": "Pause" | "Resume" | "Cancel", "id": text}

GetJobList honours ListType (absent: both lists), User, JobClientID, JobID,
Scope (from is a job ID, inclusive, in ID order; count), Respond (absent:
every standard field and no device group; present: the standard fields it
names and, per device group it names, the fields named inside), SortKeys
(by the leaf's name: JobID, Status, User, Name, StartTime, CompleteTime,
JobClientID) and ScopeAfterSort (its count).  OperateJob pauses a pending or
processing job, resumes a paused one (processing again), cancels an active
one (completed, "canceledByUser"); it answers an Identifier per job it
changed and a job:Fault (mgt children) for an unknown job or one in the
wrong state.
"""
from . import Service
from .jobtemplate import MGT_PATH, children, escape, first, local

SERVICE = Service("Job", "/2003/12/vxm/management/job", "job",
                  defaults={"jobs": [], "next_id": 1, "operated": []})

DEVICE_PATH = "/2003/12/vxm/management/job/tarnwelby/device"

# Standard fields: element name -> key of the job.
FIELDS = [("JobID", "id"), ("Status", "status"), ("StartTime", "start"), ("CompleteTime", "complete"),
          ("User", "user"), ("Name", "name"), ("FaultReason", "fault_reason")]
SORT_FIELDS = dict(FIELDS, JobClientID="client_id")


def job_info(device, job, fields, groups, prefix="job"):
    """One JobInfo element: FIELDS (element names), GROUPS ({group: [field names]} or None for none)."""
    out = [f"<{prefix}:JobInfo>"]
    for element, key in FIELDS:
        if element in fields and job.get(key) is not None:
            out.append(f"<{prefix}:{element}>{escape(job[key])}</{prefix}:{element}>")
    dev = device.namespace_base + DEVICE_PATH
    for group, wanted in (groups or {}).items():
        values = job.get("device", {}).get(group)
        if values is None:
            continue
        inner = "".join(f"<d:{name}>{escape(values[name])}</d:{name}>" for name in wanted if name in values)
        out.append(f'<d:{group} xmlns:d="{escape(dev)}">{inner}</d:{group}>')
    out.append(f"</{prefix}:JobInfo>")
    return "".join(out)


def all_groups(job):
    return {g: list(v) for g, v in job.get("device", {}).items()}


def job_fault(device, ident, subcode, reason):
    mgt = device.namespace_base + MGT_PATH
    return (f'<job:Fault xmlns:mgt="{escape(mgt)}"><mgt:Identifier>{escape(ident)}</mgt:Identifier>'
            f'<mgt:Code>Client</mgt:Code><mgt:Subcode>mgt:{subcode}</mgt:Subcode>'
            f'<mgt:Reason xml:lang="en">{escape(reason)}</mgt:Reason></job:Fault>')


@SERVICE.operation("GetJobList")
def get_job_list(call):
    element = call.element
    jobs = sorted(call.store.get("jobs", []), key=lambda j: j["id"])
    list_type = call.text("ListType")
    if list_type is not None:
        jobs = [j for j in jobs if j.get("list", "active") == list_type]
    for name, key in (("User", "user"), ("JobClientID", "client_id"), ("JobID", "id")):
        wanted = call.text(name)
        if wanted is not None:
            jobs = [j for j in jobs if j.get(key) == wanted]
    scope = first(element, "Scope")
    if scope is not None:
        start = scope.get("from")
        if start is not None:
            jobs = [j for j in jobs if j["id"] >= start]
        if scope.get("count") is not None:
            jobs = jobs[:max(int(scope.get("count")), 0)]
    keys = first(element, "SortKeys")
    if keys is not None:
        for key in reversed(children(keys)):
            node = key
            while len(node):
                node = node[0]
            field = SORT_FIELDS.get(local(node.tag), local(node.tag))
            jobs = sorted(jobs, key=lambda j: str(j.get(field) or ""), reverse=key.get("order") == "Descending")
        after = first(element, "ScopeAfterSort")
        if after is not None and after.get("count") is not None:
            jobs = jobs[:max(int(after.get("count")), 0)]
    respond = first(element, "Respond")
    if respond is None:
        fields, groups = {f for f, _ in FIELDS}, None
    else:
        std = {f for f, _ in FIELDS}
        fields = {local(c.tag) for c in respond if local(c.tag) in std}
        groups = {local(c.tag): [local(v.tag) for v in c] for c in respond if local(c.tag) not in std}
    return "".join(job_info(call.device, j, fields, groups) for j in jobs)


@SERVICE.operation("OperateJob")
def operate_job(call):
    out = []
    for item in children(call.element):
        op, ident = local(item.tag), item.text or ""
        found = [j for j in call.store.get("jobs", []) if j["id"] == ident]
        if not found:
            out.append(job_fault(call.device, ident, "NotFound", f"no job {ident}"))
            continue
        job = found[0]
        active = job.get("list", "active") == "active"
        if op == "Pause" and active and job.get("status") in ("pending", "processing"):
            job["status"] = "paused"
        elif op == "Resume" and active and job.get("status") == "paused":
            job["status"] = "processing"
        elif op == "Cancel" and active:
            job["status"] = "canceledByUser"
            job["list"] = "completed"
        else:
            out.append(job_fault(call.device, ident, "InvalidMessage", f"cannot {op} job {ident}"))
            continue
        call.store.setdefault("operated", []).append({"op": op, "id": ident})
        out.append(f"<job:Identifier>{escape(ident)}</job:Identifier>")
    return "".join(out)
