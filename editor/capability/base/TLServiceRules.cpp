// Default availability rules of the service flow.  Each rule checks its
// conditions in order; the first that applies decides.  Kinds outside the
// known range fall through to the last answer.
#include "tldevbase.h"

namespace {

// The start node, a scan or one of the three box kinds.
bool IsStartOrBox(int kind) { return kind >= TLE_ITEM_START && kind <= TLE_ITEM_BOX_OUT; }

bool IsPlacement(int op) { return op == TLE_OP_APPEND || op == TLE_OP_DROP; }

// Self rule of scan and box items: they stay where they are; only paste after
// them, delete and reset are allowed.
int FixedItemSelfRule(int op) {
  return (op == TLE_OP_PASTE || op == TLE_OP_DELETE || op == TLE_OP_RESET) ? 1 : 0;
}

// Self rule of the output services: they cannot move up past the start or a
// scan or box item.
int OutputSelfRule(int op, int parent) {
  return (op == TLE_OP_MOVE_UP && IsStartOrBox(parent)) ? 0 : 1;
}

// Next-item rule of fax, internet fax and print.
int TerminalNextRule(int op, int first, int other) {
  if (first == TLE_ITEM_START || first == TLE_ITEM_SCAN) return 0;
  if (IsPlacement(op) && IsStartOrBox(other)) return 0;
  return 1;
}

// Next-item rule of file transfer, mail and external service.
int ForwardingNextRule(int op, int first, int other) {
  if (first == TLE_ITEM_START) return 0;
  if (first == TLE_ITEM_SCAN &&
      (IsStartOrBox(other) || other == TLE_ITEM_FAX || other == TLE_ITEM_IFAX ||
       other == TLE_ITEM_PRINT)) {
    return 0;
  }
  if (first == TLE_ITEM_BOX_IN && IsStartOrBox(other)) return 0;
  if (op == TLE_OP_DROP && IsStartOrBox(other)) return 0;
  return 1;
}

}  // namespace

// The special members are defined here so that they are exported and a
// plug-in can derive across the library boundary.
#define TLDEV_DEFINE_SERVICE_MEMBERS(Class)                   \
  Class::Class() = default;                                   \
  Class::Class(const Class&) = default;                       \
  Class::~Class() = default;                                  \
  Class& Class::operator=(const Class&) = default;

TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceScan)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceBox)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceFax)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceIFax)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceFileTransfer)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServicePrint)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceMail)
TLDEV_DEFINE_SERVICE_MEMBERS(TLServiceExternalService)

#undef TLDEV_DEFINE_SERVICE_MEMBERS

// Scan: nothing but output services and boxes may follow a scan.
int TLServiceScan::IsAvailable(int op, TLE_item_t, TLE_item_t other) {
  if (IsPlacement(op) &&
      (other == TLE_ITEM_START || other == TLE_ITEM_SCAN || other == TLE_ITEM_FAX ||
       other == TLE_ITEM_IFAX || other == TLE_ITEM_PRINT)) {
    return 0;
  }
  return 1;
}
int TLServiceScan::IsAvailable(int op, TLE_item_t) { return FixedItemSelfRule(op); }

int TLServiceBox::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  if (op == TLE_OP_APPEND) {
    if (IsStartOrBox(other)) return 0;
    if (first == TLE_ITEM_SCAN &&
        (other == TLE_ITEM_FAX || other == TLE_ITEM_IFAX || other == TLE_ITEM_PRINT)) {
      return 0;
    }
    return 1;
  }
  if (op == TLE_OP_DROP) return IsStartOrBox(other) ? 0 : 1;
  return 1;
}
int TLServiceBox::IsAvailable(int op, TLE_item_t) { return FixedItemSelfRule(op); }

int TLServiceFax::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return TerminalNextRule(op, first, other);
}
int TLServiceFax::IsAvailable(int op, TLE_item_t parent) { return OutputSelfRule(op, parent); }

int TLServiceIFax::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return TerminalNextRule(op, first, other);
}
int TLServiceIFax::IsAvailable(int op, TLE_item_t parent) { return OutputSelfRule(op, parent); }

int TLServicePrint::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return TerminalNextRule(op, first, other);
}
int TLServicePrint::IsAvailable(int op, TLE_item_t parent) { return OutputSelfRule(op, parent); }

int TLServiceFileTransfer::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return ForwardingNextRule(op, first, other);
}
int TLServiceFileTransfer::IsAvailable(int op, TLE_item_t parent) {
  return OutputSelfRule(op, parent);
}

int TLServiceMail::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return ForwardingNextRule(op, first, other);
}
int TLServiceMail::IsAvailable(int op, TLE_item_t parent) { return OutputSelfRule(op, parent); }

int TLServiceExternalService::IsAvailable(int op, TLE_item_t first, TLE_item_t other) {
  return ForwardingNextRule(op, first, other);
}
// The external service item can never be cut, pasted after or copied.
int TLServiceExternalService::IsAvailable(int op, TLE_item_t parent) {
  if (op == TLE_OP_CUT || op == TLE_OP_PASTE || op == TLE_OP_COPY) return 0;
  return OutputSelfRule(op, parent);
}
