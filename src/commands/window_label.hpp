#pragma once
// Labels of the document windows after the first: "window-w" and a process-wide counter
// as 16 lower-case hexadecimal digits.

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

std::string document_window_label(std::uint64_t number);

// Shared by the document window commands; each call takes the next number, whether or not
// its window is then built.
class WindowLabelCounter {
 public:
  std::string take_label() { return document_window_label(next_.fetch_add(1)); }

 private:
  std::atomic<std::uint64_t> next_{0};
};

}  // namespace qel
