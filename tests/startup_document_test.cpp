/*
 * Checks how the document to open at start-up is picked from a list of reported addresses. Each
 * candidate must be a file address that turns into a local path with a known ending, and the first
 * such path is the result. The path rules are passed in, so both Windows and POSIX behaviour are
 * tested on one platform.
 */
#include <gtest/gtest.h>

#include "src/shell/startup_document.hpp"

using namespace qel;

// An address of another scheme is passed over even if its ending fits: the https and qel addresses
// come first in their lists and lose to the first file address.
TEST(StartupDocument, TakesTheFirstFileAddressEndingInQelOrBpmn) {
  const std::vector<std::string> reported{"https://example.com/a.qel", "file:///C:/Docs/b.bpmn", "file:///C:/Docs/c.qel"};
  EXPECT_EQ(startup_document(reported, FilePathRules::windows), "C:\\Docs\\b.bpmn");
  EXPECT_EQ(startup_document({"qel:///x.qel", "file:///home/u/a.qel", "file:///home/u/b.qel"}, FilePathRules::posix),
            "/home/u/a.qel");
}

// The ending is compared with its case, so .QEL and .Bpmn do not count, and it needs its dot, so a
// file named just "qel" fails. With no candidate left, or an empty list, there is no document.
TEST(StartupDocument, SkipsAddressesThatDoNotQualify) {
  const std::vector<std::string> none_qualify{
      "file:///home/u/a.QEL", "file:///home/u/a.qel.txt", "file:///home/u/a.Bpmn", "file:///home/u/qel",
      "file://server/share/a.qel",  // another host has no local path
      "https://example.com/a.qel", "fil:///a.qel", "not an address", "", "file:///home/u/dir/"};
  EXPECT_EQ(startup_document(none_qualify, FilePathRules::posix), std::nullopt);
  EXPECT_EQ(startup_document({}, FilePathRules::posix), std::nullopt);
  EXPECT_EQ(startup_document({"file:///Docs/a.qel", "file:///C:/Docs/a.QEL"}, FilePathRules::windows), std::nullopt);
}

// Covers the conversion alone, without the check of the ending. The scheme and localhost match in
// any case, a query and fragment are dropped, and dot segments are resolved. %20 becomes a space
// and %FF the raw byte, while the % in "100%.qel" starts no valid escape and stays. The literal
// after \xFF is split because the hex escape would otherwise take in the following "a".
TEST(StartupDocumentFileAddress, PosixRules) {
  const std::pair<const char*, std::optional<std::string>> table[] = {
      {"file:///home/u/a.qel", "/home/u/a.qel"},
      {"file://localhost/home/u/a.qel", "/home/u/a.qel"},
      {"file://LocalHost/home/u/a.qel", "/home/u/a.qel"},
      {"FILE:///home/u/a.qel", "/home/u/a.qel"},
      {"file:/home/u/a.qel", "/home/u/a.qel"},
      {"file:///home/u/My%20Docs/a.qel", "/home/u/My Docs/a.qel"},
      {"file:///home/u/a.qel?x=1#top", "/home/u/a.qel"},
      {"file:///home/u/x/../a.qel", "/home/u/a.qel"},
      {"file:///home/./u/a.qel", "/home/u/a.qel"},
      {"file:///home/u/%FFa.qel", "/home/u/\xFF" "a.qel"},
      {"file:///home/u/100%.qel", "/home/u/100%.qel"},
      {"file://server/share/a.qel", std::nullopt},
      {"http://localhost/a.qel", std::nullopt},
  };
  for (const auto& [address, path] : table)
    EXPECT_EQ(file_address_to_path(address, FilePathRules::posix), path) << address;
}

// A drive written as c| becomes c: with its letter's case kept, and another host becomes a network
// path. Unlike under the POSIX rules, an escape that does not decode to UTF-8 gives no path at
// all.
TEST(StartupDocumentFileAddress, WindowsRules) {
  const std::pair<const char*, std::optional<std::string>> table[] = {
      {"file:///C:/Docs/b.bpmn", "C:\\Docs\\b.bpmn"},
      {"file://localhost/C:/Docs/b.bpmn", "C:\\Docs\\b.bpmn"},
      {"file:///c|/Docs/b.bpmn", "c:\\Docs\\b.bpmn"},
      {"file:///C:/My%20Docs/b.bpmn", "C:\\My Docs\\b.bpmn"},
      {"file:///C:/", "C:\\"},
      {"file://server/share/b.bpmn", "\\\\server\\share\\b.bpmn"},
      {"file:///Docs/b.bpmn", std::nullopt},  // no drive
      {"file:///C:/Docs/%FF.bpmn", std::nullopt},
  };
  for (const auto& [address, path] : table)
    EXPECT_EQ(file_address_to_path(address, FilePathRules::windows), path) << address;
}

// The conversion keeps raw bytes, but the chosen document is valid UTF-8: the two bytes FF and FE
// become one U+FFFD each.
TEST(StartupDocument, PathBytesThatAreNotUtf8BecomeTheReplacementCharacter) {
  EXPECT_EQ(startup_document({"file:///home/%FF%FE/a.qel"}, FilePathRules::posix), "/home/\uFFFD\uFFFD/a.qel");
}
