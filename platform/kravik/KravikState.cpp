// States, allocation, scopes and ownership.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/kravik/KravikCounts.h"
#include "platform/kravik/KravikInternal.h"

namespace kravik {
namespace detail {

// Marks an array that outlives its scope: closing the scope moves it to chains[0] instead of
// freeing it.
constexpr uint32_t nfKept = 1;
// Marks an array whose memory resultMatr or resultVec may take for a result; they clear the mark
// when they do.
constexpr uint32_t nfOverwrite = 2;
// Alignment of blocks and element data, and also the step between the size classes of small
// blocks.
constexpr size_t kAlign = 64;

struct Chain;

// Bookkeeping that precedes an array's header inside its allocation.
struct Node {
  Node* prev = nullptr;
  Node* next = nullptr;
  Chain* chain = nullptr;   // null once unchained
  // The state whose lock covers the links and whose spares receive the block on release; null
  // after _unchainArr.
  StateImpl* owner = nullptr;
  void* block = nullptr;    // allocation base
  size_t size = 0;          // bytes of the block
  uint32_t flags = 0;
};

// An intrusive list: the sentinel spares linkTail and unlink any test for the ends. An empty chain
// points at itself, so it must stay at its address, which is why chains are held by pointer.
struct Chain {
  Node head;  // sentinel of a circular list
  Chain() { head.prev = head.next = &head; }
  bool empty() const { return head.next == &head; }
};

// Two locks are used: mu covers the chains and the links of their nodes, spareMu the stores of
// freed blocks. Freeing a chain takes spareMu while mu is held, so code that needs both must take
// mu first.
struct StateImpl {
  std::mutex mu;
  // chains[0] holds what was allocated outside any scope and what scopes kept.
  std::vector<std::unique_ptr<Chain>> chains;
  std::vector<std::unique_ptr<Chain>> spareChains;  // emptied chains, taken again by new scopes
  // Scopes opened on top of `chains` that nothing was allocated in yet: their chains are made
  // by the first allocation (most scopes allocate nothing).  Only the state's own thread, which
  // opens, closes and allocates in its scopes, reads and writes it.
  int lazyChains = 0;
  std::string err;
  // Only the pointers are stored, so a name given to Trace must live at least as long as the Trace
  // object.
  std::vector<const char*> trace;     // live stack of routine names
  std::vector<std::string> errTrace;  // the stack as it stood at the last error
  ArrStateRec* rec = nullptr;
  // Large blocks of freed arrays, kept for the next array of the same size: a tool that runs
  // again allocates the same images, and fresh pages would fault in on every run.
  std::mutex spareMu;
  std::vector<std::pair<size_t, void*>> spare;
  size_t spareBytes = 0;
  // Small blocks by size class (bytes / 64): routines make and free many small vectors, and
  // aligned allocation of each costs more than the work on it.
  std::vector<std::vector<void*>> small;
  size_t smallBytes = 0;
  bool dying = false;  // set while the state frees everything: nothing is kept then
  uint64_t random = 0x9E3779B97F4A7C15ull;  // the state's pseudo-random generator
  // Spare blocks belong to no array and hang in no chain, so this is the only place that returns
  // the remaining ones to the heap.
  ~StateImpl() {
    for (auto& [size, block] : spare) std::free(block);
    for (auto& blocks : small)
      for (void* block : blocks) std::free(block);
  }
};

namespace {

// Arrays alive across all states; blocks waiting as spares are not counted.
std::atomic<long> gLive{0};

constexpr size_t roundUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
// Distance from the block's base to the elements. It holds the node and the header, and being a
// multiple of kAlign it leaves the elements as aligned as the block.
constexpr size_t kDataOffset = roundUp(sizeof(Node) + sizeof(ArrayHeader), kAlign);

inline Node* nodeOf(const void* a) { return reinterpret_cast<Node*>(arrHeader(a)->word[hwNode]); }

// A chain on top of the state's, a spare one where there is (under the state's lock).
void pushChain(StateImpl* s) {
  if (s->spareChains.empty()) {
    s->chains.push_back(std::make_unique<Chain>());
  } else {
    s->chains.push_back(std::move(s->spareChains.back()));
    s->spareChains.pop_back();
  }
}

// The caller holds the lock of the state that owns the chain, and the node must not be in another
// chain.
void linkTail(Chain* c, Node* n) {
  n->chain = c;
  n->prev = c->head.prev;
  n->next = &c->head;
  c->head.prev->next = n;
  c->head.prev = n;
}

void unlink(Node* n) {
  // An array taken out of its chain earlier has nothing to undo. The owner is left set, because
  // release still needs it.
  if (!n->chain) return;
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->prev = n->next = nullptr;
  n->chain = nullptr;
}

constexpr size_t kSpareMin = size_t(256) << 10;  // blocks between the small ones and this stay with malloc
constexpr size_t kSpareBytes = size_t(32) << 20;  // per state
constexpr size_t kSpareBlocks = 8;

constexpr size_t kSmallMax = 4096;                 // blocks up to this size are kept by class
constexpr size_t kSmallPerClass = 1024;
constexpr size_t kSmallBytes = size_t(4) << 20;  // per state

// Keeps the block as a spare of its state; false when it is not kept.
bool keepSpare(StateImpl* s, void* block, size_t size) {
  if (s && size <= kSmallMax) {
    std::lock_guard<std::mutex> lock(s->spareMu);
    if (s->dying || s->smallBytes + size > kSmallBytes) return false;
    // The table is made on first use with 4096 / 64 + 1 = 65 entries, so that a block of exactly
    // kSmallMax bytes has a class too.
    if (s->small.empty()) s->small.resize(kSmallMax / kAlign + 1);
    // Sizes are multiples of kAlign, so a class holds blocks of one size only: 192 bytes always
    // means class 3.
    std::vector<void*>& blocks = s->small[size / kAlign];
    if (blocks.size() >= kSmallPerClass) return false;
    blocks.push_back(block);
    s->smallBytes += size;
    return true;
  }
  if (!s || size < kSpareMin) return false;
  std::lock_guard<std::mutex> lock(s->spareMu);
  if (s->dying || s->spare.size() >= kSpareBlocks || s->spareBytes + size > kSpareBytes) return false;
  s->spare.emplace_back(size, block);
  s->spareBytes += size;
  return true;
}

// Answers null when no block of exactly this size is stored, and the caller then allocates. A
// block keeps the contents it had when it was freed.
void* takeSpare(StateImpl* s, size_t size) {
  if (size <= kSmallMax) {
    std::lock_guard<std::mutex> lock(s->spareMu);
    if (s->small.empty() || s->small[size / kAlign].empty()) return nullptr;
    void* block = s->small[size / kAlign].back();
    s->small[size / kAlign].pop_back();
    s->smallBytes -= size;
    return block;
  }
  if (size < kSpareMin) return nullptr;
  std::lock_guard<std::mutex> lock(s->spareMu);
  // The search starts at the block stored last. Only an equal size will do, because allocate
  // records the requested total as the size of the block.
  for (size_t i = s->spare.size(); i-- > 0;)
    if (s->spare[i].first == size) {
      void* block = s->spare[i].second;
      s->spare.erase(s->spare.begin() + static_cast<std::ptrdiff_t>(i));
      s->spareBytes -= size;
      return block;
    }
  return nullptr;
}

// Releases an array's memory; the caller has unlinked it (its owner, when it has one, is
// still set).  The block goes to the owner's spares, or to `keeper`'s for an array taken out
// of every state (held by an object that frees it itself).
void release(void* a, StateImpl* keeper = nullptr) {
  ArrayHeader* h = arrHeader(a);
  // The tag is freed here only if the array owns a copy; a name set by _tagArr is left alone.
  if (h->word[hwOwnTag]) std::free(reinterpret_cast<void*>(h->word[hwOwnTag]));
  h->word[hwMagic] = 0;
  Node* n = nodeOf(a);
  // The node lies inside the block, so its members are read out before the block is stored or
  // freed.
  void* block = n->block;
  const size_t size = n->size;
  // With neither an owner nor a keeper, keepSpare declines and the block goes straight back to the
  // heap.
  if (!keepSpare(n->owner ? n->owner : keeper, block, size)) std::free(block);
  gLive.fetch_sub(1, std::memory_order_relaxed);
}

void* dataOfNode(Node* n) { return static_cast<char*>(n->block) + kDataOffset; }

// Allocates the block of one array and fills its header; links it into the state's
// innermost chain.
void* allocate(ArrState state, TypeDesc type, bool matrix, size_t rows, size_t cols, size_t payload) {
  size_t total = kDataOffset + payload;
  // std::aligned_alloc expects a multiple of the alignment, and the spare lists need exact
  // classes. A payload of 100 bytes thus occupies 128 behind the offset.
  total = roundUp(total, kAlign);
  StateImpl* s = state->impl;
  void* block = takeSpare(s, total);
  if (!block) block = std::aligned_alloc(kAlign, total);
  if (!block) return nullptr;
  gLive.fetch_add(1, std::memory_order_relaxed);
  Node* n = new (block) Node;
  n->block = block;
  n->size = total;
  char* data = static_cast<char*>(block) + kDataOffset;
  ArrayHeader* h = arrHeader(data);
  // Only the header is cleared; the payload stays uninitialised, or holds old data when the block
  // was a spare.
  std::memset(h, 0, sizeof(*h));
  h->word[hwNode] = reinterpret_cast<uint64_t>(n);
  h->word[hwFlags] = matrix ? ArrFlagMatrix : 0;
  h->word[hwElemSize] = type->size;
  h->word[hwType] = reinterpret_cast<uint64_t>(type);
  // For a vector these two words hold the capacity and the length, as _newVecAlign passes them in
  // place of columns and rows.
  h->word[hwCols] = cols;
  h->word[hwRows] = rows;
  h->word[hwMagic] = ArrMagic;
  std::lock_guard<std::mutex> lock(s->mu);
  // All pending scopes get their chains now, so that the last chain is the innermost scope. After
  // two _newArrChain calls, the first allocation adds two chains and links the array into the
  // second.
  for (; s->lazyChains > 0; --s->lazyChains) pushChain(s);
  n->owner = s;
  linkTail(s->chains.back().get(), n);
  return data;
}

std::string vformat(const char* fmt, va_list ap) {
  char buf[512];
  va_list ap2;
  // The first vsnprintf uses up ap, so the second pass for long texts needs its own copy.
  va_copy(ap2, ap);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  std::string out;
  if (n < 0) {
    out = fmt;
  } else if (static_cast<size_t>(n) < sizeof buf) {
    out.assign(buf, static_cast<size_t>(n));
  } else {
    // One more for the terminating zero that vsnprintf writes, cut off again below: a text of 600
    // characters is formatted into 601 and trimmed to 600.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}

// Empties the chain, with the owning state's lock held by the caller. Kept arrays move to keepTo
// with their mark still set; when keepTo is null they are freed like the others.
void freeChainContents(Chain* c, Chain* keepTo, StateImpl* keepOwner) {
  Node* n = c->head.next;
  while (n != &c->head) {
    // Read before the node is touched: unlink clears the pointer and release may free the memory
    // the node lies in.
    Node* next = n->next;
    if (keepTo && (n->flags & nfKept)) {
      unlink(n);
      n->owner = keepOwner;
      linkTail(keepTo, n);
    } else {
      unlink(n);
      release(dataOfNode(n));
    }
    n = next;
  }
}

}  // namespace

// Records the error and answers null, so that a routine can return the call itself. Without a
// state nothing is recorded.
void* fail(ArrState state, const char* fmt, ...) {
  if (!state || !state->impl) return nullptr;
  va_list ap;
  va_start(ap, fmt);
  // Formatted in full before err is replaced, so an argument may point into the previous error
  // text.
  std::string text = vformat(fmt, ap);
  va_end(ap);
  StateImpl* s = state->impl;
  s->err = std::move(text);
  // Points into err, so the text is valid only until the next error, _clearErr or the end of the
  // state.
  state->errText = s->err.c_str();
  // Copied because the live stack unwinds as the Trace objects of the failing routines go out of
  // scope.
  s->errTrace.assign(s->trace.begin(), s->trace.end());
  state->traceDepth = static_cast<int>(s->errTrace.size());
  // Called last, when the text and the trace can already be read from the state.
  if (state->errFunc) state->errFunc(state, state->errText);
  return nullptr;
}

void log(ArrState state, const char* fmt, ...) {
  if (!state || !state->logFunc) return;
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformat(fmt, ap);
  va_end(ap);
  state->logFunc(text.c_str());
}

Trace::Trace(ArrState state, const char* name) : state_(state) {
  if (state_ && state_->impl) state_->impl->trace.push_back(name);
}

Trace::~Trace() {
  if (state_ && state_->impl && !state_->impl->trace.empty()) state_->impl->trace.pop_back();
}

bool checkState(ArrState state) { return state && state->impl; }

bool checkArr(ArrState state, const void* a, const char* routine) {
  if (isArr(a)) return true;
  fail(state, "%s: not an array", routine);
  return false;
}

// A null type accepts a matrix of any element type; checkVec treats it the same way.
bool checkMatr(ArrState state, const void* a, TypeDesc type, const char* routine) {
  if (!isMatr(a)) {
    fail(state, "%s: matrix expected", routine);
    return false;
  }
  if (type && arrType(a) != type) {
    fail(state, "%s: %s matrix expected, got %s", routine, type->name, arrType(a)->name);
    return false;
  }
  return true;
}

bool checkVec(ArrState state, const void* a, TypeDesc type, const char* routine) {
  if (!isVec(a)) {
    fail(state, "%s: vector expected", routine);
    return false;
  }
  if (type && arrType(a) != type) {
    fail(state, "%s: %s vector expected, got %s", routine, type->name, arrType(a)->name);
    return false;
  }
  return true;
}

long liveArrays() { return gLive.load(); }

bool isOverwrite(const void* a) { return isArr(a) && (nodeOf(a)->flags & nfOverwrite); }
bool isKept(const void* a) { return isArr(a) && (nodeOf(a)->flags & nfKept); }

void* resultMatr(ArrState state, void* input, TypeDesc type, int rows, int cols) {
  // Type and shape must match exactly, as the row table is taken over unchanged.
  if (isMatr(input) && (nodeOf(input)->flags & nfOverwrite) && arrType(input) == type &&
      arrRows(input) == rows && arrCols(input) == cols) {
    // The permission holds for one result; otherwise the next routine given this array would write
    // over the result.
    nodeOf(input)->flags &= ~nfOverwrite;
    return input;
  }
  return _newMatrAlign(state, type, rows, cols, 0);
}

void* resultVec(ArrState state, void* input, TypeDesc type, int length) {
  // Here a larger capacity is enough: a marked vector with capacity 10 serves a result of length
  // 7.
  if (isVec(input) && (nodeOf(input)->flags & nfOverwrite) && arrType(input) == type && vecCap(input) >= length) {
    nodeOf(input)->flags &= ~nfOverwrite;
    setVecLen(input, length);
    return input;
  }
  return _newVecAlign(state, type, length, length, 0);
}

// Moves a vector to a block of another capacity. On success the old pointer is dead and the caller
// must use the answer; on failure the old vector is unchanged.
void* reallocVec(ArrState state, void* a, int capacity) {
  if (!checkVec(state, a, nullptr, "_resizeVec")) return nullptr;
  if (capacity < 0) return fail(state, "_resizeVec: negative capacity %d", capacity);
  TypeDesc type = arrType(a);
  // A smaller capacity cuts the vector: length 8 with capacity 5 keeps the first 5 elements.
  int len = vecLen(a) < capacity ? vecLen(a) : capacity;
  void* b = _newVecAlign(state, type, len, capacity, 0);
  if (!b) return nullptr;
  std::memcpy(b, a, static_cast<size_t>(len) * type->size);
  ArrayHeader* ha = arrHeader(a);
  ArrayHeader* hb = arrHeader(b);
  // The new array takes the old one's tag, marks and place in its scope.
  hb->word[hwTag] = ha->word[hwTag];
  hb->word[hwOwnTag] = ha->word[hwOwnTag];
  // The string has passed to the new array; left here, release(a) would free it under the new
  // owner.
  ha->word[hwOwnTag] = 0;
  Node* na = nodeOf(a);
  Node* nb = nodeOf(b);
  {
    std::lock_guard<std::mutex> lock(state->impl->mu);
    Chain* c = na->chain;
    StateImpl* owner = na->owner;
    // _newVecAlign linked the new array into the innermost scope. It has to live as long as the
    // old one did, so it leaves that chain, and stays unchained if the old one was.
    unlink(nb);
    nb->flags = na->flags;
    if (c) {
      // Insert b where a stood.
      nb->chain = c;
      nb->prev = na->prev;
      nb->next = na->next;
      na->prev->next = nb;
      na->next->prev = nb;
      na->prev = na->next = nullptr;
      na->chain = nullptr;
    }
    nb->owner = owner;
  }
  release(a);
  return b;
}

uint64_t& randomState(ArrState state) {
  // Callers without a state share one generator per thread, so the reference returned is always
  // usable.
  static thread_local uint64_t none = 0x9E3779B97F4A7C15ull;
  return state && state->impl ? state->impl->random : none;
}

}  // namespace detail

using namespace detail;

ArrState newArrState(int, int, int) {
  auto* rec = new (std::nothrow) ArrStateRec;
  if (!rec) return nullptr;
  auto* impl = new (std::nothrow) StateImpl;
  if (!impl) {
    delete rec;
    return nullptr;
  }
  // The root chain exists from the start and stays until the state is deleted; allocate and the
  // scope routines rely on chains never being empty.
  impl->chains.push_back(std::make_unique<Chain>());
  impl->rec = rec;
  rec->impl = impl;
  return rec;
}

// Ends a state. Without an heir every array in its chains is freed, even the kept ones; unchained
// arrays are in no chain and stay untouched.
void delArrState(ArrState state, ArrState heir) {
  if (!state || !state->impl) return;
  StateImpl* s = state->impl;
  {
    std::lock_guard<std::mutex> lock(s->spareMu);
    // Set before any array is released, so that blocks go to the heap instead of into spares about
    // to be discarded.
    s->dying = true;
  }
  if (heir && heir->impl && heir != state) {
    StateImpl* h = heir->impl;
    // std::scoped_lock takes both mutexes without risk of deadlock, whatever order another thread
    // uses.
    std::scoped_lock lock(s->mu, h->mu);
    Chain* root = h->chains.front().get();
    // Everything the state kept, and everything outside its scopes, is the heir's now.
    for (auto& c : s->chains) {
      Node* n = c->head.next;
      while (n != &c->head) {
        Node* next = n->next;
        // An unkept array in a scope still open is freed, while one in the first chain passes on
        // even without the mark.
        if ((n->flags & nfKept) || c.get() == s->chains.front().get()) {
          unlink(n);
          n->owner = h;
          linkTail(root, n);
        } else {
          unlink(n);
          release(dataOfNode(n));
        }
        n = next;
      }
    }
  } else {
    std::lock_guard<std::mutex> lock(s->mu);
    for (auto& c : s->chains) freeChainContents(c.get(), nullptr, nullptr);
  }
  state->impl = nullptr;
  // Both branches have released the lock by now, as a mutex must not be destroyed while held. The
  // destructor frees the spare blocks.
  delete s;
  delete state;
}

void _setErrFunc(ArrState state, ArrErrFunc f) {
  if (state) state->errFunc = f;
}

void _setLogFunc(ArrState state, ArrLogFunc f) {
  if (state) state->logFunc = f;
}

const char* _errStr(ArrState state) { return state ? state->errText : nullptr; }

void _clearErr(ArrState state) {
  if (!state || !state->impl) return;
  state->impl->err.clear();
  state->errText = nullptr;
  // A handled error leaves nothing pending; its stack stays printable until cleared or replaced.
  state->traceDepth = 0;
}

void _printTraceStack(ArrState state) {
  if (!state || !state->impl) return;
  // Backwards, so the routine in which the error arose is printed first and its callers follow.
  for (auto it = state->impl->errTrace.rbegin(); it != state->impl->errTrace.rend(); ++it)
    log(state, "  in %s\n", it->c_str());
}

void _clearTraceStack(ArrState state) {
  if (!state || !state->impl) return;
  state->impl->errTrace.clear();
  state->traceDepth = 0;
}

void* _newVecAlign(ArrState state, TypeDesc type, int length, int capacity, int) {
  if (!checkState(state)) return nullptr;
  if (!type) return fail(state, "_newVecAlign: no element type");
  if (length < 0 || capacity < 0) return fail(state, "_newVecAlign: negative size %d/%d", length, capacity);
  // A capacity below the length is raised to it, so passing 0 asks for an exact fit.
  if (capacity < length) capacity = length;
  size_t bytes = static_cast<size_t>(capacity) * type->size;
  void* a = allocate(state, type, false, static_cast<size_t>(length), static_cast<size_t>(capacity), bytes);
  if (!a) return fail(state, "_newVecAlign: out of memory (%d x %s)", capacity, type->name);
  return a;
}

void* _newMatrAlign(ArrState state, TypeDesc type, int rows, int cols, int) {
  if (!checkState(state)) return nullptr;
  if (!type) return fail(state, "_newMatrAlign: no element type");
  if (rows < 0 || cols < 0) return fail(state, "_newMatrAlign: negative size %d x %d", rows, cols);
  size_t step = static_cast<size_t>(cols) * type->size;
  // Tested by division, since the product itself could wrap around. Half the range is left for the
  // row table and the header.
  if (rows > 0 && step > std::numeric_limits<size_t>::max() / 2 / static_cast<size_t>(rows))
    return fail(state, "_newMatrAlign: size too large (%d x %d %s)", rows, cols, type->name);
  // The block begins with one pointer per row, and the elements follow at the next multiple of 64.
  // With 8-byte pointers, 10 rows take 80 bytes, so the elements start at 128.
  size_t table = roundUp(static_cast<size_t>(rows) * sizeof(void*), kAlign);
  void* a = allocate(state, type, true, static_cast<size_t>(rows), static_cast<size_t>(cols),
                     table + step * static_cast<size_t>(rows));
  if (!a) return fail(state, "_newMatrAlign: out of memory (%d x %d %s)", rows, cols, type->name);
  arrHeader(a)->word[hwStep] = step;
  char* first = static_cast<char*>(a) + table;
  void** rp = static_cast<void**>(a);
  // Rows follow each other without padding, so only the first is sure to start on a 64-byte
  // boundary.
  for (int r = 0; r < rows; ++r) rp[r] = first + step * static_cast<size_t>(r);
  return a;
}

void* _wrapMatr(ArrState state, TypeDesc type, int rows, int cols, void* data) {
  if (!checkState(state)) return nullptr;
  if (!type) return fail(state, "_wrapMatr: no element type");
  if (rows < 0 || cols < 0) return fail(state, "_wrapMatr: negative size %d x %d", rows, cols);
  if (!data && rows > 0 && cols > 0) return fail(state, "_wrapMatr: no rows");
  const size_t step = static_cast<size_t>(cols) * type->size;
  if (rows > 0 && step > std::numeric_limits<size_t>::max() / 2 / static_cast<size_t>(rows))
    return fail(state, "_wrapMatr: size too large (%d x %d %s)", rows, cols, type->name);
  // Only the row table is allocated. The elements stay in the caller's memory, which must outlive
  // the matrix and is not freed with it.
  void* a = allocate(state, type, true, static_cast<size_t>(rows), static_cast<size_t>(cols),
                     roundUp(static_cast<size_t>(rows) * sizeof(void*), kAlign));
  if (!a) return fail(state, "_wrapMatr: out of memory (%d x %d %s)", rows, cols, type->name);
  arrHeader(a)->word[hwStep] = step;
  void** rp = static_cast<void**>(a);
  for (int r = 0; r < rows; ++r) rp[r] = static_cast<char*>(data) + step * static_cast<size_t>(r);
  return a;
}

void* _setArr(ArrState state, void* a, int value) {
  if (!checkArr(state, a, "_setArr")) return nullptr;
  if (isMatr(a)) {
    // One call covers all rows because they lie end to end. The value is set byte by byte: 1 turns
    // a 32-bit integer into 0x01010101.
    if (arrRows(a) > 0) std::memset(matrRow<char>(a, 0), value, matrStep(a) * static_cast<size_t>(arrRows(a)));
  } else {
    // Covers the whole capacity, so elements that a later increase in length brings in are set as
    // well.
    std::memset(a, value, static_cast<size_t>(vecCap(a)) * elemSize(a));
  }
  return a;
}

void* _tagArr(ArrState state, void* a, const char* name) {
  if (!a) return nullptr;
  if (!checkArr(state, a, "_tagArr")) return nullptr;
  ArrayHeader* h = arrHeader(a);
  if (h->word[hwOwnTag]) {
    std::free(reinterpret_cast<void*>(h->word[hwOwnTag]));
    h->word[hwOwnTag] = 0;
  }
  // The pointer is stored, not the text, so the name must outlive its use as a tag; _ownTagArr
  // makes a copy instead.
  h->word[hwTag] = reinterpret_cast<uint64_t>(name);
  return a;
}

void* _ownTagArr(ArrState state, void* a, const char* name) {
  if (!a) return nullptr;
  if (!checkArr(state, a, "_ownTagArr")) return nullptr;
  ArrayHeader* h = arrHeader(a);
  char* copy = nullptr;
  if (name) {
    // Copied before the old tag is freed, so name may be the array's present tag, and running out
    // of memory leaves that tag in place.
    copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    if (!copy) return fail(state, "_ownTagArr: out of memory");
    std::strcpy(copy, name);
  }
  if (h->word[hwOwnTag]) std::free(reinterpret_cast<void*>(h->word[hwOwnTag]));
  h->word[hwOwnTag] = reinterpret_cast<uint64_t>(copy);
  h->word[hwTag] = reinterpret_cast<uint64_t>(copy);
  return a;
}

void _newArrChain(ArrState state) {
  if (!checkState(state)) return;
  // made when something is allocated in it
  ++state->impl->lazyChains;
  // Counts the scope at once, although its chain may not exist yet.
  ++state->chainCount;
}

void _deleteUnkept(ArrState state, int) {
  if (!checkState(state)) return;
  StateImpl* s = state->impl;
  // Pending scopes are always the innermost ones, so they are closed first, without touching the
  // chains or taking the lock.
  if (s->lazyChains > 0) {
    // nothing was allocated in the scope
    --s->lazyChains;
    --state->chainCount;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s->mu);
    if (s->chains.size() > 1) {
      std::unique_ptr<Chain> c = std::move(s->chains.back());
      s->chains.pop_back();
      // Kept arrays go to the first chain, not to the enclosing scope, so closing the outer scopes
      // does not free them either.
      freeChainContents(c.get(), s->chains.front().get(), s);
      state->chainCount = static_cast<int>(s->chains.size()) - 1;
      constexpr size_t kSpareChains = 16;
      // The chain is reused only if it was emptied, and no more than 16 are stored.
      if (c->empty() && s->spareChains.size() < kSpareChains) s->spareChains.push_back(std::move(c));
      return;
    }
  }
  // The lock has been released here, so an error function may itself allocate in this state;
  // std::mutex cannot be locked twice by one thread.
  fail(state, "_deleteUnkept: no open chain");
}

// Counts what hangs in the chains, including the root; arrays released from them by _unchainArr do
// not appear.
int liveArrayCount(ArrState state) {
  if (!checkState(state)) return 0;
  std::lock_guard<std::mutex> lock(state->impl->mu);
  int n = 0;
  for (const auto& c : state->impl->chains)
    for (const Node* k = c->head.next; k != &c->head; k = k->next) ++n;
  return n;
}

void* _keepArr(ArrState state, void* a) {
  if (!a) return nullptr;
  if (!checkArr(state, a, "_keepArr")) return nullptr;
  // Only sets the mark. The array stays in its scope until _deleteUnkept or _clearArrChains moves
  // it.
  nodeOf(a)->flags |= nfKept;
  return a;
}

void* _overwrite(ArrState state, void* a) {
  if (!a) return nullptr;
  if (!checkArr(state, a, "_overwrite")) return nullptr;
  nodeOf(a)->flags |= nfOverwrite;
  return a;
}

void _delArr(ArrState state, void* a) {
  if (!a) return;
  if (!checkArr(state, a, "_delArr")) return;
  Node* n = nodeOf(a);
  // The lock is that of the array's owner, which need not be the state passed in. An unchained
  // array has no links to protect.
  if (StateImpl* owner = n->owner; owner && n->chain) {
    std::lock_guard<std::mutex> lock(owner->mu);
    unlink(n);
  }
  // The given state receives the block when the array has no owner.
  release(a, state->impl);
}

void _delArrTree(ArrState state, void* a) {
  if (!a) return;
  if (!checkArr(state, a, "_delArrTree")) return;
  if (isVec(a) && arrType(a) == t::arr) {
    // The elements go first, because the slots that name them are gone once the container is
    // released.
    void** items = static_cast<void**>(a);
    for (int i = 0; i < vecLen(a); ++i)
      if (isArr(items[i])) _delArrTree(state, items[i]);
  }
  _delArr(state, a);
}

// Takes the array out of every scope and state. From then on nothing frees it automatically, and
// it has to be passed to _delArr.
void _unchainArr(ArrState state, void* a) {
  if (!a) return;
  if (!checkArr(state, a, "_unchainArr")) return;
  Node* n = nodeOf(a);
  if (StateImpl* owner = n->owner) {
    std::lock_guard<std::mutex> lock(owner->mu);
    unlink(n);
  }
  n->owner = nullptr;
}

// Makes an array of the same type, shape, capacity and tag. Elements are not copied, which is left
// to _copyArrData, and the kept and overwrite marks are not taken over.
void* _cloneArr(ArrState state, void* a) {
  if (!checkArr(state, a, "_cloneArr")) return nullptr;
  void* b = isMatr(a) ? _newMatrAlign(state, arrType(a), arrRows(a), arrCols(a), 0)
                      : _newVecAlign(state, arrType(a), vecLen(a), vecCap(a), 0);
  if (!b) return nullptr;
  ArrayHeader* ha = arrHeader(a);
  // An owned tag is duplicated, so that each array can free its own string; a borrowed one is
  // simply shared.
  if (ha->word[hwOwnTag]) {
    _ownTagArr(state, b, arrTag(a));
  } else {
    arrHeader(b)->word[hwTag] = ha->word[hwTag];
  }
  return b;
}

void* _copyArrData(ArrState state, void* src, void* dst) {
  if (!checkArr(state, src, "_copyArrData") || !checkArr(state, dst, "_copyArrData")) return nullptr;
  if (arrType(src) != arrType(dst) || isMatr(src) != isMatr(dst))
    return fail(state, "_copyArrData: type mismatch (%s, %s)", arrType(src)->name, arrType(dst)->name);
  if (isMatr(src)) {
    if (arrRows(src) != arrRows(dst) || arrCols(src) != arrCols(dst))
      return fail(state, "_copyArrData: size mismatch (%d x %d, %d x %d)", arrRows(src), arrCols(src),
                  arrRows(dst), arrCols(dst));
    size_t bytes = static_cast<size_t>(arrCols(src)) * elemSize(src);
    for (int r = 0; r < arrRows(src); ++r) std::memcpy(matrRow<char>(dst, r), matrRow<char>(src, r), bytes);
  } else {
    // The present length of the destination does not matter, only its capacity; its length is set
    // to the source's after the copy.
    if (vecLen(src) > vecCap(dst))
      return fail(state, "_copyArrData: size mismatch (%d, capacity %d)", vecLen(src), vecCap(dst));
    std::memcpy(dst, src, static_cast<size_t>(vecLen(src)) * elemSize(src));
    setVecLen(dst, vecLen(src));
  }
  return dst;
}

// Closes all scopes at once, from the innermost outwards. Kept arrays move to the first chain,
// whose own arrays are not touched.
void _clearArrChains(ArrState state, int) {
  if (!checkState(state)) return;
  StateImpl* s = state->impl;
  std::lock_guard<std::mutex> lock(s->mu);
  while (s->chains.size() > 1) {
    std::unique_ptr<Chain> c = std::move(s->chains.back());
    s->chains.pop_back();
    freeChainContents(c.get(), s->chains.front().get(), s);
  }
  // Scopes that never got a chain hold nothing, so dropping the count closes them.
  s->lazyChains = 0;
  state->chainCount = 0;
}

}  // namespace kravik
