/*
 * Makes and checks Argon2id password hashes through Argon2's context interface. Hash draws a salt
 * and encodes the digest with its costs; Verify reads costs and lengths back from the stored text,
 * not from params_, so hashes made with other settings still check. Both fill in an argon2_context
 * through Context, whose callbacks lend out the calling thread's mapping, so hashes on different
 * threads share no memory and take no lock.
 */
#include "server/accounts/password_hasher.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "base/secret_text.h"

namespace server {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kDigestBytes = 32;
// What a stored hash may ask for, so that a damaged or planted record cannot make a check take
// gigabytes or minutes.
constexpr uint32_t kMaxMemoryKib = 1024 * 1024, kMaxPasses = 64, kMaxLanes = 16;
// Counted in decoded bytes, not base64 characters. The upper bounds also size the buffers that
// FromBase64 decodes into, so a longer field fails there.
constexpr size_t kMinStoredSalt = 8, kMaxStoredSalt = 64, kMinStoredDigest = 16, kMaxStoredDigest = 64;

// The thread's hash memory, mapped once and kept for the next hash until released.
struct ThreadMemory {
  uint8_t* base = nullptr;
  size_t size = 0;
  void Release() {
    if (base) munmap(base, size);
    base = nullptr;
    size = 0;
  }
  // Runs when the thread ends, so a worker that never called ReleaseThreadMemory still unmaps its
  // area.
  ~ThreadMemory() { Release(); }
};
thread_local ThreadMemory threadMemory;

// The area grows when a request is larger and does not shrink by itself: after a 64 MiB check, a
// 19 MiB hash runs in the same 64 MiB.
int AllocateFromThread(uint8_t** memory, size_t bytes) {
  if (threadMemory.size < bytes) {
    // Releasing first keeps the old and new areas from being held together, and leaves base null
    // and size 0 if mmap fails, so the next hash simply tries again.
    threadMemory.Release();
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
    threadMemory.base = static_cast<uint8_t*>(mapped);
    threadMemory.size = bytes;
  }
  *memory = threadMemory.base;
  return ARGON2_OK;
}
// Has to be set even though it does nothing: without a free callback Argon2 would call free() on
// memory that came from mmap.
void KeepForThread(uint8_t*, size_t) {}  // Argon2 has wiped it already

std::string Base64(const uint8_t* data, size_t size) {
  // The macro counts the terminating zero: 16 salt bytes take 22 characters, so the string starts
  // at 23 and ends at 22.
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
  out.pop_back();  // the terminating zero
  return out;
}

bool FromBase64(std::string_view text, size_t minBytes, size_t maxBytes, std::vector<uint8_t>& out) {
  out.assign(maxBytes, 0);
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports success even when it stops at a foreign character, so
  // `end` must be compared with the end of the text.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
      end != text.data() + text.size() || length < minBytes)
    return false;
  out.resize(length);
  return true;
}

// Reads `name=<number>` from the front of `text` into `value`, within [lo, hi].
bool ReadField(std::string_view& text, std::string_view name, uint32_t lo, uint32_t hi, uint32_t& value) {
  if (text.substr(0, name.size()) != name) return false;
  text.remove_prefix(name.size());
  // An unsigned from_chars takes no sign or white space, and a number past 32 bits sets ec instead
  // of wrapping. From "$m=19456,t=2" this leaves ",t=2", which is where the next call starts.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || value < lo || value > hi) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

struct StoredHash {
  uint32_t memoryKib = 0, passes = 0, lanes = 0;
  std::vector<uint8_t> salt, digest;
};

// "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<digest>", base64 without padding.
bool Decode(std::string_view text, StoredHash& out) {
  uint32_t version = 0;
  // Equal bounds admit version 19 alone, the one Context sets. The fields must come in this order,
  // as each call reads from where the last one stopped.
  if (!ReadField(text, "$argon2id$v=", ARGON2_VERSION_13, ARGON2_VERSION_13, version) ||
      !ReadField(text, "$m=", 8, kMaxMemoryKib, out.memoryKib) ||
      !ReadField(text, ",t=", 1, kMaxPasses, out.passes) ||
      !ReadField(text, ",p=", 1, kMaxLanes, out.lanes) || text.empty() || text.front() != '$')
    return false;
  text.remove_prefix(1);
  size_t mark = text.find('$');
  // Argon2 needs 8 KiB for each lane: with p=4, m=32 passes and m=31 fails.
  return mark != std::string_view::npos && out.memoryKib >= 8 * out.lanes &&
         FromBase64(text.substr(0, mark), kMinStoredSalt, kMaxStoredSalt, out.salt) &&
         FromBase64(text.substr(mark + 1), kMinStoredDigest, kMaxStoredDigest, out.digest);
}

// The context holds bare pointers into password, salt and out, so all three must outlive the
// Argon2 call. The password is not const because the clear flag lets Argon2 overwrite it; callers
// pass a copy.
argon2_context Context(std::string& password, std::vector<uint8_t>& salt, uint8_t* out, size_t outBytes,
                       uint32_t memoryKib, uint32_t passes, uint32_t lanes) {
  argon2_context context{};
  context.out = out;
  context.outlen = static_cast<uint32_t>(outBytes);
  context.pwd = reinterpret_cast<uint8_t*>(password.data());
  context.pwdlen = static_cast<uint32_t>(password.size());
  context.salt = salt.data();
  context.saltlen = static_cast<uint32_t>(salt.size());
  context.t_cost = passes;
  context.m_cost = memoryKib;
  context.lanes = lanes;
  // Threads change only the speed. The lanes go into the digest, so a stored p=4 still checks on
  // one thread.
  context.threads = 1;  // the worker pool is the parallelism
  context.version = ARGON2_VERSION_13;
  context.allocate_cbk = AllocateFromThread;
  context.free_cbk = KeepForThread;
  context.flags = ARGON2_FLAG_CLEAR_PASSWORD;
  return context;
}

}  // namespace

HashParams HashParams::ForTestsOnly() {
  return HashParams{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashParams params) : params_(params) {
  base::EnsureSodium();
  // Made with params_, which Verify reads back from the text, so a dummy check costs the same as
  // checking a hash this object made.
  dummyHash_ = Hash("not a password anyone has").value_or("");
  ReleaseThreadMemory();  // the constructing thread is seldom a hash worker
}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) const {
  std::vector<uint8_t> salt(kSaltBytes);
  randombytes_buf(salt.data(), salt.size());
  uint8_t digest[kDigestBytes];
  std::string secret = password;  // Argon2 wipes its copy
  // Argon2 counts memory in KiB: the default 19922944 bytes become 19456, the number that is also
  // written into the text.
  const uint32_t memoryKib = static_cast<uint32_t>(params_.memLimitBytes / 1024);
  const uint32_t passes = static_cast<uint32_t>(params_.opsLimit);
  argon2_context context = Context(secret, salt, digest, sizeof digest, memoryKib, passes, 1);
  if (argon2_ctx(&context, Argon2_id) != ARGON2_OK) return std::nullopt;
  std::string encoded = "$argon2id$v=19$m=" + std::to_string(memoryKib) + ",t=" + std::to_string(passes) +
                        ",p=1$" + Base64(salt.data(), salt.size()) + "$" + Base64(digest, sizeof digest);
  sodium_memzero(digest, sizeof digest);
  return encoded;
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) const {
  StoredHash stored;
  if (!Decode(encodedHash, stored)) return false;
  // The output length goes into the hash itself, so a 16-byte digest is no prefix of a 32-byte
  // one; the computed size must equal the stored one.
  std::vector<uint8_t> computed(stored.digest.size());
  std::string secret = password;
  argon2_context context = Context(secret, stored.salt, computed.data(), computed.size(), stored.memoryKib,
                                   stored.passes, stored.lanes);
  // Computes into `computed` and compares with the stored digest in constant time.
  return argon2_verify_ctx(&context, reinterpret_cast<const char*>(stored.digest.data()), Argon2_id) ==
         ARGON2_OK;
}

void PasswordHasher::VerifyDummy(const std::string& password) const {
  Verify(dummyHash_, password);
}

void PasswordHasher::ReleaseThreadMemory() {
  threadMemory.Release();
}

}  // namespace server
