#include "TLCoreLibrary.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TestFiles.h"

#include <TLCore/TLCore.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace TLCore {
namespace {

TEST(Frame, ResultCodes) {
  const int codes[] = {eSuccess,         eOutOfMemory, eWriteFailed, eNotPermitted, eDiskFull,
                       eInvalidArgument, eReadFailed,  eNotFound,    eAlreadyExists};
  const int expected[] = {0, 2, 3, 5, 6, 9, 11, 12, 13};
  for (std::size_t i = 0; i < std::size(codes); ++i) EXPECT_EQ(codes[i], expected[i]);
}

TEST(Frame, ConfigurationOption) {
  TLCoreConfiguration& config = TLCoreConfiguration::GetInstance();
  EXPECT_EQ(&config, &TLCoreConfiguration::GetInstance());
  EXPECT_FALSE(config.GetOption());
  config.SetOption(true);
  EXPECT_TRUE(TLCoreConfiguration::GetInstance().GetOption());
  config.SetOption(false);
  EXPECT_FALSE(config.GetOption());
}

TEST(Frame, FactoriesRefuseNullAndLeaveThePointer) {
  auto* marker = reinterpret_cast<TLDirectionsDocument*>(0x1234);
  TLDirectionsDocument* document = marker;
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(nullptr, &document), eInvalidArgument);
  EXPECT_EQ(document, marker);
  EXPECT_EQ(TLDirectionsDocument::CreateInstanceEx(nullptr, &document), eInvalidArgument);
  EXPECT_EQ(document, marker);
  std::string missing = tltest::TempFolder() + "/missing.xml";
  TLDirectionsDocumentSchemaImpl::Instance().Clear();
  EXPECT_EQ(TLDirectionsDocument::CreateInstance(missing.c_str(), &document), eReadFailed);
  EXPECT_EQ(document, marker);
  // A read starts by rebuilding the schema.
  EXPECT_NE(TLDirectionsDocumentSchemaImpl::Instance().GetServiceItemMeta(TLServiceItemMeta::eScan),
            nullptr);
}

TEST(Frame, DisplayTextsComeFromTheResourceModule) {
  ASSERT_TRUE(IsDisplayTextModuleLoaded());
  EXPECT_STREQ(LoadDisplayText(5000), "Overwrite");
  EXPECT_STRNE(LoadDisplayText(5376), "?????");
  EXPECT_STRNE(LoadDisplayText(5377), "?????");
  EXPECT_STREQ(LoadDisplayText(2033), "Scan");
  EXPECT_STREQ(LoadDisplayText(1), "?????");
  EXPECT_STREQ(LoadDisplayText(-5), "?????");
}

// Loads a copy of the library from a folder without the resource module, in
// a namespace of its own, and reads display texts through it.
TEST(Frame, MissingResourceModuleReadsAsQuestionMarks) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a second link-map namespace cannot host the sanitizer runtime";
#endif
  namespace fs = std::filesystem;
  std::string folder = tltest::TempFolder();
  // Everything but the resource module.
  for (const auto& entry : fs::directory_iterator(FD_BUILD_LIBDIR)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos &&
        name.find("TLCoreRc") == std::string::npos)
      fs::copy_file(entry.path(), fs::path(folder) / name);
  }
  void* library = dlmopen(LM_ID_NEWLM, (folder + "/libtlxmlapi.so").c_str(), RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  using TextFn = const char* (*)(int);
  using OidFn = const char* (*)(TLOIDs);
  auto loadText = reinterpret_cast<TextFn>(dlsym(library, "_ZN6TLCore15LoadDisplayTextEi"));
  auto display = reinterpret_cast<OidFn>(
      dlsym(library, "_ZN6TLCore19TLAttributeMetaImpl18OIDToDisplayStringENS_6TLOIDsE"));
  auto keyword = reinterpret_cast<OidFn>(
      dlsym(library, "_ZN6TLCore19TLAttributeMetaImpl11OIDToStringENS_6TLOIDsE"));
  ASSERT_NE(loadText, nullptr);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(keyword, nullptr);
  EXPECT_STREQ(loadText(5000), "?????");
  EXPECT_STREQ(display(static_cast<TLOIDs>(70011)), "?????");
  EXPECT_STREQ(display(static_cast<TLOIDs>(70020)), "true");  // fixed, needs no module
  EXPECT_STREQ(keyword(static_cast<TLOIDs>(70011)), "Overwrite");
  dlclose(library);
}

}  // namespace
}  // namespace TLCore
