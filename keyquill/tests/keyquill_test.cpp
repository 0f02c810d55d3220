/*
 * Tests the keyquill library by loading it afresh with dlopen for each fixture test and calling
 * keyquill_jni through dlsym. The test executable defines its own libsecp256k1 context constructor
 * and destructor. These forward to the next definition while counting calls and recording flags,
 * and on demand they fail or delay creation, so tests can see how many contexts the library makes
 * and frees. A suite-wide signing context produces reference signatures and keys with libsecp256k1
 * directly. Every failing call must leave a sentinel-filled output unchanged, and TearDown
 * requires unloading to destroy every context the library created.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

// libsecp256k1's context constructor and destructor, wrapped to count calls and
// to fail or slow down creation on demand. The test executable exports them, so
// they take precedence over libsecp256k1's own for every library it dlopens.
namespace {

// These counters are never reset. signer_ is also created and destroyed through the wrappers, so
// fixtures read them relative to baselines taken at load.
std::atomic<int> contexts_created{0};
std::atomic<int> contexts_destroyed{0};
std::atomic<unsigned int> last_create_flags{0};
std::atomic<bool> fail_creation{false};
std::atomic<bool> slow_creation{false};

template <class Fn>
Fn next_definition(const char* name) {
  // RTLD_NEXT searches the objects loaded after this executable, which finds libsecp256k1's own
  // definition. Without one there is nothing to forward to, so the process aborts.
  void* symbol = dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "no definition of %s after the test's own\n", name);
    std::abort();
  }
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) secp256k1_context* secp256k1_context_create(
    unsigned int flags) {
  // The function-local static is resolved once, with initialisation that is thread-safe in C++.
  // This matters because sixteen threads may enter this wrapper together.
  static const auto real =
      next_definition<secp256k1_context* (*)(unsigned int)>("secp256k1_context_create");
  // The flags are recorded even for a creation that is made to fail, so a test can see what the
  // library asked for.
  last_create_flags.store(flags);
  if (fail_creation.load()) {
    // Returns before counting, so a failed creation leaves created() at 0.
    return nullptr;
  }
  if (slow_creation.load()) {
    // Holds every racing first call inside creation so they all overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  secp256k1_context* created = real(flags);
  if (created != nullptr) {
    contexts_created.fetch_add(1);
  }
  return created;
}

extern "C" __attribute__((visibility("default"))) void secp256k1_context_destroy(
    secp256k1_context* context) {
  static const auto real =
      next_definition<void (*)(secp256k1_context*)>("secp256k1_context_destroy");
  // Counted before forwarding, for every destroy, including the destroy of signer_ in
  // TearDownTestSuite.
  contexts_destroyed.fetch_add(1);
  real(context);
}

namespace {

using Bytes32 = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;
using PublicKey = std::array<unsigned char, 65>;
using KeyquillFn = int (*)(const unsigned char*, const unsigned char*, int, unsigned char*);

// Outputs are pre-filled with this byte, so any write by the library shows up as a difference from
// sentinel_output().
constexpr unsigned char SENTINEL = 0xa5;

PublicKey sentinel_output() {
  PublicKey out;
  out.fill(SENTINEL);
  return out;
}

// Reads 64 digits two at a time with %2x. A pair that does not scan leaves its byte at 0.
Bytes32 from_hex(const char* hex) {
  Bytes32 out{};
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned int byte = 0;
    std::sscanf(hex + 2 * i, "%2x", &byte);
    out[i] = static_cast<unsigned char>(byte);
  }
  return out;
}

// r fills bytes 0..31 and s fills bytes 32..63, the r || s layout keyquill_jni parses.
Signature compact(const Bytes32& r, const Bytes32& s) {
  Signature sig;
  std::copy(r.begin(), r.end(), sig.begin());
  std::copy(s.begin(), s.end(), sig.begin() + 32);
  return sig;
}

// ORDER is the secp256k1 group order n. n - 1 is the largest valid secret key, and its public key
// is -G.
const Bytes32 ORDER = from_hex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");
const Bytes32 ORDER_MINUS_ONE =
    from_hex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140");
const Bytes32 GENERATOR_X =
    from_hex("79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798");
const Bytes32 ZERO{};
const Bytes32 ONE = from_hex("0000000000000000000000000000000000000000000000000000000000000001");
const Bytes32 ALL_ONES =
    from_hex("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");

struct Signed {
  Bytes32 hash;
  Signature signature;
  int recovery_id;
  PublicKey public_key;
};

class KeyquillTest : public ::testing::Test {
 protected:
  // This creation goes through the wrapper and raises the global counters, which is why per-test
  // baselines are needed.
  static void SetUpTestSuite() { signer_ = secp256k1_context_create(SECP256K1_CONTEXT_NONE); }
  static void TearDownTestSuite() {
    secp256k1_context_destroy(signer_);
    signer_ = nullptr;
  }

  // Signs with libsecp256k1's own recoverable signing and records the key it derives.
  static Signed sign(const Bytes32& secret_key, const Bytes32& hash) {
    Signed out{};
    out.hash = hash;
    EXPECT_EQ(secp256k1_ec_seckey_verify(signer_, secret_key.data()), 1);
    secp256k1_ecdsa_recoverable_signature sig;
    EXPECT_EQ(secp256k1_ecdsa_sign_recoverable(signer_, &sig, hash.data(), secret_key.data(),
                                               nullptr, nullptr),
              1);
    // Writes the recovery id chosen by libsecp256k1 into out.recovery_id alongside the 64-byte
    // compact signature.
    EXPECT_EQ(secp256k1_ecdsa_recoverable_signature_serialize_compact(signer_, out.signature.data(),
                                                                      &out.recovery_id, &sig),
              1);
    secp256k1_pubkey pubkey;
    EXPECT_EQ(secp256k1_ec_pubkey_create(signer_, &pubkey, secret_key.data()), 1);
    size_t length = out.public_key.size();
    EXPECT_EQ(secp256k1_ec_pubkey_serialize(signer_, out.public_key.data(), &length, &pubkey,
                                            SECP256K1_EC_UNCOMPRESSED),
              1);
    EXPECT_EQ(length, out.public_key.size());
    return out;
  }

  // A varied, reproducible key and hash per seed.
  static Signed sign_seeded(unsigned seed) {
    Bytes32 secret_key;
    Bytes32 hash;
    for (unsigned i = 0; i < 32; ++i) {
      // For seed 0, key byte i is 29i + 7 mod 256, giving 7, 36, 65, and so on. Hash byte i is
      // 101i + 3 mod 256, giving 3, 104, 205, and so on.
      secret_key[i] = static_cast<unsigned char>(seed * 131 + i * 29 + 7);
      hash[i] = static_cast<unsigned char>(seed * 37 + i * 101 + 3);
    }
    return sign(secret_key, hash);
  }

  // Every test starts from a freshly loaded library, so its context does not exist yet.
  void SetUp() override {
    // With RTLD_NOLOAD, dlopen returns null when the library is not yet loaded. That proves its
    // static context starts out null.
    ASSERT_EQ(dlopen(KEYQUILL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "library already loaded";
    load();
  }

  // Unloading must destroy exactly the contexts the library created and leave nothing loaded.
  void TearDown() override {
    if (handle_ != nullptr) {
      unload();
    }
    // Only unloading destroys the library's context, so an equal count shows its destructor freed
    // every context it kept.
    EXPECT_EQ(created(), destroyed());
  }

  void load() {
    // The library's calls to secp256k1_context_create resolve to the wrappers this executable
    // exports.
    handle_ = dlopen(KEYQUILL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    recover_ = reinterpret_cast<KeyquillFn>(dlsym(handle_, "keyquill_jni"));
    ASSERT_NE(recover_, nullptr) << dlerror();
    // The baselines are taken after loading, so created() and destroyed() count only calls made
    // through this library instance.
    created_base_ = contexts_created.load();
    destroyed_base_ = contexts_destroyed.load();
  }

  void unload() {
    // Closing the last handle runs the library's destructor. The RTLD_NOLOAD check then confirms
    // the next load gets fresh static state.
    ASSERT_EQ(dlclose(handle_), 0) << dlerror();
    handle_ = nullptr;
    recover_ = nullptr;
    EXPECT_EQ(dlopen(KEYQUILL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "library still loaded";
  }

  int recover(const Signed& s, unsigned char* out) const {
    return recover_(s.hash.data(), s.signature.data(), s.recovery_id, out);
  }

  // Context creations and destructions since the last load.
  int created() const { return contexts_created.load() - created_base_; }
  int destroyed() const { return contexts_destroyed.load() - destroyed_base_; }

  static inline secp256k1_context* signer_ = nullptr;
  void* handle_ = nullptr;
  KeyquillFn recover_ = nullptr;
  int created_base_ = 0;
  int destroyed_base_ = 0;
};

TEST_F(KeyquillTest, RecoversTheSignersKey) {
  std::vector<Signed> cases = {
      sign(ONE, ALL_ONES),          // key G; a hash above the group order is reduced
      sign(ORDER_MINUS_ONE, ZERO),  // key -G; the zero hash
      sign(ONE, ORDER),             // a hash that reduces to zero
  };
  for (unsigned seed = 0; seed < 48; ++seed) {
    cases.push_back(sign_seeded(seed));
  }

  std::set<int> ids_seen;
  for (const Signed& s : cases) {
    SCOPED_TRACE(::testing::PrintToString(s.hash));
    ids_seen.insert(s.recovery_id);
    PublicKey out = sentinel_output();
    ASSERT_EQ(recover(s, out.data()), 0);
    EXPECT_EQ(out, s.public_key);
    EXPECT_EQ(out[0], 0x04);

    // The other id names the other candidate point, never the signer.
    Signed flipped = s;
    // XOR with 1 swaps id 0 and id 1, which selects the other candidate point R. A failed recovery
    // is allowed; a success must give a different key.
    flipped.recovery_id ^= 1;
    PublicKey other = sentinel_output();
    if (recover(flipped, other.data()) == 0) {
      EXPECT_NE(other, s.public_key);
    }
  }
  EXPECT_EQ(ids_seen, (std::set<int>{0, 1}));
  // Every recovery, flipped ones included, reuses the single context made by the first call.
  EXPECT_EQ(created(), 1);
}

TEST_F(KeyquillTest, RejectsRecoveryIdsOtherThanZeroAndOne) {
  const Signed s = sign_seeded(1);
  // r = 2 lies below p - n and 2 + n is an x coordinate, so ids 2 and 3 do name
  // keys here: libsecp256k1 alone would recover them.
  const Signature high_x =
      compact(from_hex("0000000000000000000000000000000000000000000000000000000000000002"), ONE);
  for (int id : {2, 3}) {
    secp256k1_ecdsa_recoverable_signature parsed;
    secp256k1_pubkey pubkey;
    // Shows that libsecp256k1 itself accepts ids 2 and 3 here. The 1 returned below therefore
    // comes from keyquill's own check.
    ASSERT_EQ(
        secp256k1_ecdsa_recoverable_signature_parse_compact(signer_, &parsed, high_x.data(), id),
        1);
    ASSERT_EQ(secp256k1_ecdsa_recover(signer_, &pubkey, &parsed, s.hash.data()), 1);
  }

  for (const Signature& sig : {s.signature, high_x}) {
    // Negative ids cast to large unsigned values, for example INT_MIN becomes 0x80000000. All of
    // them are refused before parsing, so the output keeps its sentinel bytes.
    for (int id : {2, 3, 4, -1, -2, -4, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(id);
      PublicKey out = sentinel_output();
      EXPECT_EQ(recover_(s.hash.data(), sig.data(), id, out.data()), 1);
      EXPECT_EQ(out, sentinel_output());
    }
  }
}

TEST_F(KeyquillTest, RejectsNullPointers) {
  const Signed s = sign_seeded(2);
  struct Case {
    const char* name;
    bool null_hash, null_signature, null_output;
  };
  for (const Case& c : {Case{"hash", true, false, false}, Case{"signature", false, true, false},
                        Case{"output", false, false, true}, Case{"all", true, true, true}}) {
    SCOPED_TRACE(c.name);
    PublicKey out = sentinel_output();
    EXPECT_EQ(recover_(c.null_hash ? nullptr : s.hash.data(),
                       c.null_signature ? nullptr : s.signature.data(), s.recovery_id,
                       c.null_output ? nullptr : out.data()),
              1);
    EXPECT_EQ(out, sentinel_output());
  }
}

TEST_F(KeyquillTest, RejectsSignaturesThatYieldNoKey) {
  const Signed valid = sign_seeded(3);
  Bytes32 valid_r;
  Bytes32 valid_s;
  std::copy_n(valid.signature.begin(), 32, valid_r.begin());
  std::copy_n(valid.signature.begin() + 32, 32, valid_s.begin());
  // x = 5 is on no point of the curve: 5^3 + 7 is not a square mod p.
  const Bytes32 no_point_x =
      from_hex("0000000000000000000000000000000000000000000000000000000000000005");
  struct Case {
    const char* name;
    Bytes32 hash, r, s;
    int recovery_id;
  };
  // Zero or out-of-range r and s, and an r with no curve point, fail either in parsing or in
  // recovery. Either way the result is 1 with no write.
  const Case cases[] = {
      {"r zero", valid.hash, ZERO, valid_s, valid.recovery_id},
      {"s zero", valid.hash, valid_r, ZERO, valid.recovery_id},
      {"r equals n", valid.hash, ORDER, valid_s, valid.recovery_id},
      {"s equals n", valid.hash, valid_r, ORDER, valid.recovery_id},
      {"r all ones", valid.hash, ALL_ONES, valid_s, valid.recovery_id},
      {"s all ones", valid.hash, valid_r, ALL_ONES, valid.recovery_id},
      {"r not an x coordinate, id 0", valid.hash, no_point_x, ONE, 0},
      {"r not an x coordinate, id 1", valid.hash, no_point_x, ONE, 1},
      // R = G, s = 1, e = 1: the key r^-1 (sR - eG) is the point at infinity.
      {"key at infinity", ONE, GENERATOR_X, ONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Signature sig = compact(c.r, c.s);
    PublicKey out = sentinel_output();
    EXPECT_EQ(recover_(c.hash.data(), sig.data(), c.recovery_id, out.data()), 1);
    EXPECT_EQ(out, sentinel_output());
  }
}

TEST_F(KeyquillTest, FirstCallWithNullArgumentsCreatesTheContext) {
  // keyquill_jni gets its context before checking pointers, so even this failing call creates one,
  // with the VERIFY flag.
  EXPECT_EQ(recover_(nullptr, nullptr, 0, nullptr), 1);
  EXPECT_EQ(created(), 1);
  EXPECT_EQ(last_create_flags.load(), static_cast<unsigned int>(SECP256K1_CONTEXT_VERIFY));

  const Signed s = sign_seeded(4);
  PublicKey out = sentinel_output();
  EXPECT_EQ(recover(s, out.data()), 0);
  EXPECT_EQ(out, s.public_key);
  // The second call reuses that context, and nothing is destroyed before unload.
  EXPECT_EQ(created(), 1);
  EXPECT_EQ(destroyed(), 0);
}

TEST_F(KeyquillTest, FailedContextCreationIsRetried) {
  const Signed s = sign_seeded(5);
  PublicKey out = sentinel_output();
  // Creation fails, so the library returns 1 and its context stays null. The next call then tries
  // again and succeeds.
  fail_creation.store(true);
  const int failed = recover(s, out.data());
  fail_creation.store(false);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(out, sentinel_output());
  EXPECT_EQ(created(), 0);

  EXPECT_EQ(recover(s, out.data()), 0);
  EXPECT_EQ(out, s.public_key);
  EXPECT_EQ(created(), 1);
}

TEST_F(KeyquillTest, ConcurrentFirstCallsAgreeOnOneContext) {
  constexpr int THREADS = 16;
  std::vector<Signed> cases;
  for (int i = 0; i < THREADS; ++i) {
    cases.push_back(sign_seeded(100 + i));
  }
  std::vector<PublicKey> outputs(THREADS, sentinel_output());
  std::vector<int> results(THREADS, -1);

  // The 20 ms delay in creation, together with the latch releasing all 16 threads at once, makes
  // the first calls overlap inside context_get.
  slow_creation.store(true);
  {
    std::latch start(THREADS);
    // The jthreads join when this scope ends, so every result is written before slow_creation is
    // cleared and the results are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < THREADS; ++i) {
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        results[i] = recover(cases[i], outputs[i].data());
      });
    }
  }
  slow_creation.store(false);

  for (int i = 0; i < THREADS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(outputs[i], cases[i].public_key);
  }
  // Racing creators may each build a context, but only one survives.
  EXPECT_GE(created(), 1);
  // Threads that lose the race destroy their own context at once, so exactly one context stays
  // alive until unload.
  EXPECT_EQ(created() - destroyed(), 1);
}

TEST_F(KeyquillTest, ReloadingStartsWithANewContext) {
  const Signed s = sign_seeded(6);
  // On cycles 0 and 2 the library is unloaded unused, so created() is 0. On cycles 1 and 3 one
  // context is created and then destroyed by unload.
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle > 0) {
      // Cycle 0 uses the load already done by SetUp.
      ASSERT_NO_FATAL_FAILURE(load());
    }
    // Odd cycles use the library, even ones unload a context that was never created.
    if (cycle % 2 == 1) {
      PublicKey out = sentinel_output();
      EXPECT_EQ(recover(s, out.data()), 0);
      EXPECT_EQ(out, s.public_key);
      EXPECT_EQ(created(), 1);
    }
    ASSERT_NO_FATAL_FAILURE(unload());
    // Still measured against the baseline from this cycle's load.
    EXPECT_EQ(created(), cycle % 2);
    EXPECT_EQ(destroyed(), created());
  }
}

TEST(KeyquillLibrary, ExportsOnlyKeyquillJni) {
  // nm -D --defined-only lists the dynamic symbols the library defines. The path is single-quoted
  // so the shell keeps it whole.
  const std::string command = std::string("nm -D --defined-only '") + KEYQUILL_LIBRARY_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char type = 0;
    char name[256] = {};
    // "<address> <type> <name>"
    if (std::sscanf(line, "%*s %c %255s", &type, name) == 2) {
      names.push_back(std::string(1, type) + " " + name);
    }
  }
  // A status of 0 means nm ran and exited successfully.
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(names, std::vector<std::string>{"T keyquill_jni"});
}

}  // namespace
