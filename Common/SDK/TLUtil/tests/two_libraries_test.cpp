// The header library and the document library each keep a log facility of
// their own under the same names.  In one process both must keep writing to
// their own files: opening the document library's log must not redirect the
// header library's records.
#include <TLUtil/TLCoreDebug.h>
#include <TLUtil/TLDirectionsDocument.h>

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <string>

namespace TLCore {
bool OpenLogFile(const char* path);  // exported by the document library
}

namespace {

TEST(TwoLibraries, EachLibraryKeepsItsOwnLog) {
  fd::test::TempDir dir;
  const std::string header_log = dir.file("tlutil.csv");
  const std::string core_log = dir.file("tlcore.csv");
  ASSERT_TRUE(TLU::OpenLogFile(header_log.c_str()));
  ASSERT_TRUE(TLCore::OpenLogFile(core_log.c_str()));

  fd::test::write_text(dir.file("broken.xml"), "<a><b></a>");
  TLU::TLDirectionsDocument* doc = nullptr;
  EXPECT_NE(TLU::TLDirectionsDocument::CreateInstance(dir.file("broken.xml").c_str(), &doc),
            TLU::TLR_OK);
  TLCoreDebug::CloseLogFile();

  const std::string header_text = fd::test::read_text(header_log);
  const std::string core_text = fd::test::read_text(core_log);
  EXPECT_NE(header_text.find("TLDirectionsDocumentReader::Read"), std::string::npos) << header_text << "\n--core--\n" << core_text;
  EXPECT_EQ(core_text.find("TLDirectionsDocumentReader::Read"), std::string::npos) << core_text;
}

}  // namespace
