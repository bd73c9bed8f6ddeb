"""The job log of the device: numbered entries, each holding job records.

Store (store["JobLog"]):
  entries   [{"number": n, "jobs": [job as in store["Job"]["jobs"]]}, ...]

GetJobLogInfo answers NumberOfLogs (the count of entries), NewestLogNumber
and OldestLogNumber (the highest and lowest number; both absent without
entries).  GetJobLog answers every standard field and device group of the
jobs of the entry LogNumber names, a Client/NotFound fault for another
number.  The ExternalAccounting header of a request is not looked at (tests
read it from the recorded request).
"""
from . import Fault, Service
from .job import FIELDS, all_groups, job_info

SERVICE = Service("JobLog", "/2003/12/vxm/management/jobLog", "jbl", defaults={"entries": []})


@SERVICE.operation("GetJobLogInfo")
def get_job_log_info(call):
    numbers = [int(e["number"]) for e in call.store.get("entries", [])]
    out = [f"<jbl:NumberOfLogs>{len(numbers)}</jbl:NumberOfLogs>"]
    if numbers:
        out.append(f"<jbl:NewestLogNumber>{max(numbers)}</jbl:NewestLogNumber>")
        out.append(f"<jbl:OldestLogNumber>{min(numbers)}</jbl:OldestLogNumber>")
    return "<jbl:JobLogInfo>" + "".join(out) + "</jbl:JobLogInfo>"


@SERVICE.operation("GetJobLog")
def get_job_log(call):
    number = call.text("LogNumber")
    for entry in call.store.get("entries", []):
        if str(entry["number"]) == number:
            fields = {f for f, _ in FIELDS}
            return "".join(job_info(call.device, j, fields, all_groups(j), "jbl") for j in entry.get("jobs", []))
    raise Fault("Client", "NotFound", f"no log entry {number}")
