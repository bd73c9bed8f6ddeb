// Reading CSV files with python3's csv module, as an independent reader.
#pragma once

#include <fd/testsupport.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of each file as python3's csv.reader gives them (bytes kept as they
// are: latin-1 in and out).  Empty when python3 is missing.
inline std::vector<std::vector<std::vector<std::string>>> python_csv_rows(const fd::test::TempDir& dir,
                                                                          const std::vector<std::string>& files) {
  std::vector<std::vector<std::vector<std::string>>> result;
  std::string python = fd::test::find_program("python3");
  EXPECT_FALSE(python.empty()) << "python3 is needed";
  if (python.empty()) return result;
  // One output line per file: rows as [xHEX,xHEX,...].
  fd::test::write_text(dir.file("read.py"),
                       "import csv, sys\n"
                       "for path in sys.argv[1:]:\n"
                       "    with open(path, newline='', encoding='latin-1') as f:\n"
                       "        rows = list(csv.reader(f))\n"
                       "    print(''.join('[' + ','.join('x' + c.encode('latin-1').hex() for c in r) + ']'"
                       " for r in rows))\n");
  std::vector<std::string> argv = {python, dir.file("read.py")};
  argv.insert(argv.end(), files.begin(), files.end());
  std::string out;
  EXPECT_EQ(fd::test::run(argv, &out), 0) << out;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::vector<std::string>> rows;
    size_t i = 0;
    while (i < line.size() && line[i] == '[') {
      size_t close = line.find(']', i);
      std::string body = line.substr(i + 1, close - i - 1);
      std::vector<std::string> cells;
      size_t c = 0;
      while (c < body.size()) {
        size_t comma = body.find(',', c);
        if (comma == std::string::npos) comma = body.size();
        std::string hex = body.substr(c + 1, comma - c - 1);  // after the "x"
        std::string text;
        for (size_t h = 0; h + 1 < hex.size(); h += 2) text += static_cast<char>(std::stoi(hex.substr(h, 2), nullptr, 16));
        cells.push_back(text);
        c = comma + 1;
      }
      rows.push_back(cells);
      i = close + 1;
    }
    result.push_back(rows);
  }
  return result;
}

}  // namespace
