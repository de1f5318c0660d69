// Text to the caller through the display layer and the door kit, 40 characters a call,
// against the floor of gathering the same 40 bytes in a buffer. Also counts the sends
// on the caller's line that the kit makes per 40 bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "display/colour_text.h"

namespace {

const std::string Forty = "The old gate creaks open and you step in";  // 40 characters
constexpr size_t Buffer_Size = 4096;

void BM_Door_Text_40(benchmark::State& state) {
  bench::Start_Quiet_Door();
  const uint64_t sends_before = bench::Line_Sends();
  const auto before = bench::Calls_So_Far();
  for (auto _ : state) display::Print_Text(Forty);
  state.counters["line_sends"] = benchmark::Counter(static_cast<double>(bench::Line_Sends() - sends_before),
                                                    benchmark::Counter::kAvgIterations);
  bench::Report_Calls(state, bench::Calls_So_Far() - before);
}
BENCHMARK(BM_Door_Text_40);

void BM_Gather_40_Bytes(benchmark::State& state) {
  std::string buffer;
  buffer.reserve(Buffer_Size);
  for (auto _ : state) {
    if (buffer.size() + Forty.size() > Buffer_Size) buffer.clear();
    buffer.append(Forty);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_Gather_40_Bytes);

}  // namespace
