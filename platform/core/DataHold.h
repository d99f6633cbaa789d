#pragma once

#include "platform/core/MainQueue.h"

#include <functional>
#include <memory>

namespace platform {

class Timer;

// Keeps changes away from one owner's data (a document's) while another thread reads that
// data, as a save does while it archives a package after letting the interface run on.
// Work that changes the data is posted through here with its owner; while the owner is held
// it waits and then runs in the order it came, on the main thread, when the hold ends.
// Everything else (repaints, animation frames, progress, sheets) is posted as usual and
// goes on. Holds nest per owner.
namespace DataHold {

// Main thread or the reading thread.
void begin(const void* owner);
// Runs the waiting work of the owner in order once its last hold ends (on the main thread).
void end(const void* owner);
bool isHeld(const void* owner);

// Runs `work` now on the main thread, or after the hold.
void perform(const void* owner, std::function<void()> work);
// Main-queue work that changes the owner's data: a later turn, and not before the hold ends.
void async(const void* owner, std::function<void()> work);
// A worker's hand-over: waits until the work has run on the main thread (after any hold).
// An exception of the work comes back to the caller.
void sync(const void* owner, const std::function<void()>& work);
// A delayed perform whose firing waits for the hold.
DelayedCall after(double seconds, const void* owner, std::function<void()> work);
// A timer whose firings wait for the hold (each one, in order); a timer destroyed before a
// waiting firing runs drops it.
std::unique_ptr<Timer> scheduledTimer(double interval, bool repeats, const void* owner, std::function<void(Timer&)> callback);

} // namespace DataHold
} // namespace platform
