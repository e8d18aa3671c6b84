#pragma once
// The shell's managed records. Each guards its value with a mutex of its own, and every
// method is one operation under that lock; no method takes a second lock or waits.

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qel {

class App;

// A map from window label to a text, stored and handed back unchanged.
class LabelTexts {
 public:
  void put(const std::string& label, std::string text);
  // Removes the label's entry and returns it.
  std::optional<std::string> take(const std::string& label);
  void remove(const std::string& label);
  // Removes the label's entry only while it holds `text`.
  void remove_if_holds(const std::string& label, const std::string& text);
  std::optional<std::string> get(const std::string& label) const;
  // A copy of every entry, in no order.
  std::vector<std::pair<std::string, std::string>> entries() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::string> texts_;
};

// File paths that windows are to open, filed before the window exists.
struct PendingFiles : LabelTexts {};
// Document texts that windows are to load, filed before the window exists.
struct PendingXml : LabelTexts {};
// The file that each window's page reports it shows, for as long as the window and its page
// live; no two windows are to show one file (src/commands/file_windows.hpp).
struct WindowFiles : LabelTexts {};
// The files that windows are about to show, each claimed before the window reads or writes it
// (an Open, a Save As, the file it was made to open) and held until the window shows the file
// or lets go of it. A window holds each of its claims apart, so that one it makes later (an
// Open while its Save As still writes) takes none of the others away.
class FileClaims {
 public:
  void add(const std::string& label, std::string path);
  // Lets go of one claim of `path` by the window.
  void remove_if_holds(const std::string& label, const std::string& path);
  // Lets go of every claim of the window.
  void remove(const std::string& label);
  std::vector<std::string> claims_of(const std::string& label) const;
  // Every claim, in no order.
  std::vector<std::pair<std::string, std::string>> entries() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_multimap<std::string, std::string> claims_;
};

// The label of the window that last gained the focus; "main" at start, never empty.
class LastFocused {
 public:
  std::string get() const;
  void set(std::string label);

 private:
  mutable std::mutex mutex_;
  std::string label_ = "main";
};

// Creates the records (PendingUpdate is platform/facilities/updater/pending_update.hpp's,
// AddressDownloads src/commands/address_downloads.hpp's), in the setup hook's order, the file
// claims last.
void create_records(App& app);

}  // namespace qel
