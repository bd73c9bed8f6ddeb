// Loading and saving: results, errors, encodings and hostile documents.
#include <fd/xml.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace fd::xml;

namespace {

// Runs the load and save calls of Document on text, bytes and files, and checks the result, the
// parse error and what the tree holds afterwards. A load of malformed input, a missing file, a URL
// or a directory returns false, while a file without read permission and a save to a missing
// folder throw ComError. The helpers keep the files in one directory below the test build
// directory. Nothing deletes them, so the tests use different names and must also work over what
// an earlier run left behind.
std::string temp_dir() {
  std::string dir = FD_TEST_BINARY_DIR "/load_test_tmp";
  mkdir(dir.c_str(), 0700);
  return dir;
}

void write(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on file before a
  // caller changes the mode or loads it. A failure to open is not reported.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // For a file that cannot be opened this inserts nothing and the result is an empty string, so a
  // missing file shows up as a mismatch in the caller.
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Load, TextCases) {
  struct Case {
    const char* text;
    bool ok;
    const char* root;       // expected root name when ok
    const char* reason;     // part of the reason when not
    // Checked in the failing rows only; the rows that load carry a 0 that nothing reads.
    long line;
  };
  const Case cases[] = {
      {"<a/>", true, "a", nullptr, 0},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\xE6\x97\xA5</a>", true, "a", nullptr, 0},
      {"\xEF\xBB\xBF<a/>", true, "a", nullptr, 0},
      {"", false, nullptr, "", 1},
      {"<a>", false, nullptr, "", 1},
      {"<a>\n<b></a>", false, nullptr, "", 2},
      {"<a/>trailing", false, nullptr, "", 1},
      {"<a>&undefined;</a>", false, nullptr, "undefined", 1},
      {"<!DOCTYPE a><a/>", false, nullptr, "DOCTYPE", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Document doc;
    // Gives the document content first, so that a failed load has something to clear and the
    // handle taken next has a node to outlive it.
    ASSERT_TRUE(doc.loadXML("<old/>"));
    Node old = doc.documentElement();
    EXPECT_EQ(doc.loadXML(c.text), c.ok);
    if (c.ok) {
      EXPECT_EQ(doc.documentElement().nodeName(), c.root);
      EXPECT_EQ(doc.parseError().errorCode, kOk);
    } else {
      EXPECT_FALSE(doc.documentElement());  // a failed load leaves the document empty
      EXPECT_EQ(doc.parseError().errorCode, kParseError);
      EXPECT_NE(doc.parseError().reason.find(c.reason), std::string::npos) << doc.parseError().reason;
      // Lines count from 1. In "<a>\n<b></a>" the wrong end tag comes after the line break, which
      // gives 2.
      EXPECT_EQ(doc.parseError().line, c.line);
      EXPECT_EQ(old.nodeName(), "old");  // nodes of the old content stay usable
    }
  }
}

TEST(Load, DepthLimit) {
  Document doc;
  // The limit is inclusive and counts the root: a, b and c make 3 levels and load, d would be the
  // fourth. The property stays in force over both loads.
  doc.setProperty("MaxElementDepth", "3");
  EXPECT_TRUE(doc.loadXML("<a><b><c/></b></a>"));
  EXPECT_FALSE(doc.loadXML("<a><b><c><d/></c></b></a>"));
  EXPECT_NE(doc.parseError().reason.find("nested"), std::string::npos);
}

TEST(Load, LargeDocumentsLoadOnlyWhenAsked) {
  // One text of 11 MB, and ten texts of 1.1 MB (each under the parser's text
  // limit, together over its input limit).
  struct Case {
    int texts;
    size_t each;
  } cases[] = {{1, 11'000'000}, {10, 1'100'000}};
  for (const Case& c : cases) {
    std::string text = "<a>";
    // The tags add 7 bytes to each text and the root another 7, so the inputs are 11,000,014 and
    // 11,000,077 bytes long.
    for (int i = 0; i < c.texts; ++i) text += "<b>" + std::string(c.each, 'Q') + "</b>";
    text += "</a>";
    Document doc;
    EXPECT_EQ(doc.getProperty("AllowLargeDocuments"), "false");
    EXPECT_FALSE(doc.loadXML(text)) << c.texts;
    EXPECT_EQ(doc.parseError().errorCode, kParseError);
    // The same document and text are tried again with only this property changed, which shows that
    // size was the sole ground for the refusal.
    doc.setProperty("AllowLargeDocuments", "true");
    ASSERT_TRUE(doc.loadXML(text)) << doc.parseError().reason;
    NodeList found = doc.selectNodes("/a/b");
    ASSERT_EQ(found.length(), c.texts);
    // Each text must come back whole, also when it is longer than the parser's normal limit for
    // one text.
    for (Node b : found) EXPECT_EQ(b.text().size(), c.each);
  }
}

TEST(Load, TextKeepsCharactersWhateverTheDeclarationSays) {
  Document doc;
  // The three bytes are "日" in UTF-8. loadXML takes its argument as UTF-8 text, so the declared
  // Shift_JIS must not be applied to them.
  ASSERT_TRUE(doc.loadXML("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\xE6\x97\xA5</a>"));
  EXPECT_EQ(doc.documentElement().text(), "\xE6\x97\xA5");
}

TEST(Load, BytesApplyTheDeclaredEncodingAndSaveWritesIt) {
  // "日" in Shift_JIS is 0x93 0xFA.
  Document doc;
  // A hex escape in a C++ literal runs on for as long as hex digits follow. Here the "<" ends it;
  // a letter from a to f in that place would change the byte.
  ASSERT_TRUE(doc.loadBytes("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x93\xFA</a>"));
  EXPECT_EQ(doc.documentElement().text(), "\xE6\x97\xA5");
  // The text goes back to the two Shift_JIS bytes because saving follows the declaration. The line
  // breaks after the declaration and at the end come from the save, not from the input.
  EXPECT_EQ(doc.saveToBytes(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a>\x93\xFA</a>\r\n");
}

TEST(Load, FileRoundTripAndUrl) {
  std::string path = temp_dir() + "/round.xml";
  Document doc;
  // The XML declaration is added as a processing instruction named xml, ahead of the root, and the
  // save writes it out as the first line.
  doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"utf-8\""));
  Node root = doc.appendChild(doc.createElement("PropertyMap"));
  // appendChild returns the node it added, so the chained call puts the text into AttributeName
  // and not into the root.
  root.appendChild(doc.createElement("AttributeName")).appendChild(doc.createTextNode("x\xC3\xA9"));
  doc.save(path);
  EXPECT_EQ(read(path),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<PropertyMap><AttributeName>x\xC3\xA9"
            "</AttributeName></PropertyMap>\r\n");
  Document back;
  ASSERT_TRUE(back.load(path));
  EXPECT_EQ(back.url(), path);
  EXPECT_EQ(back.selectSingleNode("//AttributeName").text(), "x\xC3\xA9");
  // Saving the loaded copy must give the same bytes, so the line breaks that a save adds do not
  // pile up from one round trip to the next.
  EXPECT_EQ(back.saveToBytes(), read(path));
}

TEST(Load, LargeFileIsWrittenAsSaveToBytes) {
  // Several megabytes: the file is written in many blocks as it is made.
  std::string path = temp_dir() + "/large.xml";
  Document doc;
  doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"utf-8\""));
  Node root = doc.appendChild(doc.createElement("List"));
  for (int i = 0; i < 40000; ++i) {
    Node item = root.appendChild(doc.createElement("Item"));
    item.setAttribute("n", std::to_string(i));
    // The & and < make the save escape something in every item, and the load further down has to
    // undo it.
    item.appendChild(doc.createTextNode(std::string(60, 'a' + i % 26) + " & <" + std::to_string(i) + ">"));
  }
  doc.save(path);
  std::string bytes = doc.saveToBytes();
  // The 60 letters and the 18 bytes of tags and attribute syntax around them already make 78 *
  // 40000 = 3,120,000 bytes, before numbers and escapes are counted.
  EXPECT_GT(bytes.size(), 3'000'000u);
  EXPECT_EQ(read(path), bytes);
  Document back;
  ASSERT_TRUE(back.load(path));
  // 39999 % 26 is 11, so the last item holds sixty times the letter l.
  EXPECT_EQ(back.documentElement().lastChild().text(), std::string(60, 'a' + 39999 % 26) + " & <39999>");
}

// A document saved in a folder shared by its group (the group may write in
// it) stays readable by the group whatever the umask; elsewhere the umask
// rules as before.
TEST(Load, SaveInAFolderSharedByAGroupStaysReadableByTheGroup) {
  struct Case {
    mode_t folder;
    mode_t umask;
    // This is 0666 less the umask, with group read added where the group may write in the folder:
    // 0666 without 077 is 0600, and 0600 with 040 is 0640. In the 02750 folder the group cannot
    // write, so 0600 stays.
    mode_t file;
  } cases[] = {
      {02770, 077, 0640},
      {02770, 022, 0644},
      {0770, 077, 0640},
      {02750, 077, 0600},
  };
  for (const Case& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "/shared%04o", static_cast<unsigned>(c.folder));
    const std::string folder = temp_dir() + name;
    mkdir(folder.c_str(), 0700);
    // The mode is set with chmod because the mode given to mkdir is cut by the umask, and because
    // the folder may be left over from an earlier run at 0700.
    ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
    Document doc;
    ASSERT_TRUE(doc.loadXML("<a/>"));
    // The umask belongs to the whole process, so it is changed just for the save and put back at
    // once.
    const mode_t saved = umask(c.umask);
    // The first two rows share a folder, so the second saves over the a.xml that the first left at
    // 0640 and must still end with 0644.
    doc.save(folder + "/a.xml");
    umask(saved);
    struct stat st {};
    ASSERT_EQ(stat((folder + "/a.xml").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. std::oct stays in effect, so both numbers in
    // the message are octal.
    EXPECT_EQ(st.st_mode & 07777, c.file) << std::oct << c.folder << " umask " << c.umask;
    chmod(folder.c_str(), 0700);
  }
}

TEST(Load, FileErrors) {
  Document doc;
  EXPECT_FALSE(doc.load(temp_dir() + "/missing.xml"));
  EXPECT_EQ(doc.parseError().errorCode, kFileNotFound);
  EXPECT_FALSE(doc.load("http://127.0.0.1:1/x.xml"));
  EXPECT_FALSE(doc.load(temp_dir()));

  ASSERT_TRUE(doc.loadXML("<a/>"));
  try {
    doc.save(temp_dir() + "/no/such/folder/a.xml");
    ADD_FAILURE() << "saved";
  } catch (const ComError& e) {
    EXPECT_EQ(e.Error() & 0xFFFF, 3);  // path not found
  }
  // Root can read a file whatever its mode, so the permission check would not fail for it.
  if (geteuid() != 0) {
    std::string locked = temp_dir() + "/locked.xml";
    // On a repeated run the file already has mode 0 and cannot be opened for writing; the stream
    // does not throw, and the old file serves just as well.
    write(locked, "<a/>");
    chmod(locked.c_str(), 0);
    try {
      doc.load(locked);
      ADD_FAILURE() << "loaded";
    } catch (const ComError& e) {
      EXPECT_EQ(e.Error(), kAccessDenied);
    }
  }
}

TEST(Load, HostileDocumentsFailSafely) {
  std::string secret = temp_dir() + "/secret.txt";
  write(secret, "TOPSECRET");
  // Each level names the one below ten times, so lol9 would expand to 100,000,000 copies of "lol",
  // 300 MB from about a kilobyte of input.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
      "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
      "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
      "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
      "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
      "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>"
      "<lolz>&lol9;</lolz>";
  const std::string xxe = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>";
  const std::string dtd = "<!DOCTYPE r SYSTEM \"file://" + secret + "\"><r/>";
  // This text is well formed, so its 300 levels are the only reason to refuse it, and no property
  // is set here to lower the limit.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<d>";
  for (int i = 0; i < 300; ++i) deep += "</d>";
  for (const std::string& text : {laughs, xxe, dtd, deep}) {
    for (bool asBytes : {false, true}) {
      Document doc;
      doc.setResolveExternals(true);  // asking for it changes nothing
      bool ok = asBytes ? doc.loadBytes(text) : doc.loadXML(text);
      EXPECT_FALSE(ok) << text.substr(0, 40);
      EXPECT_EQ(doc.parseError().errorCode, kParseError);
      EXPECT_EQ(doc.xml().find("TOPSECRET"), std::string::npos);
      // The message is searched as well as the tree, because a parser's error text can quote the
      // content it failed on.
      EXPECT_EQ(doc.parseError().reason.find("TOPSECRET"), std::string::npos);
    }
  }
}
