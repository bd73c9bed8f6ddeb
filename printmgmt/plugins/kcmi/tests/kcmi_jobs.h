// Job tables of many jobs for the simulated KCMI device, as data-file lines
// (used by the job tests and the job-list benchmark).
//
// Job I (1..COUNT) is row 1.<1000+I>: its state goes round 1..17 and 25;
// every fifth job is a scan job, every seventh otherwise a fax job, the
// others print jobs; finished jobs (state 17) have a finish time.  Names
// are shared by jobs (NAME_TEXTS texts), owners by ten users; names are
// Shift_JIS texts, owners ASCII, both also in UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace kcmitest {

inline constexpr int kNameTexts = 40;

struct GeneratedJob {
  int number;  // the row's second part
  long state;
  const char* type;
  long name_code;
  long owner_code;
};

inline GeneratedJob generated_job(int i) {
  static const long kStates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 25};
  GeneratedJob j;
  j.number = 1000 + i;
  j.state = kStates[i % 18];
  j.type = i % 5 == 0   ? "1.3.6.1.4.1.253.8.58.2.1"
           : i % 7 == 0 ? "1.3.6.1.4.1.253.8.58.2.9"
           : i % 2 == 0 ? "1.3.6.1.4.1.253.8.58.2.8"
                        : "1.3.6.1.4.1.253.8.58.2.12";
  j.name_code = 100 + i % kNameTexts;
  j.owner_code = 200 + i % 10;
  return j;
}

inline bool is_print(const GeneratedJob& j) {
  return std::string(j.type) == "1.3.6.1.4.1.253.8.58.2.8" || std::string(j.type) == "1.3.6.1.4.1.253.8.58.2.12";
}

// The owner name of OWNER_CODE and the name of NAME_CODE as the job reads them.
inline std::string owner_text(long owner_code) { return "user" + std::to_string(owner_code - 200); }
// "文書" (document) and the number, in Shift_JIS as hex.
inline std::string name_hex_sjis(long name_code) {
  std::string hex = "95b68f91";
  for (char c : std::to_string(name_code)) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  return hex;
}
inline std::string name_text(long name_code) { return "\xe6\x96\x87\xe6\x9b\xb8" + std::to_string(name_code); }

inline std::string job_rows(int count) {
  std::string out;
  char line[160];
  auto add = [&](const char* format, auto... args) {
    std::snprintf(line, sizeof line, format, args...);
    out += line;
  };
  for (int i = 1; i <= count; ++i) {
    const GeneratedJob j = generated_job(i);
    const int n = j.number;
    add("3015.1.%d|2|%ld\n", n, j.state);
    add("3010.1.%d|4|%s\n", n, j.type);
    add("3009.1.%d|4|cid-%d\n", n, i);
    add("3011.1.%d|2|%ld\n", n, j.name_code);
    add("3012.1.%d|2|%ld\n", n, j.owner_code);
    add("3023.1.%d|2|0\n", n);
    add("3047.1.%d|2|0\n", n);
    add("3013.1.%d|2|%d\n", n, i % 44);
    add("3016.1.%d|2|%d\n", n, (i % 3) * 8);
    add("3017.1.%d|2|0\n3018.1.%d|2|0\n3028.1.%d|2|0\n", n, n, n);
    add("3032.1.%d|4x|07ea0c11%02x%02x0000\n", n, i % 24, i % 60);
    if (j.state == 17) add("3049.1.%d|4x|07ea0c11%02x%02x0100\n", n, i % 24, i % 60);
    else add("3049.1.%d|4|\n", n);
    add("3050.1.%d|65|%d\n3051.1.%d|65|%d\n", n, i * 2, n, i);
    add("3052.1.%d|4|\n", n);
  }
  for (int c = 0; c < kNameTexts; ++c) add("3827.1.%d.17|4x|%s\n", 100 + c, name_hex_sjis(100 + c).c_str());
  for (int c = 0; c < 10; ++c) add("3827.1.%d.17|4|%s\n", 200 + c, owner_text(200 + c).c_str());
  return out;
}

// COUNT print jobs whose texts are all different: job I (row 1.<1000+I>)
// names text 300+I, its owner the next job's text and its originator the
// one after that, so that COUNT texts are named, each three times.  Texts
// read "text-<code>"; every second job is finished (state 17).
inline long distinct_text_code(int count, int i) { return 300 + (i - 1) % count + 1; }
inline std::string distinct_text_job_rows(int count) {
  std::string out;
  char line[512];
  for (int i = 1; i <= count; ++i) {
    const int n = 1000 + i;
    std::snprintf(line, sizeof line,
                  "3015.1.%d|2|%d\n3010.1.%d|4|1.3.6.1.4.1.253.8.58.2.8\n3011.1.%d|2|%ld\n3012.1.%d|2|%ld\n"
                  "3023.1.%d|2|%ld\n3032.1.%d|4x|07ea0c1108000000\n3049.1.%d|4x|%s\n",
                  n, i % 2 == 0 ? 17 : 5, n, n, distinct_text_code(count, i), n, distinct_text_code(count, i + 1), n,
                  distinct_text_code(count, i + 2), n, n, i % 2 == 0 ? "07ea0c1108050000" : "");
    out += line;
  }
  for (int i = 1; i <= count; ++i) {
    const long code = distinct_text_code(count, i);
    std::snprintf(line, sizeof line, "3827.1.%ld.17|4|text-%ld\n", code, code);
    out += line;
  }
  return out;
}

}  // namespace kcmitest
