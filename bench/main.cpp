// The benchmark driver: runs the benchmarks, then prints the headline
// figures (the DAS/ benchmarks) as a table of milliseconds and multiples of
// the yardstick, beside their targets. Every figure is divided by the
// yardstick timed just before and after it (the column "yardstick ms"); the
// run-wide yardstick at the top is reported for reference.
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
#include <functional>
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
// posix_spawn is handed the current environment so the child sees the same settings.
extern char** environ;
#endif

#include "bench/bench_common.hpp"
#include "eip7594/das_context.hpp"
#include "trusted_setup/trusted_setup.hpp"

namespace lumora_bench {

namespace {

// Warm-up runs are timed and then discarded. The run-wide yardstick is the median of the 31 runs
// that follow.
constexpr int YARDSTICK_WARMUPS = 3;
constexpr int YARDSTICK_RUNS = 31;
// Yardstick runs just before and just after each benchmark.
constexpr int LOCAL_YARDSTICK_RUNS = 5;
// A figure passes --lumora_check up to this multiple of its target.
constexpr double TOLERANCE = 1.10;

// Seconds of `runs` yardstick computations, each timed on its own.
std::vector<double> time_yardstick(int runs) {
  // The inputs are built once per process and shared by every later call. The points come from the
  // embedded setup's g1_monomial, and the scalars are random values serialized as little-endian
  // bytes.
  static const auto inputs = [] {
    struct Inputs {
      std::vector<blst_p1_affine> points;
      std::vector<uint8_t> scalars;
    };
    Inputs in{lumora_trusted_setup::TrustedSetup::from_embedded_json().g1_monomial, {}};
    in.scalars = scalars_le_bytes(random_scalars(in.points.size(), 3));
    return in;
  }();
  // blst reports the scratch size in bytes; dividing by sizeof(limb_t) gives the element count of
  // the vector.
  std::vector<limb_t> scratch(blst_p1s_mult_pippenger_scratch_sizeof(inputs.points.size()) /
                              sizeof(limb_t));
  // Each list holds one pointer to a whole contiguous array followed by nullptr, which is the form
  // in which blst reads it as a single array.
  const blst_p1_affine* point_list[2] = {inputs.points.data(), nullptr};
  const uint8_t* scalar_list[2] = {inputs.scalars.data(), nullptr};
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    blst_p1 out;
    // 255 is the scalar bit length passed to blst.
    blst_p1s_mult_pippenger(&out, point_list, inputs.points.size(), scalar_list, 255,
                            scratch.data());
    benchmark::DoNotOptimize(out);
    // Every run is timed on its own, so the median below is taken over individual multiplications
    // rather than an average.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    seconds.push_back(std::chrono::duration<double>(elapsed).count());
  }
  return seconds;
}

// samples must not be empty. For an even count the upper middle element is returned: for 10
// samples that is index 5, the sixth smallest. The vector is taken by value because nth_element
// reorders it.
double median(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}

double measure_yardstick() {
  time_yardstick(YARDSTICK_WARMUPS);
  return median(time_yardstick(YARDSTICK_RUNS));
}

// Reported, not re-measured: the value every other figure is divided by.
void BM_Yardstick(benchmark::State& state) {
  // The cached run-wide value is reported as the manual time of the single iteration. x_yardstick
  // is 1 by definition.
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

// The result is the text after ": " on the first "model name" line. It is "unknown" when the file
// cannot be read or has no such line. The colon + 2 check keeps substr in range.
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
// std::stol skips the spaces after the field name and stops at " kB". The result is 0 when the
// field is absent.
long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return 0;
}

// VmRSS is read before the context exists. VmHWM is the process peak, so it still holds the
// context's high-water mark after the block has destroyed the context. Both numbers are printed as
// one line to stdout, which measure_context_rss parses.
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
  // The console report is made first, so output is unchanged; the runs are then appended in report
  // order for print_table.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    captured.insert(captured.end(), runs.begin(), runs.end());
  }
  std::vector<Run> captured;
};

// A missing counter reads as 0.0, which the table treats as having no target or no RSS figure.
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

// For args "threads:8" the result is "8". When no '/' follows, find returns npos and substr takes
// the rest of the string. The result is "1" when no thread count was registered.
std::string threads_of(const benchmark::BenchmarkReporter::Run& run) {
  const std::string& args = run.run_name.args;
  const size_t at = args.find("threads:");
  if (at == std::string::npos) return "1";
  const size_t begin = at + 8;
  return args.substr(begin, args.find('/', begin) - begin);
}

// The value with the given number of decimals, then the suffix.
std::string format(double value, int decimals, const char* suffix = "") {
  // Output longer than the buffer is truncated by snprintf.
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f%s", decimals, value, suffix);
  return text;
}

// "met", "within 10%" or "MISSED" (counted in `misses`); empty without a target.
const char* verdict(double value, double target, int& misses) {
  // With target 2.0: a value of 1.9 is "met", 2.15 is "within 10%" (at most 2.2), and 2.3 is
  // "MISSED" and increments misses. A target of 0 or less means there is none.
  if (target <= 0) return "";
  if (value <= target) return "met";
  if (value <= target * TOLERANCE) return "within 10%";
  ++misses;
  return "MISSED";
}

// Prints the headline table; returns the number of figures that miss their
// target by more than the tolerance.
int print_table(const std::vector<benchmark::BenchmarkReporter::Run>& runs, double yardstick) {
  std::printf("\nlumora headline figures: %s, %d logical processors\n", cpu_model().c_str(),
              all_threads());
  std::printf("yardstick: blst Pippenger, 4096 points, one thread = %.2f ms at the start\n\n",
              yardstick * 1e3);
  std::printf("%-46s %7s %11s %12s %11s %8s  %s\n", "operation", "threads", "ms", "yardstick ms",
              "x yardstick", "target", "");
  int misses = 0;
  for (const auto& run : runs) {
    const std::string name = headline_name(run);
    // Only DAS/ runs appear. A run that failed is printed with its message and counted as a miss.
    if (run.run_name.function_name.rfind("DAS/", 0) != 0) continue;
    if (run.error_occurred) {
      std::printf("%-46s %7s  failed: %s\n", name.c_str(), threads_of(run).c_str(),
                  run.error_message.c_str());
      ++misses;
      continue;
    }
    const double target = counter(run, "target");
    // The temporaries from format() live until the end of the full expression, so their c_str()
    // pointers stay valid for the printf call.
    std::printf("%-46s %7s %11.2f %12.2f %11.3f %8s  %s\n", name.c_str(), threads_of(run).c_str(),
                counter(run, "ms"), counter(run, "yardstick_ms"), counter(run, "x_yardstick"),
                target > 0 ? format(target, 2).c_str() : "",
                verdict(counter(run, "x_yardstick"), target, misses));
    // A second row appears only for runs that set peak_rss_MiB. It is judged against
    // target_rss_MiB in the same way as the time.
    const double rss = counter(run, "peak_rss_MiB");
    if (rss > 0) {
      const double rss_target = counter(run, "target_rss_MiB");
      std::printf("%-46s %7s %11s %12s %11s %8s  %s\n", (name + " peak RSS").c_str(),
                  threads_of(run).c_str(), "", "", format(rss, 0, " MiB").c_str(),
                  rss_target > 0 ? format(rss_target, 0).c_str() : "",
                  verdict(rss, rss_target, misses));
    }
  }
  return misses;
}

}  // namespace

// The yardstick is measured on the first call and cached. main calls this before any benchmark
// runs, so the measurement never lands inside a timed run.
double yardstick_seconds() {
  static const double seconds = measure_yardstick();
  return seconds;
}

// Five runs before and five after the measurement give ten samples, and their median (the sixth
// smallest) brackets the benchmark's own conditions.
double local_yardstick_seconds(const std::function<void()>& measurement) {
  std::vector<double> samples = time_yardstick(LOCAL_YARDSTICK_RUNS);
  measurement();
  const std::vector<double> after = time_yardstick(LOCAL_YARDSTICK_RUNS);
  samples.insert(samples.end(), after.begin(), after.end());
  return median(std::move(samples));
}

#if defined(__linux__)
// The executable starts itself again in child mode. Its stdout is redirected into the pipe, and
// the pipe's read end is closed in the child. Any failure, from pipe to parse, returns nullopt. A
// child printing "100000 304800" yields a peak of 304800/1024 ≈ 297.7 MiB and a growth of
// 204800/1024 = 200 MiB.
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
  // The parent closes its write end before reading; otherwise read would never see end-of-file
  // after the child exits.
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
// Without Linux process and /proc support, no RSS figure is produced.
std::optional<ContextRss> measure_context_rss(bool, size_t) { return std::nullopt; }
#endif

}  // namespace lumora_bench

int main(int argc, char** argv) {
#if defined(__linux__)
  // Child mode is checked before Google Benchmark is initialized, so the child only builds the
  // context and prints.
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
    // --lumora_check is removed before Initialize, which would otherwise reject it. argv[0] is
    // always kept.
    if (i > 0 && arg == "--lumora_check") {
      check = true;
      continue;
    }
    // Listing runs nothing, so the yardstick is never measured and no table is printed.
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

  // The run-wide yardstick is fixed before the runs and also recorded in the report's context.
  const double yardstick = lumora_bench::yardstick_seconds();
  benchmark::AddCustomContext("yardstick", "blst_p1s_mult_pippenger, 4096 setup points, 1 thread");
  benchmark::AddCustomContext("yardstick_ms", std::to_string(yardstick * 1e3));
  benchmark::AddCustomContext("cpu_model", lumora_bench::cpu_model());
  benchmark::AddCustomContext("logical_processors", std::to_string(lumora_bench::all_threads()));

  lumora_bench::CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const int misses = lumora_bench::print_table(reporter.captured, yardstick);
  benchmark::Shutdown();
  // Misses set the exit status only when --lumora_check was given.
  if (check && misses > 0) {
    std::printf("\n%d headline figure(s) miss their target by more than 10%%\n", misses);
    return 1;
  }
  return 0;
}
