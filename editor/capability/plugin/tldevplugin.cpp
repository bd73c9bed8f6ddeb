// Per-model capability plug-in.  One source, built once per model family:
// TLDEV_MODEL_Z3340 adds the fax and internet-fax services, their tables and
// a few table values.  The adapter binds the five functions and the
// PLG_<table> / PLG_SIZEOF_<table> data by name.
#include "tldevbase.h"

#include <cstdint>
#include <iterator>

#define TLDEV_PLUGIN_EXPORT __attribute__((visibility("default")))

#ifndef TLDEV_MODEL_Z3340
#define TLDEV_MODEL_Z3340 0
#endif

#include "tldev_plugin_tables.inc"

namespace {

constexpr int kServiceScan = 1;
constexpr int kServiceBox = 2;
constexpr int kServiceBoxOut = 4;
constexpr int kServiceFax = 8;
constexpr int kServiceIFax = 16;
constexpr int kServiceMail = 32;
constexpr int kServicePrint = 64;
constexpr int kServiceFileTransfer = 128;
constexpr int kServiceExternal = 256;

constexpr int kSupportedServices =
    kServiceScan | kServiceBox | kServiceBoxOut | kServiceMail | kServicePrint |
    kServiceFileTransfer | kServiceExternal | (TLDEV_MODEL_Z3340 ? kServiceFax | kServiceIFax : 0);

bool IsStartOrBox(int kind) { return kind >= TLE_ITEM_START && kind <= TLE_ITEM_BOX_OUT; }
bool IsPlacement(int op) { return op == TLE_OP_APPEND || op == TLE_OP_DROP; }

// Unlike the default rules, these models take fax, internet fax and print
// directly after a scan.
class ScanRule : public TLServiceScan {
 public:
  using TLServiceScan::IsAvailable;
  int IsAvailable(int op, TLE_item_t, TLE_item_t other) override {
    return (IsPlacement(op) && (other == TLE_ITEM_START || other == TLE_ITEM_SCAN)) ? 0 : 1;
  }
};

class BoxRule : public TLServiceBox {
 public:
  using TLServiceBox::IsAvailable;
  int IsAvailable(int op, TLE_item_t, TLE_item_t other) override {
    return (IsPlacement(op) && IsStartOrBox(other)) ? 0 : 1;
  }
};

// Print, fax and internet fax may have followers in flows that start with a
// scan; only the start node has no service before it.
int TerminalNextRule(int op, int first, int other) {
  if (first == TLE_ITEM_START) return 0;
  if (IsPlacement(op) && IsStartOrBox(other)) return 0;
  return 1;
}

// File transfer, mail and external service: any service other than the start,
// a scan or a box may follow them.
int ForwardingNextRule(int op, int first, int other) {
  if (first == TLE_ITEM_START) return 0;
  if ((first == TLE_ITEM_SCAN || first == TLE_ITEM_BOX_IN) && IsStartOrBox(other)) return 0;
  if (op == TLE_OP_DROP && IsStartOrBox(other)) return 0;
  return 1;
}

template <typename Base, int (*Next)(int, int, int)>
class OutputRule : public Base {
 public:
  using Base::IsAvailable;
  int IsAvailable(int op, TLE_item_t first, TLE_item_t other) override {
    return Next(op, first, other);
  }
};

// Fax and internet fax keep their items below the scan or box part of a flow.
template <typename Base>
class TransmissionRule : public OutputRule<Base, TerminalNextRule> {
 public:
  using OutputRule<Base, TerminalNextRule>::IsAvailable;
  int IsAvailable(int op, TLE_item_t parent) override {
    return (op == TLE_OP_MOVE_UP && IsStartOrBox(parent)) ? 0 : 1;
  }
};

using PrintRule = OutputRule<TLServicePrint, TerminalNextRule>;
using MailRule = OutputRule<TLServiceMail, ForwardingNextRule>;
using FileTransferRule = OutputRule<TLServiceFileTransfer, ForwardingNextRule>;
using ExternalServiceRule = OutputRule<TLServiceExternalService, ForwardingNextRule>;
using FaxRule = TransmissionRule<TLServiceFax>;
using IFaxRule = TransmissionRule<TLServiceIFax>;

// Builds the rule object for a service kind on the stack, asks it once and
// returns its answer; kinds without a rule in this build answer 0.
template <typename Ask>
int AskRule(int kind, Ask ask) {
  switch (kind) {
    case TLE_ITEM_SCAN: { ScanRule r; return ask(r); }
    case TLE_ITEM_BOX:
    case TLE_ITEM_BOX_IN:
    case TLE_ITEM_BOX_OUT: { BoxRule r; return ask(r); }
#if TLDEV_MODEL_Z3340
    case TLE_ITEM_FAX: { FaxRule r; return ask(r); }
    case TLE_ITEM_IFAX: { IFaxRule r; return ask(r); }
#endif
    case TLE_ITEM_MAIL: { MailRule r; return ask(r); }
    case TLE_ITEM_PRINT: { PrintRule r; return ask(r); }
    case TLE_ITEM_FILE_TRANSFER: { FileTransferRule r; return ask(r); }
    case TLE_ITEM_EXTERNAL_SERVICE: { ExternalServiceRule r; return ask(r); }
    default: return 0;
  }
}

}  // namespace

extern "C" {

TLDEV_PLUGIN_EXPORT int GetSupportedValue(const char* /*device*/) {
  PublishTables();
  return 0;
}

TLDEV_PLUGIN_EXPORT int GetSupportedService(std::intptr_t /*device*/) { return kSupportedServices; }

TLDEV_PLUGIN_EXPORT int IsAvailableAct4SelfItem(int kind, TLE_item_t parent, int op,
                                                const char* /*device*/) {
  return AskRule(kind, [&](auto& rule) { return rule.IsAvailable(op, parent); });
}

TLDEV_PLUGIN_EXPORT int IsAvailableAct4NextItem(TLE_item_t first, int kind, TLE_item_t other,
                                                int op, const char* /*device*/) {
  return AskRule(kind, [&](auto& rule) { return rule.IsAvailable(op, first, other); });
}

TLDEV_PLUGIN_EXPORT int IsSupportedFunc(int request, std::intptr_t /*argument*/) {
  return (request == 1 || request == 3) ? 1 : 0;
}

}  // extern "C"
