"""The system-data service: never served without credentials.  Its
operations come with the client's system-data interface."""
from . import Service

SERVICE = Service("SystemData", "/2005/12/vxm/management/systemData", "sdt", anonymous=False)
