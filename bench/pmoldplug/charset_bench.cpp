// JIS <-> Shift-JIS conversion of about 1 MB of Japanese text (every
// level-1 kanji and the kana rows, with ASCII words between runs) by the
// legacy library's string classes, against glibc's iconv converting the
// same text between ISO-2022-JP and CP932.
#include "CPmdCharSetUtility.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

// The Shift-JIS text: runs of 16 double-byte characters and an ASCII word.
const std::string& sjis_text() {
  // Built once, at the first call; the benchmarks fetch it before their timed loops, so the work
  // here is not measured.
  static const std::string text = [] {
    std::vector<unsigned int> pairs;
    for (unsigned int row : {0x24u, 0x25u})
      for (unsigned int cell = 0x21; cell <= 0x73; ++cell) pairs.push_back(row << 8 | cell);
    // 32 rows of 94 cells, less the 43 cells after 0x53 in row 0x4F, give 2965 kanji; with the 2 *
    // 83 kana that makes 3131 pairs.
    for (unsigned int row = 0x30; row <= 0x4F; ++row)
      for (unsigned int cell = 0x21; cell <= 0x7E; ++cell)
        if (!(row == 0x4F && cell > 0x53)) pairs.push_back(row << 8 | cell);
    std::string s;
    std::size_t i = 0;
    // A pass adds 32 bytes of double-byte text and the 10 of the ASCII word, so 24967 passes end
    // just over 1 MiB, at 1048614 bytes. i runs on across passes, so each run takes up where the
    // last one stopped.
    while (s.size() < (1u << 20)) {
      for (int k = 0; k < 16; ++k, ++i) {
        const unsigned int p = pairs[i % pairs.size()];
        const unsigned int sj = CPmdCharSetUtility::jis_pair_to_sjis(p >> 8, p & 0xFF);
        s.push_back(static_cast<char>(sj >> 8));
        s.push_back(static_cast<char>(sj & 0xFF));
      }
      // The ASCII word forces a change of character set: ISO-2022-JP needs a 3-byte escape before
      // and after the run, so these 42 bytes become 48 there.
      s += " Room 42, ";
    }
    return s;
  }();
  return text;
}

std::string iconv_convert(iconv_t cd, const std::string& in) {
  // Three bytes out for one in allows for constant switching: a double-byte character and one
  // ASCII byte, 3 bytes, take 3 + 2 + 3 + 1 = 9 in ISO-2022-JP.
  std::string out(in.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  // The same descriptor serves many calls, so any shift state left by the one before is cleared
  // first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return {};
  iconv(cd, nullptr, nullptr, &dst, &dst_left);  // back to the initial shift state
  out.resize(out.size() - dst_left);
  return out;
}

const std::string& jis_text() {
  static const std::string text = [] {
    iconv_t cd = iconv_open("ISO-2022-JP", "CP932");
    std::string out = iconv_convert(cd, sjis_text());
    iconv_close(cd);
    return out;
  }();
  return text;
}

void BM_ShiftJisToJis(benchmark::State& state) {
  const std::string& in = sjis_text();
  for (auto _ : state) {
    // A new object on each pass puts its construction and release into the time, just as
    // iconv_convert allocates its output anew.
    CPmdJISEncodingString s;
    if (s.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, in.data(), static_cast<long>(in.size())) != 0) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(s.get_string());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * in.size()));
}
BENCHMARK(BM_ShiftJisToJis)->Unit(benchmark::kMillisecond);

void BM_IconvCp932ToIso2022jp(benchmark::State& state) {
  const std::string& in = sjis_text();
  // iconv_open takes the target first, then the source. Opening stays outside the loop and is not
  // timed.
  iconv_t cd = iconv_open("ISO-2022-JP", "CP932");
  for (auto _ : state) {
    std::string out = iconv_convert(cd, in);
    if (out.empty()) {
      state.SkipWithError("iconv failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * in.size()));
}
BENCHMARK(BM_IconvCp932ToIso2022jp)->Unit(benchmark::kMillisecond);

void BM_JisToShiftJis(benchmark::State& state) {
  const std::string& in = jis_text();
  if (in.empty()) {
    state.SkipWithError("no JIS text");
    return;
  }
  for (auto _ : state) {
    CPmdShiftJISString s;
    // The input was made from sjis_text, so converting it back must give that length again; the
    // bytes themselves are not compared.
    if (s.set_string(NPmdCharSet::CHARSET_JIS, in.data(), static_cast<long>(in.size())) != 0 ||
        static_cast<std::size_t>(s.get_length()) != sjis_text().size()) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(s.get_string());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * in.size()));
}
BENCHMARK(BM_JisToShiftJis)->Unit(benchmark::kMillisecond);

void BM_IconvIso2022jpToCp932(benchmark::State& state) {
  const std::string& in = jis_text();
  iconv_t cd = iconv_open("CP932", "ISO-2022-JP");
  for (auto _ : state) {
    std::string out = iconv_convert(cd, in);
    if (out.empty()) {
      state.SkipWithError("iconv failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<long long>(state.iterations() * in.size()));
}
BENCHMARK(BM_IconvIso2022jpToCp932)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
