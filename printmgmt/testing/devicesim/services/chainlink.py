"""The chain-link service: never served without credentials.  Its
operations come with the client's chain-link interface."""
from . import Service

SERVICE = Service("CustomerEngineer/ChainLink", "/2003/12/vxm/management/chainLink", "cl", anonymous=False)
