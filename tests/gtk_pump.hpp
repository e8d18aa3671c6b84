/*
 * Runs GTK events on the calling thread, for a minimum time or until a condition holds.
 */
#pragma once
// Running the GTK main loop by hand in tests that need a display.

#include <gtk/gtk.h>

#include <chrono>
#include <thread>

namespace qel::testing_gtk {

inline void pump(std::chrono::milliseconds at_least = std::chrono::milliseconds(0)) {
  auto end = std::chrono::steady_clock::now() + at_least;
  // The body runs once even with a wait of zero, so a plain pump() still handles what is pending.
  do {
    while (gtk_events_pending()) gtk_main_iteration();
    if (at_least.count()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace qel::testing_gtk
