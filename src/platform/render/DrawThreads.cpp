/*
 * Cuts the region, clipped to the target, into bands of 32 rows and hands them out through one
 * atomic counter, so whichever thread is free claims the next. The thread count and the worker
 * pool share one function-local state. A draw returns only after its helpers have finished, which
 * is why it can lend them its locals and the caller's quads by reference.
 */
#include "platform/render/DrawThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/engine/WorkerThreads.h"

namespace render {
namespace {

struct State {
  unsigned count = DrawThreads::defaultCount();
  std::unique_ptr<engine::WorkerThreads> workers;  // count - 1 of them, made on first use
};

State& state() {
  static State s;
  return s;
}

// Rows per band: small enough that threads finishing early take more, large enough that each band's
// pass over the quads stays cheap.
constexpr int kBandRows = 32;

}  // namespace

unsigned DrawThreads::defaultCount() {
  // hardware_concurrency() may return 0 when the number is unknown; the clamp turns that into 1.
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

unsigned DrawThreads::count() { return state().count; }

void DrawThreads::setCount(unsigned threads) {
  State& s = state();
  unsigned n = threads == 0 ? defaultCount() : std::min(threads, kMaxThreads);
  if (n == s.count) return;
  s.count = n;
  // The pool was sized for the old count, so it is dropped here and the next draw that needs
  // helpers makes another.
  s.workers.reset();
}

void DrawThreads::draw(Framebuffer& target, std::span<const Quad> quads, const PixelBox& region) {
  const PixelBox box = region.intersect(PixelBox::of(target));
  if (box.empty() || quads.empty()) return;
  State& s = state();
  // Rounds up so that a partial band counts: 70 rows give (70 + 31) / 32 = 3 bands, the last of 6
  // rows.
  const int bands = (box.y1 - box.y0 + kBandRows - 1) / kBandRows;
  // The caller draws too, so a single band needs no helper. The box is not empty here, so bands is
  // at least 1 and bands - 1 cannot go negative.
  const unsigned helpers = std::min<unsigned>(s.count - 1, static_cast<unsigned>(bands - 1));
  if (helpers == 0) {
    Rasterizer::draw(target, quads, box);
    return;
  }
  if (!s.workers) s.workers = std::make_unique<engine::WorkerThreads>(s.count - 1);

  std::atomic<int> next{0};
  auto drawBands = [&] {
    // Relaxed order is enough because the counter only gives out distinct band numbers; the mutex
    // below makes the helpers' pixels visible to the caller.
    for (int band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;) {
      PixelBox rows = box;
      rows.y0 = box.y0 + band * kBandRows;
      rows.y1 = std::min(box.y1, rows.y0 + kBandRows);
      Rasterizer::draw(target, quads, rows);
    }
  };
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = helpers;
  for (unsigned i = 0; i < helpers; ++i)
    s.workers->post([&] {
      drawBands();
      std::lock_guard lock(mutex);
      // Notifying under the lock keeps the caller from waking, returning and destroying `finished`
      // while this call still uses it.
      if (--running == 0) finished.notify_one();
    });
  drawBands();
  std::unique_lock lock(mutex);
  finished.wait(lock, [&] { return running == 0; });
}

}  // namespace render
