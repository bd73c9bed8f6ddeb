"""The service that puts the device to sleep, reboots it and tells whether
its services run.

Store (store["ServiceState"]):
  operating   bool, what IsOperating answers
  state       the last State text that OperateService was given ("running"
              after a reset)
  operations  every OperateService the device accepted, oldest first, as
              {"state": text, "wait_seconds": number}
"""
from . import Fault, Service

SERVICE = Service("ServiceState", "/2003/12/vxm/management/state", "sts",
                  defaults={"operating": True, "state": "running", "operations": []})

# What each State text does to the answer of IsOperating; None leaves it.
STATES = {
    "sleep": None, "wakeup": True, "reboot": True, "pause": False,
    "resume": True, "shutdown": False, "powerOff": False, "powerOn": True,
}


@SERVICE.operation("OperateService")
def operate_service(call):
    wait = call.text("WaitSeconds")
    state = call.text("State")
    try:
        wait_seconds = int(wait)
    except (TypeError, ValueError):
        raise Fault("Client", "InvalidMessage", "WaitSeconds is not a number")
    if state not in STATES:
        raise Fault("Client", "InvalidMessage", f"unknown State {state}")
    call.store.setdefault("operations", []).append({"state": state, "wait_seconds": wait_seconds})
    call.store["state"] = state
    if STATES[state] is not None:
        call.store["operating"] = STATES[state]
    return ""


@SERVICE.operation("IsOperating")
def is_operating(call):
    return f'<sts:Result>{"true" if call.store.get("operating", True) else "false"}</sts:Result>'
