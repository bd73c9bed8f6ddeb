"""The services of the simulated device, one module each.

A module defines SERVICE = Service(...) and registers its operations with
@SERVICE.operation("Name").  Add the module's name to MODULES below.
"""
import importlib


class Fault(Exception):
    """Raised by an operation: the device answers HTTP 500 with a SOAP fault.

    code is the fault kind ("Client", "Server", ...), subcode the device's own
    reason ("NotFound", "InvalidMessage", ...), reason a text for people.
    """

    def __init__(self, code, subcode, reason):
        super().__init__(reason)
        self.code = code
        self.subcode = subcode
        self.reason = reason


class Service:
    """One service of the device.

    name: the service's part of the path, e.g. "ServiceState" or
      "CustomerEngineer/ChainLink";
    namespace_path: appended to the namespace base, e.g.
      "/2003/12/vxm/management/state";
    prefix: the prefix of the answer's elements;
    anonymous: whether the Anonymous/ path serves it without credentials;
    defaults: the service's part of the store after a reset (store[name]).
    """

    def __init__(self, name, namespace_path, prefix, anonymous=True, defaults=None):
        self.name = name
        self.namespace_path = namespace_path
        self.prefix = prefix
        self.anonymous = anonymous
        self.defaults = defaults or {}
        self.operations = {}

    def operation(self, name):
        """Registers fn(call) -> XML text of the answer's content (or None)."""
        def register(fn):
            self.operations[name] = fn
            return fn
        return register


MODULES = ["state", "account", "relation", "addressbook", "mailbox", "chainlink", "systemdata", "jobtemplate", "jobtemplateowner", "job", "joblog", "jobtemplateexec", "statusconfig", "user", "userinfo", "key", "keylocal"]

SERVICES = {}
for _module in MODULES:
    _service = importlib.import_module(f"{__name__}.{_module}").SERVICE
    SERVICES[_service.name] = _service
