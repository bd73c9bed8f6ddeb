// The legacy printer's status: the general status bits, the error list
// with its one error carrying every status value and the tray records, and
// the error object made from a received trap.
#include "CPmdLegacyPrinter.h"
#include "CPmdLegacyPrinterStatus.h"
#include "legacy_support.h"

namespace {

using namespace legacytest;
using S = CPmdLegacyPrinterStatus;

// Calls the static translators directly, so it needs no peer. Each one turns a raw device value
// into status bits, and results from several sources are combined with OR.
TEST(LegacyStatusBits, Translations) {
  EXPECT_EQ(S::get_status_from_qvPSJobProcessor(6) | S::get_status_from_qvIOTStatus(4), 0x101003);
  // Values 0 and 1 add no bits. The other four share 0x181002, to which 12 adds 0x10 and 5 adds
  // 0x40.
  const std::pair<long, long> tray_paper[] = {{0, 0}, {1, 0}, {9, 0x181002}, {12, 0x181012}, {3, 0x181002},
                                              {5, 0x181042}};
  for (const auto& [value, bits] : tray_paper) EXPECT_EQ(S::get_status_from_qvOPSPSJobTrayPaperErrorStatus(value), bits);
  EXPECT_EQ(S::get_status_from_qvOPSPSUIStatusDaughter(2), 0x1000000);
  EXPECT_EQ(S::get_status_from_qvOPSPSUIStatusDaughter(1), 0);
  // The explicit lengths keep the embedded zero bytes, which a plain C string would cut off.
  // Length matters to the translator as well: 00 01 00 gives nothing, while the same number in
  // four bytes, 00 00 01 00, gives 0x501002.
  EXPECT_EQ(S::get_status_from_qvIOTErrorStatus(std::string("\x00\x01\x00", 3)), 0);
  EXPECT_EQ(S::get_status_from_qvIOTErrorStatus(std::string("\x00\x00\x01\x00", 4)), 0x501002);
  EXPECT_EQ(S::get_status_from_qvIOTErrorStatus(std::string("\xF8\x00\x00\x00", 4)), 0);  // bits 27-31
  // Two bits set at once, 9 and 2, with the first byte the most significant; their translations
  // are merged to 0x10101A.
  EXPECT_EQ(S::get_status_from_qvIOTErrorStatus(std::string("\x00\x00\x02\x04", 4)), 0x10100A | 0x12);
}

class LegacyStatus : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    // GTEST_SKIP only returns from the base SetUp, so without this check the code below would use
    // a null agent_.
    if (IsSkipped()) return;
    // Put in place before any status is read. Most values differ from one another, so a getter
    // that reads the wrong object shows up in the tests.
    agent_->put("10043|2|6\n10054|2|4\n10055.1|4x|00000100\n12166|2|1\n12167|2|7\n12168|2|8\n12169|2|9\n"
                "12170|2|10\n12171|2|11\n12175|4x|0102\n12179|4x|03\n12018|2|18\n12020|2|20\n");
    IPmdObject* printer = nullptr;
    // Kept as a member because the printer pointer taken from the list is valid only as long as
    // the list is.
    list_ = std::make_unique<ObjectList>(device_.get(), IPmd::CLASS_SUBDEVICE);
    ASSERT_EQ(list_->objects().size(), 1u);
    printer = list_->objects().front();
    void* p = nullptr;
    ASSERT_EQ(printer->create_interface(NPmdInterfaceId::PRINTER_STATUS, &p), 0);
    status_.reset(static_cast<IPmdPrinterStatus*>(p));
  }
  struct Destroy {
    void operator()(IPmdPrinterStatus* s) const {
      if (s) s->destroy();
    }
  };
  // Declared before status_, so that it is destroyed after it and the printer outlives its status
  // interface.
  std::unique_ptr<ObjectList> list_;
  std::unique_ptr<IPmdPrinterStatus, Destroy> status_;
};

TEST_F(LegacyStatus, GeneralStatusAndTheErrorList) {
  long bits = 0;
  ASSERT_EQ(status_->get_general_status(&bits), 0);
  // 0x101003 from the values 6 and 4, ORed with 0x501002 from the status word 00000100.
  EXPECT_EQ(bits, 0x501003);
  EXPECT_EQ(status_->get_operationpanel_string(nullptr), NPmdResult::NOT_SUPPORTED);

  IPmcPtrList<IPmdPrinterError>* raw = nullptr;
  ASSERT_EQ(status_->create_printer_error_list(&raw, nullptr), 0);
  Own<IPmcPtrList<IPmdPrinterError>> errors(raw);
  auto all = pointers(errors.get());
  ASSERT_EQ(all.size(), 1u);
  long event = 0;
  ASSERT_EQ(all[0]->get_event(&event), 0);
  EXPECT_EQ(event, 0x501003);

  // Obtained from the list's error object and not released here, so it must not be used once
  // errors is reset.
  IPmdLegacyPrinterErrorDetail* detail = nullptr;
  ASSERT_EQ(all[0]->query_interface(NPmdLegacyInterfaceId::PRINTER_ERROR_DETAIL, reinterpret_cast<void**>(&detail)),
            0);
  long value = 0;
  ASSERT_EQ(detail->get_qvPSJobProcessor(&value), 0);
  EXPECT_EQ(value, 6);
  ASSERT_EQ(detail->get_status12171(&value), 0);
  EXPECT_EQ(value, 11);
  EXPECT_EQ(detail->get_trap_status_code(&value), NPmdResult::NOT_READY);  // not from a trap
  EXPECT_EQ(detail->get_qvPSJobProcessor(nullptr), NPmdResult::BAD_ARGUMENT);
  IPmcStringBuffer<char>* bytes = nullptr;
  ASSERT_EQ(detail->get_status12175(&bytes), 0);
  ASSERT_NE(bytes, nullptr);
  EXPECT_TRUE(bytes->equals("\x01\x02", 2));
  bytes->release();

  // The clone is independent and carries the tray records of the walk.
  IPmdPrinterError* copy = nullptr;
  ASSERT_EQ(all[0]->clone(&copy), 0);
  // Releases the originals first, so the reads below can only be answered from the copy's own
  // data.
  errors.reset();
  CPmdLegacyPrinterError* own = nullptr;
  ASSERT_EQ(copy->query_interface(NPmdLegacyInterfaceId::PRINTER_ERROR, reinterpret_cast<void**>(&own)), 0);
  ASSERT_EQ(own->get_status12020(&value), 0);
  EXPECT_EQ(value, 20);
  IPmcPtrList<IPmdLegacyTrayInfo>* trays = nullptr;
  ASSERT_EQ(own->create_input_tray_list(&trays), 0);
  std::vector<std::int32_t> numbers;
  for (IPmdLegacyTrayInfo* t : pointers(trays)) {
    std::int32_t n = 0;
    EXPECT_EQ(t->get_tray_index(&n), 0);
    numbers.push_back(n);
  }
  // The same pointer receives the output list next, so the input list has to be released before it
  // is overwritten.
  trays->release();
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 3, 101}));
  ASSERT_EQ(own->create_output_tray_list(&trays), 0);
  EXPECT_EQ(trays->get_count(), 3);
  trays->release();
  copy->destroy();
}

TEST_F(LegacyStatus, ErrorObjectFromATrap) {
  IPmdPrinterStatusInternal* internal = nullptr;
  ASSERT_EQ(status_->query_interface(NPmdLegacyInterfaceId::PRINTER_STATUS_INTERNAL,
                                     reinterpret_cast<void**>(&internal)),
            0);
  // The codes pass through int32 because an ASN.1 INTEGER of this size is signed: 0xC0010001 is
  // stored as -1073676287. Without a code the stored value is -1 and the event is 2, to which the
  // status word adds 0x20000.
  struct Case {
    long code;  // 0: no 12021
    bool iot;
    long event;
    long stored;
  } cases[] = {
      {static_cast<long>(static_cast<std::int32_t>(0xC0010001u)), false, 0x9000,
       static_cast<long>(static_cast<std::int32_t>(0xC0010001u))},
      {static_cast<long>(static_cast<std::int32_t>(0xC4001000u)), false, 0,
       static_cast<long>(static_cast<std::int32_t>(0xC4001000u))},
      {5, false, 2, 5},
      {0, true, 0x20002, -1},
      {0, false, 2, -1},
  };
  for (const auto& c : cases) {
    long rc = 0;
    Own<IPmaDataAccess> trap(pma_create_data_access(&rc));
    if (c.code != 0) trap->add_write_number(12021, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, c.code);
    if (c.iot) trap->add_write(10055, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "\x00\x00\x01\x00", 4);
    IPmdPrinterError* error = internal->create_error_object_internal(trap.get(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_NE(error, nullptr);
    // Neither starting value is among the expected results, so an output left unwritten fails the
    // comparison.
    long event = -1, stored = 0;
    EXPECT_EQ(error->get_event(&event), 0);
    EXPECT_EQ(event, c.event) << std::hex << c.code;
    IPmdLegacyPrinterErrorDetail* detail = nullptr;
    ASSERT_EQ(error->query_interface(NPmdLegacyInterfaceId::PRINTER_ERROR_DETAIL, reinterpret_cast<void**>(&detail)),
              0);
    // Succeeds even when the trap carried no code, unlike the error from the list, which answers
    // NOT_READY.
    EXPECT_EQ(detail->get_trap_status_code(&stored), 0);
    EXPECT_EQ(stored, c.stored);
    error->destroy();
  }
  long rc = 0;
  // A null trap yields no object, and the reason comes back only through rc.
  EXPECT_EQ(internal->create_error_object_internal(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::BAD_ARGUMENT);
}

}  // namespace
