"""The system-data service: never served without credentials.

store["SystemData"]:
  "blocks": {data type: [block, ...]}: the Data elements answered, in
    order; a block is the Base64 text as it stands, or {"size": n} for n
    made-up bytes (byte i is i % 251), encoded here.
  "received": [{"type": DataType text, "response_type": ResponseType text}].
An unknown data type is answered with a fault (Client, NotFound).
"""
import base64

from . import Fault, Service
from .jobtemplate import escape

SERVICE = Service("SystemData", "/2005/12/vxm/management/systemData", "sdt", anonymous=False,
                  defaults={"blocks": {}, "received": []})

PATTERN = bytes(i % 251 for i in range(251))


def made_up(size):
    whole, rest = divmod(size, len(PATTERN))
    return PATTERN * whole + PATTERN[:rest]


@SERVICE.operation("GetSystemData")
def get_system_data(call):
    data_type = call.text("DataType", "")
    call.store["received"].append({"type": data_type, "response_type": call.text("ResponseType")})
    blocks = call.store["blocks"].get(data_type)
    if blocks is None:
        raise Fault("Client", "NotFound", f"no system data {data_type}")
    out = []
    for block in blocks:
        text = base64.b64encode(made_up(block["size"])).decode() if isinstance(block, dict) else block
        out.append(f"<sdt:Data>{escape(text)}</sdt:Data>")
    return "".join(out)
