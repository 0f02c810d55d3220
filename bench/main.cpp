// The benchmark driver: measures the yardstick once, runs the benchmarks,
// then prints the headline figures (the DAS/ benchmarks) as a table of
// milliseconds and multiples of the yardstick, beside their targets.
//
//   lumora_bench [--lumora_check] [Google Benchmark flags]
//
// --lumora_check makes the exit status 1 when a headline figure misses its
// target by more than 10%. The peak resident memory of context creation is
// measured in a child process: the same executable started with
// --lumora_context_rss <0|1> <threads>.

#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "bench/bench_common.hpp"
#include "eip7594/das_context.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace lumora_bench {

namespace {

constexpr int kYardstickWarmups = 3;
constexpr int kYardstickRuns = 31;
// A figure passes --lumora_check up to this multiple of its target.
constexpr double kTolerance = 1.10;

double measure_yardstick() {
  const std::vector<blst_p1_affine> points =
      lumora_trusted_setup::TrustedSetup::from_embedded_json().g1_monomial;
  const std::vector<uint8_t> scalars = scalars_le_bytes(random_scalars(points.size(), 3));
  std::vector<limb_t> scratch(blst_p1s_mult_pippenger_scratch_sizeof(points.size()) /
                              sizeof(limb_t));
  const blst_p1_affine* point_list[2] = {points.data(), nullptr};
  const uint8_t* scalar_list[2] = {scalars.data(), nullptr};
  std::vector<double> runs;
  for (int i = 0; i < kYardstickWarmups + kYardstickRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    blst_p1 out;
    blst_p1s_mult_pippenger(&out, point_list, points.size(), scalar_list, 255, scratch.data());
    benchmark::DoNotOptimize(out);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (i >= kYardstickWarmups) runs.push_back(std::chrono::duration<double>(elapsed).count());
  }
  std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
  return runs[runs.size() / 2];
}

// Reported, not re-measured: the value every other figure is divided by.
void BM_Yardstick(benchmark::State& state) {
  const double seconds = yardstick_seconds();
  for (auto _ : state) state.SetIterationTime(seconds);
  state.counters["ms"] = seconds * 1e3;
  state.counters["x_yardstick"] = 1.0;
}
BENCHMARK(BM_Yardstick)
    ->Name("Yardstick/blst_pippenger_4096")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

std::string cpu_model() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos && colon + 2 <= line.size()) return line.substr(colon + 2);
    }
  }
  return "unknown";
}

#if defined(__linux__)
long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

int context_rss_child(bool use_precomp, size_t threads) {
  const long before = status_kib("VmRSS:");
  {
    ThreadLimit limit(threads);
    const auto context = std::make_unique<lumora::DASContext>(use_precomp);
    benchmark::DoNotOptimize(context.get());
  }
  std::printf("%ld %ld\n", before, status_kib("VmHWM:"));
  return 0;
}
#endif

// Keeps every run for the table while the console shows them as usual.
class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    captured.insert(captured.end(), runs.begin(), runs.end());
  }
  std::vector<Run> captured;
};

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
  const auto it = run.counters.find(name);
  return it == run.counters.end() ? 0.0 : static_cast<double>(it->second);
}

// "DAS/verify_cell_kzg_proof_batch/64_blobs" -> "verify_cell_kzg_proof_batch/64_blobs".
std::string headline_name(const benchmark::BenchmarkReporter::Run& run) {
  std::string name = run.run_name.function_name;
  if (name.rfind("DAS/", 0) == 0) name.erase(0, 4);
  return name;
}

std::string threads_of(const benchmark::BenchmarkReporter::Run& run) {
  const std::string& args = run.run_name.args;
  const size_t at = args.find("threads:");
  if (at == std::string::npos) return "1";
  const size_t begin = at + 8;
  return args.substr(begin, args.find('/', begin) - begin);
}

// Prints the headline table; returns the number of figures that miss their
// target by more than the tolerance.
int print_table(const std::vector<benchmark::BenchmarkReporter::Run>& runs, double yardstick) {
  std::printf("\nlumora headline figures: %s, %d logical processors\n", cpu_model().c_str(),
              all_threads());
  std::printf("yardstick: blst Pippenger, 4096 points, one thread = %.2f ms\n\n", yardstick * 1e3);
  std::printf("%-46s %7s %11s %11s %8s  %s\n", "operation", "threads", "ms", "x yardstick",
              "target", "");
  int misses = 0;
  for (const auto& run : runs) {
    const std::string name = headline_name(run);
    if (run.run_name.function_name.rfind("DAS/", 0) != 0) continue;
    if (run.error_occurred) {
      std::printf("%-46s %7s  failed: %s\n", name.c_str(), threads_of(run).c_str(),
                  run.error_message.c_str());
      ++misses;
      continue;
    }
    const double ratio = counter(run, "x_yardstick");
    const double target = counter(run, "target");
    std::string verdict;
    char target_text[32] = "";
    if (target > 0) {
      std::snprintf(target_text, sizeof(target_text), "%.2f", target);
      if (ratio <= target) {
        verdict = "met";
      } else if (ratio <= target * kTolerance) {
        verdict = "within 10%";
      } else {
        verdict = "MISSED";
        ++misses;
      }
    }
    std::printf("%-46s %7s %11.2f %11.3f %8s  %s\n", name.c_str(), threads_of(run).c_str(),
                counter(run, "ms"), ratio, target_text, verdict.c_str());
    const double rss = counter(run, "peak_rss_MiB");
    if (rss > 0) {
      const double rss_target = counter(run, "target_rss_MiB");
      std::string rss_verdict;
      char rss_target_text[32] = "";
      if (rss_target > 0) {
        std::snprintf(rss_target_text, sizeof(rss_target_text), "%.0f", rss_target);
        rss_verdict = rss <= rss_target                ? "met"
                      : rss <= rss_target * kTolerance ? "within 10%"
                                                       : "MISSED";
        if (rss > rss_target * kTolerance) ++misses;
      }
      std::printf("%-46s %7s %11s %11s %8s  %s\n", (name + " peak RSS").c_str(),
                  threads_of(run).c_str(), "", (std::to_string(static_cast<int>(rss)) + " MiB").c_str(),
                  rss_target_text, rss_verdict.c_str());
    }
  }
  return misses;
}

}  // namespace

double yardstick_seconds() {
  static const double seconds = measure_yardstick();
  return seconds;
}

#if defined(__linux__)
std::optional<ContextRss> measure_context_rss(bool use_precomp, size_t threads) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::string mode = use_precomp ? "1" : "0";
  std::string thread_count = std::to_string(threads);
  std::string exe = "/proc/self/exe";
  std::string flag = "--lumora_context_rss";
  char* argv[] = {exe.data(), flag.data(), mode.data(), thread_count.data(), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return std::nullopt;
  }
  std::string output;
  char buffer[256];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof(buffer))) > 0) output.append(buffer, got);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  long before = 0;
  long hwm = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%ld %ld", &before, &hwm) != 2) {
    return std::nullopt;
  }
  return ContextRss{static_cast<double>(hwm) / 1024, static_cast<double>(hwm - before) / 1024};
}
#else
std::optional<ContextRss> measure_context_rss(bool, size_t) { return std::nullopt; }
#endif

}  // namespace lumora_bench

int main(int argc, char** argv) {
#if defined(__linux__)
  if (argc == 4 && std::string_view(argv[1]) == "--lumora_context_rss") {
    return lumora_bench::context_rss_child(std::string_view(argv[2]) == "1",
                                           std::strtoul(argv[3], nullptr, 10));
  }
#endif
  bool check = false;
  bool listing = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i > 0 && arg == "--lumora_check") {
      check = true;
      continue;
    }
    if (arg == "--benchmark_list_tests" || arg == "--benchmark_list_tests=true") listing = true;
    args.push_back(argv[i]);
  }
  int args_count = static_cast<int>(args.size());
  benchmark::Initialize(&args_count, args.data());
  if (benchmark::ReportUnrecognizedArguments(args_count, args.data())) return 1;
  if (listing) {
    benchmark::RunSpecifiedBenchmarks();
    return 0;
  }

  const double yardstick = lumora_bench::yardstick_seconds();
  benchmark::AddCustomContext("yardstick", "blst_p1s_mult_pippenger, 4096 setup points, 1 thread");
  benchmark::AddCustomContext("yardstick_ms", std::to_string(yardstick * 1e3));
  benchmark::AddCustomContext("cpu_model", lumora_bench::cpu_model());
  benchmark::AddCustomContext("logical_processors", std::to_string(lumora_bench::all_threads()));

  lumora_bench::CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int misses = lumora_bench::print_table(reporter.captured, yardstick);
  benchmark::Shutdown();
  if (check && misses > 0) {
    std::printf("\n%d headline figure(s) miss their target by more than 10%%\n", misses);
    return 1;
  }
  return 0;
}
